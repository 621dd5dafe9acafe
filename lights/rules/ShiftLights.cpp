#include "lights/rules/ShiftLights.h"

#include <algorithm>
#include <cstring>

namespace rpm {

int RowAt(std::span<const uint16_t, kSteps> steps, int speed) {
  // Scanned from the top, as the steps fall from there; steps out of order
  // (possible from the hub) still give the first row reached.
  for (int y = 0; y < kSteps; ++y)
    if (speed >= steps[static_cast<std::size_t>(y)]) return y;
  return -1;
}

int ShiftRow(uint8_t shift_level) {
  const uint8_t level = ShownLevel(shift_level);
  return level == 0 ? -1 : kMaxLevel - level;
}

bool FlashLit(long long ms) {
  // Any clock value, negative ones included (their halves may be shifted).
  return (ms / kShiftFlashHalfMs) % 2 == 0;
}

ShiftLights LightsAt(std::span<const SLedData, kCells> map, std::span<const uint16_t, kSteps> steps,
                     uint8_t shift_level, int speed, bool flash_lit) {
  ShiftLights out;
  out.row = RowAt(steps, speed);
  if (out.row < 0) return out;
  const int shift = ShiftRow(shift_level);
  out.flashing = shift >= 0 && out.row <= shift;
  if (out.flashing && !flash_lit) return out;
  for (int x = 0; x < kColumns; ++x) out.lights[static_cast<std::size_t>(x)] = map[static_cast<std::size_t>(9 * out.row + x)];
  return out;
}

std::array<uint16_t, kSteps> StepsOf(const SKelvane_Flash& image) {
  std::array<uint16_t, kSteps> steps{};
  for (int y = 0; y < kSteps; ++y) steps[static_cast<std::size_t>(y)] = image.u16(img::kRpmSteps + 2 * static_cast<std::size_t>(y));
  return steps;
}

ShiftLights LightsAt(const SKelvane_Flash& image, int speed, bool flash_lit) {
  // The image is packed: its cells are copied out rather than pointed at.
  std::array<SLedData, kCells> map{};
  std::memcpy(map.data(), image.bytes() + img::kRpmMap, img::kRpmMapSize);
  return LightsAt(map, StepsOf(image), image.at(img::kShiftLevel), speed, flash_lit);
}

int SweepTop(std::span<const uint16_t, kSteps> steps) {
  const int highest = *std::max_element(steps.begin(), steps.end());
  return std::max(1000, highest + highest / 10);
}

int SweepSpeed(std::span<const uint16_t, kSteps> steps, long long ms, long long period_ms) {
  if (period_ms <= 0) return 0;
  const long long top = SweepTop(steps);
  long long t = ms % period_ms;
  if (t < 0) t += period_ms;
  const long long half = period_ms / 2;
  if (half == 0) return 0;
  const long long up = t <= half ? t : period_ms - t;
  // As a fraction, so that no period, however long, overflows.
  return static_cast<int>(std::min<long long>(top, static_cast<long long>(static_cast<double>(up) / half * top)));
}

}  // namespace rpm
