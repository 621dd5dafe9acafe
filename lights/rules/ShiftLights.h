// What the wheel's nine RPM lights show at an engine speed, from the map, the
// ten steps and the shift level. Plain C++, no Qt; the RPM page's preview and
// anything else that needs the hub's picture of a speed use this one rule.
//
// How the hub picks a row is its firmware's. Assumed here, and said so on the
// RPM page: a row shows from its own RPM upward (the top-most row whose step
// is reached), nothing below the bottom row's RPM; from the shift row upward
// the lit lights flash. Correct it here, and in kShiftLightsAssumption.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "device/SKelvane_Flash.h"
#include "lights/rules/RpmRules.h"

namespace rpm {

// Half a flash period: lights on this long, then dark this long (4 Hz).
inline constexpr int kShiftFlashHalfMs = 125;

// Marks the texts the interface shows translated; plain strings here.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

// The assumption above in one line, as the page and the README state it.
inline constexpr const char* kShiftLightsAssumption =
    QT_TRANSLATE_NOOP("RpmPreview", "Assumed: a row lights from its RPM up; from the shift row up the lights flash.");

// The row the hub shows at `speed` rpm: the top-most row whose step is at or
// below the speed; -1 when the speed is below every step.
int RowAt(std::span<const uint16_t, kSteps> steps, int speed);

// The map row the shift level marks (level 1..10 is row 10 - level, above 10
// counts as 10); -1 when the indicator is off.
int ShiftRow(uint8_t shift_level);

// Whether flashing lights are lit `ms` milliseconds into a flash.
bool FlashLit(long long ms);

struct ShiftLights {
  int row = -1;           // the map row shown, -1 for none
  bool flashing = false;  // the shown row is at or above the shift row
  // Each light as it shows at this moment; V 0 is dark.
  std::array<SLedData, kColumns> lights{};
};

// The nine lights at `speed`; `flash_lit` is the flash's phase (FlashLit).
ShiftLights LightsAt(std::span<const SLedData, kCells> map, std::span<const uint16_t, kSteps> steps,
                     uint8_t shift_level, int speed, bool flash_lit);
// The ten steps of a configuration image, top row first.
std::array<uint16_t, kSteps> StepsOf(const SKelvane_Flash& image);
// The same from a configuration image.
ShiftLights LightsAt(const SKelvane_Flash& image, int speed, bool flash_lit);

// A speed sweep for the preview: 0 up to a little above the top step and back
// down, `period_ms` for the round trip. The top is 10% above the highest step
// (at least 1000 rpm).
int SweepTop(std::span<const uint16_t, kSteps> steps);
int SweepSpeed(std::span<const uint16_t, kSteps> steps, long long ms, long long period_ms);

}  // namespace rpm
