/*
 * Ties the drop-down lists to the bytes of the image. The text builders fix what each stored
 * position means, and the field lookups turn an input number and a drop-down into a byte offset
 * and the code sent with it. The check builders describe a panel's bytes and their limits;
 * ApplyRangeRule then corrects the image in place and hands back what the caller has to send, as
 * nothing here talks to the hub.
 */
#include "editor/rules/FunctionLists.h"

#include "device/SKelvane_Flash.h"
#include "editor/rules/Inputs.h"

// Marks the texts the interface shows translated (context "functions"); they
// stay plain strings here, below the toolkit.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace functions {

// clang-format off
const std::array<const char*, 28> kEcuConditions = {
    QT_TRANSLATE_NOOP("functions", "Launch Control Enabled"), QT_TRANSLATE_NOOP("functions", "Coming Soon 1"),          QT_TRANSLATE_NOOP("functions", "Coming Soon 2"),
    QT_TRANSLATE_NOOP("functions", "Coming Soon 3"),          QT_TRANSLATE_NOOP("functions", "Fuel Pressure Alert"),    QT_TRANSLATE_NOOP("functions", "Crankcase Pressure Alert"),
    QT_TRANSLATE_NOOP("functions", "Knock Alert"),            QT_TRANSLATE_NOOP("functions", "Oil Pressure Alert"),     QT_TRANSLATE_NOOP("functions", "Oil Temp Alert"),
    QT_TRANSLATE_NOOP("functions", "Engine Speed Alert"),     QT_TRANSLATE_NOOP("functions", "Coolant Pressure Alert"), QT_TRANSLATE_NOOP("functions", "Coolant Temp Alert"),
    QT_TRANSLATE_NOOP("functions", "Fuel Pump Status On"),    QT_TRANSLATE_NOOP("functions", "Fuel Pump Status Off"),   QT_TRANSLATE_NOOP("functions", "Fuel Pump Status Prime"),
    QT_TRANSLATE_NOOP("functions", "Fuel Pump Status Hold"),  QT_TRANSLATE_NOOP("functions", "Fuel Pump Status Test"),  QT_TRANSLATE_NOOP("functions", "Coming Soon 4"),
    QT_TRANSLATE_NOOP("functions", "Anti Lag Armed"),         QT_TRANSLATE_NOOP("functions", "Anti Lag Enabled"),       QT_TRANSLATE_NOOP("functions", "Reverse Gear"),
    QT_TRANSLATE_NOOP("functions", "Neutral Gear"),           QT_TRANSLATE_NOOP("functions", "1st Gear"),               QT_TRANSLATE_NOOP("functions", "2nd Gear"),
    QT_TRANSLATE_NOOP("functions", "3rd Gear"),               QT_TRANSLATE_NOOP("functions", "4th Gear"),               QT_TRANSLATE_NOOP("functions", "5th Gear"),
    QT_TRANSLATE_NOOP("functions", "6th Gear"),
};
// clang-format on

std::vector<std::string> OutputTexts() {
  std::vector<std::string> s;
  // Positions count from 0 while the texts count from 1: position 0 is "OUT 1" and kLastOutput,
  // 11, is "OUT 12".
  for (int i = 1; i <= kLastOutput + 1; ++i) s.push_back("OUT " + std::to_string(i));
  return s;
}

std::vector<std::string> InputTexts() {
  // "Off" takes position 0, so IN n sits at position n and the conditions start at 13: "Knock
  // Alert", index 6, is position 19. The 1 + 12 + 28 entries end at position 40, which must stay
  // equal to kLastInput.
  std::vector<std::string> s{QT_TRANSLATE_NOOP("functions", "Off")};
  for (int i = 1; i <= 12; ++i) s.push_back("IN " + std::to_string(i));
  for (const char* c : kEcuConditions) s.emplace_back(c);
  return s;
}

std::vector<std::string> KnobAnalogTexts() { return {"AN1", "AN2"}; }

std::vector<std::string> KnobSwitchTexts() { return {"OUT13-20", "OUT21-28"}; }

std::vector<std::string> CanRateTexts() { return {"1Mbps", "500kbps", "250k", "125k", "100k"}; }

