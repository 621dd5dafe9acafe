// The hub's HSV colours: the exact conversion to RGB for previews, the mapping
// between (hue, saturation) and the cursor corner on the colour wheel, and the
// cursor rules every colour editor follows. Plain C++, no Qt.
#pragma once

#include <cstdint>
#include <optional>

#include "device/SKelvane_Flash.h"  // SLedData

// Palette geometry, in the palette's own pixels (x right, y down). The cursor's
// position is its top-left corner; all wheel geometry works on that corner.
inline constexpr int kPaletteSize = 172;    // "palette.png" is 172 x 172
inline constexpr int kCursorSize = 23;      // round cursor, 23 x 23
inline constexpr int kCursorPen = 2;        // its white ring
inline constexpr double kWheelCentre = 75;  // corner at (75, 75) is the centre
inline constexpr double kWheelRadius = 75;  // corner stays within 0..150
inline constexpr int kPaletteGrab = 10;     // press on the palette: corner = pointer - (10, 10)
// The hub's colour maths uses this value of pi in both directions; the
// difference to the full value decides some truncated hues.
inline constexpr double kPi = 3.14159265;

// h degrees, s and v percent; the hub's conversion step by step in single
// precision. Hue 360 converts as 0; each component keeps its low 8 bits.
void HSVtoRGB(uint8_t& r, uint8_t& g, uint8_t& b, int32_t h, int32_t s, int32_t v);

// Cursor corner -> hue 0..360 and saturation 0..100. A corner beyond the rim is
// pulled back onto it (x and y are overwritten).
void Location2HSV(double& x, double& y, double& H, double& S);

// Hue and saturation -> cursor corner. Not clamped: saturation above 100 lies
// beyond the rim.
void HSV2Location(int32_t H, int32_t S, double& x, double& y);

// Truncation toward zero of the page's double colour. Out-of-range and NaN
// values are corrected (saturated / 0) instead of being undefined.
int32_t TruncToInt(double v);
// The page's H, S, V as the hub stores them: hue into 16 bits, S and V into 8.
SLedData ToStored(double H, double S, double V);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
Rgb HSVtoRGB(int32_t h, int32_t s, int32_t v);
Rgb ToRgb(const SLedData& c);               // preview of a stored colour
Rgb ToRgb(double H, double S, double V);    // preview of the page's colour (truncated first)

// A cursor corner as placed on screen (truncated toward zero).
struct CursorCorner {
  int x = 0, y = 0;
  friend bool operator==(const CursorCorner&, const CursorCorner&) = default;
};
// Corner showing a stored hue and saturation.
CursorCorner CornerOf(int32_t H, int32_t S);

// Drag state of a colour editor's cursor: mouse_down and the grab offset
// (mouse_location_to_controller), the pointer's place inside the cursor.
struct CursorDrag {
  bool mouse_down = false;
  double grab_x = 0, grab_y = 0;
};

struct CursorMove {
  CursorCorner corner;  // where the cursor goes (clamped, truncated)
  double H = 0, S = 0;  // the hue and saturation it shows
};

// Press on the cursor; (px, py) is the pointer inside the cursor.
void PressOnCursor(CursorDrag& d, double px, double py);
// Press on the palette at (px, py) in palette coordinates: returns the corner
// the cursor jumps to (pointer - (10, 10), not clamped). H and S stay as they are.
CursorCorner PressOnPalette(CursorDrag& d, double px, double py);
// Pointer moved to (px, py) in palette coordinates. Nothing while no press is
// in progress; otherwise the clamped corner and its hue and saturation.
std::optional<CursorMove> MoveCursor(const CursorDrag& d, double px, double py);
// Release over the cursor or the palette.
void ReleaseCursor(CursorDrag& d);

// Off-to-on rule: a colour whose value is 0 is switched to 100 before a press on
// the palette, a drag step or applying a colour slot. True if V was changed; the
// editor then stores it, shows its switch as on and sends the colour.
bool SwitchOnIfOff(double& V);
