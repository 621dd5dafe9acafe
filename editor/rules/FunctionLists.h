// What each input can be mapped to: the function lists with their start-up
// texts, the field codes a choice is sent with, and the range rule that
// corrects stored positions lying beyond their lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace functions {

// Largest position of each list.
inline constexpr uint8_t kLastOutput = 11;     // OUT1..OUT12
inline constexpr uint8_t kLastInput = 40;      // Off, IN1..IN12, 28 ECU conditions
inline constexpr uint8_t kLastKnob = 1;        // AN1/AN2, OUT13-20/OUT21-28, and the mode
inline constexpr uint8_t kLastCanRate = 4;     // 1Mbps .. 100k
inline constexpr int kFirstEcuCondition = 13;  // input-channel list position of ECU state 0

// The ECU states the hub evaluates from the data stream, in the hub's order.
extern const std::array<const char*, 28> kEcuConditions;

// Start-up texts: "OUT 1".."OUT 12"; "Off", "IN 1".."IN 12", the ECU
// conditions; "AN1", "AN2"; "OUT13-20", "OUT21-28"; the CAN bit rates.
std::vector<std::string> OutputTexts();
std::vector<std::string> InputTexts();
std::vector<std::string> KnobAnalogTexts();
std::vector<std::string> KnobSwitchTexts();
std::vector<std::string> CanRateTexts();

// A function byte: where it lies in the image and the field code that
// `CKelvane::SetFunction` sends with it.
struct Field {
  std::size_t offset = 0;
  uint8_t code = 0;
  friend bool operator==(const Field&, const Field&) = default;
};

// The byte a choice in the drop-down `combobox_id` writes for input n. The
// knobs' two drop-downs both write the channel byte with code 0; paddles write
// 260 + combobox_id whichever paddle is selected. Nothing for an id the kind
// has no drop-down for, or for a number that is no input.
std::optional<Field> FunctionField(int n, int combobox_id);
// "On"/"Flash" (buttons, toggles, trigger LEDs) or "AN"/"8 Position Switch" (knobs).
std::optional<Field> EffectField(int n);
// "Press"/"Lock" (buttons only).
std::optional<Field> HoldField(int n);

// One byte the range rule checks before a refresh shows it.
struct RangeCheck {
  std::size_t offset = 0;
  uint8_t largest = 0;
  uint8_t index = 0;  // input number the correction is sent for
  uint8_t code = 0;   // field code it is sent with
};

// A correction for the hub: `CKelvane::SetFunction(function, index, code)`.
struct Correction {
  uint8_t function = 0;
  uint8_t index = 0;
  uint8_t code = 0;
  friend bool operator==(const Correction&, const Correction&) = default;
};

// The checks of each panel's refresh. Paddles check both bytes whichever
// paddle is selected. Hold and effect bytes are never checked.
std::vector<RangeCheck> PaddleChecks();
std::vector<RangeCheck> ButtonChecks(int r);      // r 0..5
std::vector<RangeCheck> ToggleChecks(int t);      // t 0..1
std::vector<RangeCheck> KnobChecks(int k);        // k 0..1, channel and mode
std::vector<RangeCheck> TriggerLedChecks(int j);  // j 0..3

// The checked byte lies beyond its list.
inline bool Beyond(const RangeCheck& c, const uint8_t* image) { return c.offset != 0 && image[c.offset] > c.largest; }

// Replaces every checked byte above its largest position by that position
// and returns the corrections to send, in check order.
std::vector<Correction> ApplyRangeRule(uint8_t* image, std::span<const RangeCheck> checks);

// The CAN bit-rate index shown by the page refresh: above 4 it becomes 4 in
// the image (nothing is sent). Returns the position to show.
uint8_t CorrectCanRate(uint8_t* image);

}  // namespace functions