// The offset says where the choice is stored and the code says how it is sent. They often match
// but are separate values, and an id outside the kind's drop-downs yields nothing rather than a
// neighbouring byte.
std::optional<Field> FunctionField(int n, int combobox_id) {
  using inputs::Kind;
  const std::size_t rec = inputs::RecordOffset(n);
  const auto id = static_cast<uint8_t>(combobox_id);
  switch (inputs::KindOf(n)) {
    case Kind::kPaddle:  // left drop-down 260, right 261
      if (combobox_id < 0 || combobox_id > 1) return std::nullopt;
      // The two paddle bytes are adjacent and do not come from the input's own record, so the
      // drop-down picks the byte and n only selects this case.
      return Field{img::kPaddles + id, id};
    case Kind::kKnob:  // analog and switch list share the channel byte
      // The id is not looked at here: whichever list is used, the position lands in the same byte,
      // and the mode byte after it decides how it is read.
      return Field{rec, 0};
    case Kind::kButton:  // output +0, input channel +1
      if (combobox_id < 0 || combobox_id > 1) return std::nullopt;
      return Field{rec + id, id};
    case Kind::kToggle:  // up +0, down +1, input channel +2
      if (combobox_id < 0 || combobox_id > 2) return std::nullopt;
      return Field{rec + id, id};
    case Kind::kTriggerLed:  // its one drop-down
      if (combobox_id != 0) return std::nullopt;
      return Field{rec, 0};
    default: return std::nullopt;
  }
}

// The effect byte comes after the function bytes, so its offset depends on how many the kind has.
// Paddles have no effect and yield nothing.
std::optional<Field> EffectField(int n) {
  using inputs::Kind;
  const std::size_t rec = inputs::RecordOffset(n);
  switch (inputs::KindOf(n)) {
    case Kind::kButton: return Field{rec + 3, 2};  // codes of +2 and +3 are swapped for buttons
    case Kind::kToggle: return Field{rec + 3, 3};
    case Kind::kTriggerLed: return Field{rec + 1, 1};
    case Kind::kKnob: return Field{rec + 1, 1};
    default: return std::nullopt;
  }
}

std::optional<Field> HoldField(int n) {
  if (inputs::KindOf(n) != inputs::Kind::kButton) return std::nullopt;
  // The counterpart of the swap in EffectField: for a button, hold is stored at +2 and sent with
  // code 3, effect is stored at +3 and sent with code 2. Both lookups have to change together.
  return Field{inputs::RecordOffset(n) + 2, 3};
}

namespace {
RangeCheck Check(std::size_t offset, uint8_t largest, int n, uint8_t code) {
  return {offset, largest, static_cast<uint8_t>(n), code};
}
}  // namespace

// The two checks differ by input number and share code 0, whereas FunctionField tells the paddles
// apart by code.
std::vector<RangeCheck> PaddleChecks() {
  return {Check(img::kPaddles, kLastOutput, inputs::kLeftPaddle, 0),
          Check(img::kPaddles + 1, kLastOutput, inputs::kLeftPaddle + 1, 0)};
}

std::vector<RangeCheck> ButtonChecks(int r) {
  const int n = inputs::kFirstButton + r;
  const std::size_t rec = inputs::RecordOffset(n);
  // The two bytes index different lists, so their limits differ: 11 for the output, 40 for the
  // input channel.
  return {Check(rec, kLastOutput, n, 0), Check(rec + 1, kLastInput, n, 1)};
}

std::vector<RangeCheck> ToggleChecks(int t) {
  const int n = inputs::kFirstToggle + t;
  const std::size_t rec = inputs::RecordOffset(n);
  return {Check(rec, kLastOutput, n, 0), Check(rec + 1, kLastOutput, n, 1),
          Check(rec + 2, kLastInput, n, 2)};
}

std::vector<RangeCheck> KnobChecks(int k) {
  const int n = inputs::kFirstKnob + k;
  const std::size_t rec = inputs::RecordOffset(n);
  // The same limit serves both bytes, because channel and mode each have two choices, 0 and 1.
  return {Check(rec, kLastKnob, n, 0), Check(rec + 1, kLastKnob, n, 1)};
}

std::vector<RangeCheck> TriggerLedChecks(int j) {
  const int n = inputs::kFirstTriggerLed + j;
  return {Check(inputs::RecordOffset(n), kLastInput, n, 0)};
}

// An output byte of 200 becomes 11 in the image, and a correction with function 11 is returned.
// Bytes within range are left alone and produce no entry, so a second run over the same image
// returns an empty list.
std::vector<Correction> ApplyRangeRule(uint8_t* image, std::span<const RangeCheck> checks) {
  std::vector<Correction> sent;
  for (const RangeCheck& c : checks) {
    // Beyond also rejects offset 0, so a default-constructed check is skipped and never touches
    // the first byte of the image.
    if (!Beyond(c, image)) continue;
    image[c.offset] = c.largest;
    sent.push_back({c.largest, c.index, c.code});
  }
  return sent;
}

// A stored 7 becomes 4 and 4 is returned. Because the image is changed as well, later readers see
// the same position as the page.
uint8_t CorrectCanRate(uint8_t* image) {
  if (image[img::kCanRate] > kLastCanRate) image[img::kCanRate] = kLastCanRate;
  return image[img::kCanRate];
}

}  // namespace functions
