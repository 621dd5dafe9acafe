// Rules of the RPM page that need no window: the grid's hit test and
// selection, the correction of an RPM step box, and the shift indicator's
// knob positions. Plain C++, no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rpm {

// The map: 9 LEDs across (columns), 10 RPM steps down (rows, highest first).
inline constexpr int kColumns = 9;
inline constexpr int kRows = 10;
inline constexpr int kCells = kColumns * kRows;
// Cell frames are 30 x 30, one every 45 px across and every 40 px down.
inline constexpr int kFrameSize = 30;
inline constexpr int kPitchX = 45;
inline constexpr int kPitchY = 40;
inline constexpr int kLampSize = 18;
inline constexpr int kLampInset = 6;
// A corner outside the grid: a selection with it marks no frame.
inline constexpr int kNoCell = 10;

struct Cell {
  int x = 0, y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cell under a pointer at (X, Y) on the grid's back plane. from_gap: the
// event came from the back plane itself, so a gap belongs to the next cell to
// the right or below. The result always lies within the grid.
Cell HitCell(int X, int Y, bool from_gap);

// The rectangle spanned by two corners, corners in any order.
struct Rect {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};
Rect Span(int x1, int y1, int x2, int y2);
// The part of the rectangle that lies on the grid (possibly empty).
Rect OnGrid(const Rect& r);

// RPM steps: ten boxes, row 0 on top holding the highest value.
inline constexpr int kSteps = 10;
inline constexpr int kStepCeiling = 60000;  // the top box stays below this
inline constexpr int kTypedMax = 32767;     // what a digits-only box lets the user type

// The number a box holds: its text as a plain decimal 0..65535 (what the hub's
// u16 field can hold); anything else, empty text included, is no number.
std::optional<int> StepNumber(std::string_view text);

// Box y's value after it lost the focus: strictly between its neighbours
// (below 60000 at the top, above 0 at the bottom); the lower bound wins when
// both apply. A missing number counts as 0, a missing neighbour as no bound.
int CorrectStep(int y, std::optional<int> value, std::optional<int> above,
                std::optional<int> below);

// Shift indicator: level 0 off, 1..10 marks map row 10 - level. The knob's top
// runs 0..360 on its 380-px slider, one row every 40 px.
inline constexpr int kMaxLevel = 10;
inline constexpr int kKnobTravel = 360;
inline constexpr int kShortClickMs = 200;

// A level read from the hub, as shown and stored back (above 10 means 10).
uint8_t ShownLevel(uint8_t stored);
// The knob's top for a level 1..10.
int KnobTop(int level);
// The knob's top limited to its travel.
int ClampKnobTop(int top);
// The level a knob dropped at `top` snaps to: the nearer row, the lower one
// when exactly halfway.
int SnapLevel(int top);
// The level after a release: a press shorter than 200 ms on a lit knob turns
// the indicator off; any other release snaps to the row at `top`.
int ReleaseLevel(long long duration_ms, int level, int top);

}  // namespace rpm
