/*
 * Converts pointer positions, typed text and knob positions into cells, numbers and levels. The
 * functions keep no state, so calls need no order. Knob tops grow downward while levels grow
 * upward, so KnobTop and SnapLevel both subtract from the maximum.
 */
#include "lights/rules/RpmRules.h"

#include <algorithm>

namespace rpm {

Cell HitCell(int X, int Y, bool from_gap) {
  // A gap lies left of or above its cell, so it is shifted onto that cell first.
  // Wide enough that a pointer near the int limits cannot overflow the shift.
  const long long column = from_gap ? (X + 0LL + (kPitchX - kFrameSize)) / kPitchX : X / kPitchX;
  const long long row = from_gap ? (Y + 0LL + (kPitchY - kFrameSize)) / kPitchY : Y / kPitchY;
  return Cell{static_cast<int>(std::clamp<long long>(column, 0, kColumns - 1)),
              static_cast<int>(std::clamp<long long>(row, 0, kRows - 1))};
}

Rect Span(int x1, int y1, int x2, int y2) {
  return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

Rect OnGrid(const Rect& r) {
  return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, kColumns - 1),
              std::min(r.bottom, kRows - 1)};
}

std::optional<int> StepNumber(std::string_view text) {
  // At most five digits keep v within 99999, so it cannot overflow before the range check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 0xFFFF) return std::nullopt;
  return v;
}

int CorrectStep(int y, std::optional<int> value, std::optional<int> above,
                std::optional<int> below) {
  const int upper = y == 0 ? kStepCeiling : above.value_or(kStepCeiling);
  const int lower = y == kSteps - 1 ? 0 : below.value_or(0);
  int v = value.value_or(0);
  if (v >= upper) v = upper - 1;
  // Must run last: with both neighbours at 500, a value of 700 becomes 499, then 501.
  if (v <= lower) v = lower + 1;
  return v;
}

uint8_t ShownLevel(uint8_t stored) { return std::min<uint8_t>(stored, kMaxLevel); }

int KnobTop(int level) { return (kMaxLevel - std::clamp(level, 1, kMaxLevel)) * 40; }

int ClampKnobTop(int top) { return std::clamp(top, 0, kKnobTravel); }

int SnapLevel(int top) {
  // Tenths of a row above the bottom: top 90 gives 67, raised to 72, so level 8.
  int t = ((kKnobTravel - ClampKnobTop(top)) * 10) / 40;
  if (t % 10 > 5) t += 5;
  return t / 10 + 1;
}

int ReleaseLevel(long long duration_ms, int level, int top) {
  // At level 0 a short press snaps too, and SnapLevel returns at least 1, so it lights the
  // indicator.
  if (duration_ms < kShortClickMs && level != 0) return 0;
  return SnapLevel(top);
}

}  // namespace rpm
