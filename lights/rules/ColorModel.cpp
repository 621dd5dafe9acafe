/*
 * Converts colours between hue/saturation/value, RGB bytes and cursor corners on a colour wheel,
 * and applies the press, move and release rules of a drag. A press records the grab offset in the
 * caller's CursorDrag; each move subtracts it and lets Location2HSV clamp the corner and derive
 * hue and saturation. Nothing is kept here between calls, so a move yields a result only after a
 * press on the same CursorDrag. Fractional colours and corners pass through TruncToInt before they
 * are stored, previewed or placed.
 */
#include "lights/rules/ColorModel.h"

#include <cmath>
#include <limits>

namespace {

// Truncation toward zero that keeps the low 8 bits, as the hub's previews do.
// Every component of int32 inputs fits in int64; NaN or anything larger gives 0.
uint8_t Low8(double c) {
  // The negated test also catches NaN, for which every comparison is false.
  if (!(std::fabs(c) < 9.0e18)) return 0;
  // Wraps instead of saturating: 300.0 gives 44 and -1.0 gives 255.
  return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(c)) & 0xFFu);
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void HSVtoRGB(uint8_t& r, uint8_t& g, uint8_t& b, int32_t h, int32_t s, int32_t v) {
  // Single-precision steps: max and the two products are rounded to float.
  const float max = static_cast<float>(v) * 2.55f;
  // The 64-bit subtraction cannot overflow, even for the lowest int32 s.
  const float sat_rest = static_cast<float>(int64_t{100} - s);
  const float min =
      static_cast<float>(static_cast<double>(sat_rest) * static_cast<double>(max) / 100.0);
  if (h == 360) h = 0;
  const int32_t sector = h / 60;
  // Hue 90 at full s and v: sector 1, rem 30, adj 127.5, so down is 127.5 and the result is (127,
  // 255, 0).
  const int32_t rem = h - 60 * sector;
  const float adj = static_cast<float>(
      static_cast<double>(rem) * (static_cast<double>(max) - static_cast<double>(min)) / 60.0);

  const double hi = max, lo = min, up = static_cast<double>(min) + adj,
               down = static_cast<double>(max) - adj;
  double rc, gc, bc;
  switch (sector) {
    case 0: rc = hi; gc = up; bc = lo; break;
    case 1: rc = down; gc = hi; bc = lo; break;
    case 2: rc = lo; gc = hi; bc = up; break;
    case 3: rc = lo; gc = down; bc = hi; break;
    case 4: rc = up; gc = lo; bc = hi; break;
    default: rc = hi; gc = lo; bc = down; break;
  }
  r = Low8(rc);
  g = Low8(gc);
  b = Low8(bc);
}

Rgb HSVtoRGB(int32_t h, int32_t s, int32_t v) {
  Rgb c;
  HSVtoRGB(c.r, c.g, c.b, h, s, v);
  return c;
}

void Location2HSV(double& x, double& y, double& H, double& S) {
  // A pointer position is always finite; anything else goes to the centre.
  if (!std::isfinite(x) || !std::isfinite(y)) x = y = kWheelCentre;
  const double dx = x - kWheelCentre;
  const double dy = y - kWheelCentre;
  double d = std::sqrt(dy * dy + dx * dx);
  // At the exact centre d is 0 and the quotient is infinite, so nothing is scaled.
  if (kWheelRadius / d < 1) {
    x = dx * (kWheelRadius / d) + kWheelCentre;
    y = dy * (kWheelRadius / d) + kWheelCentre;
    d = kWheelRadius;
  }
  if (d == 0) {
    H = 0;
  } else {
    // Rounding could push the ratio just past 1, where asin returns NaN.
    const double a = Clamp((y - kWheelCentre) / d, -1.0, 1.0);
    // asin covers only the left half, about 90 to 270; the right half is mirrored below. Corner
    // (150, 75) gives H1 180 and hue 360, not 0.
    const double H1 = std::asin(a) * 360 * 0.5 / kPi + 180;
    if (x <= kWheelCentre) H = H1;
    else if (y < kWheelCentre) H = 180 - H1;
    else H = 540 - H1;
  }
  S = d * 100 / kWheelRadius;
}

void HSV2Location(int32_t H, int32_t S, double& x, double& y) {
  // Integer division drops the fraction: S 50 gives radius 37, not 37.5.
  const double r = static_cast<double>(int64_t{S} * 75 / 100);
  y = kWheelCentre - std::sin(H * kPi * 2 / 360) * r;
  const double dy = y - kWheelCentre;
  // Rounding may leave dy a hair beyond r; the root of a tiny negative is 0, not NaN.
  const double w = std::sqrt(std::fmax(0.0, r * r - dy * dy));
  // One unsigned comparison selects hues 91 to 269, the left half; smaller hues wrap to huge
  // values and fail it.
  if (static_cast<uint32_t>(H) - 91u <= 178u) x = kWheelCentre - w;
  else x = kWheelCentre + w;
}

int32_t TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

SLedData ToStored(double H, double S, double V) {
  // Low bits of the truncated value, as a 16- or 8-bit store would keep them.
  SLedData c;
  c.H = static_cast<uint16_t>(static_cast<uint32_t>(TruncToInt(H)));
  c.S = static_cast<uint8_t>(static_cast<uint32_t>(TruncToInt(S)));
  c.V = static_cast<uint8_t>(static_cast<uint32_t>(TruncToInt(V)));
  return c;
}

Rgb ToRgb(const SLedData& c) { return HSVtoRGB(c.H, c.S, c.V); }

Rgb ToRgb(double H, double S, double V) {
  return HSVtoRGB(TruncToInt(H), TruncToInt(S), TruncToInt(V));
}

CursorCorner CornerOf(int32_t H, int32_t S) {
  double x = 0, y = 0;
  HSV2Location(H, S, x, y);
  return {TruncToInt(x), TruncToInt(y)};
}

void PressOnCursor(CursorDrag& d, double px, double py) {
  d.grab_x = px;
  d.grab_y = py;
  d.mouse_down = true;
}

CursorCorner PressOnPalette(CursorDrag& d, double px, double py) {
  d.grab_x = kPaletteGrab;
  d.grab_y = kPaletteGrab;
  d.mouse_down = true;
  // Not clamped: a press at (5, 5) returns (-5, -5), and the next move pulls the corner onto the
  // rim.
  return {TruncToInt(px - kPaletteGrab), TruncToInt(py - kPaletteGrab)};
}

std::optional<CursorMove> MoveCursor(const CursorDrag& d, double px, double py) {
  if (!d.mouse_down) return std::nullopt;
  double x = px - d.grab_x;
  double y = py - d.grab_y;
  CursorMove m;
  // Overwrites x and y with the clamped corner, so the corner must be taken afterwards.
  Location2HSV(x, y, m.H, m.S);
  m.corner = {TruncToInt(x), TruncToInt(y)};
  return m;
}

void ReleaseCursor(CursorDrag& d) { d.mouse_down = false; }

bool SwitchOnIfOff(double& V) {
  // Tests the truncated value, so 0.9 also counts as off.
  if (TruncToInt(V) != 0) return false;
  V = 100;
  return true;
}
