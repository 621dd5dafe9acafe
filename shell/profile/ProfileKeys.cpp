/*
 * Builds the table that ties each setting to its name in the file, its label, its bytes in the
 * image and the command that writes it. Build goes through the controls group by group, and its
 * Builder stamps the current group and owner on each key, so Group has to be called before the
 * keys that belong under it. The order of these calls is the order of the table, and the restore
 * plan uses a key's index in it as the key's id. Keys hands out one shared table.
 */
#include "shell/profile/ProfileKeys.h"

#include <optional>

#include "device/SKelvane_Flash.h"
#include "editor/rules/FunctionLists.h"
#include "editor/rules/Inputs.h"
#include "shell/profile/RuleTexts.h"

namespace profile {

// Add stores this as the key's width, and Same compares that many bytes. A kind without a case
// counts as one byte, so a wider kind added without one would be compared by its first byte alone.
std::size_t WidthOf(Kind kind) {
  switch (kind) {
    case Kind::kColor: return 4;
    case Kind::kCanId: return 2;
    case Kind::kRpmMap: return img::kRpmMapSize;
    // Ten steps of two bytes each.
    case Kind::kRpmSteps: return 20;
    case Kind::kName: return img::kTextLength;
    default: return 1;
  }
}

namespace {

struct Builder {
  std::vector<Key> keys;
  std::string group, owner;

  // What `input` means depends on the command: a control for functions, an LED for colours, a
  // name's index for names. Keys with equal command and input (for functions the code too) share
  // one write in a plan.
  void Add(std::string name, std::string what, Kind kind, std::size_t offset, Command command,
           int input = 0, int code = 0) {
    keys.push_back({group, std::move(name), owner, std::move(what), kind, offset, WidthOf(kind),
                    command, input, code});
  }
  // A function byte, at the byte and with the code the panels send it with.
  void Function(std::string name, std::string what, Kind kind, int n,
                const std::optional<functions::Field>& field) {
    // The field must hold a value, as its offset and code are read directly.
    Add(std::move(name), std::move(what), kind, field->offset, Command::kFunction, n, field->code);
  }
  // Both colours carry the same LED number, so a plan that changes both sends one write.
  void Colors(int n) {
    Add("lighting_colour", "lighting colour", Kind::kColor, inputs::ColorOffset(n, false),
        Command::kLed, inputs::LedOf(n));
    Add("trigger_colour", "trigger colour", Kind::kColor, inputs::ColorOffset(n, true),
        Command::kLed, inputs::LedOf(n));
  }
  void Group(std::string g, std::string o) {
    group = std::move(g);
    owner = std::move(o);
  }
};

std::vector<Key> Build() {
  using functions::EffectField;
  using functions::FunctionField;
  Builder b;
  for (int r = 0; r < 6; ++r) {
    const int n = inputs::kFirstButton + r;
    const std::string number = std::to_string(r + 1);
    b.Group("push_button_" + number, "Push button " + number);
    b.Function("output_channel", "output channel", Kind::kOutputChannel, n, FunctionField(n, 0));
    b.Function("input_channel", "input channel", Kind::kInputChannel, n, FunctionField(n, 1));
    b.Function("hold_mode", "hold mode", Kind::kHold, n, functions::HoldField(n));
    b.Function("reaction_effect", "reaction effect", Kind::kEffect, n, EffectField(n));
    b.Colors(n);
  }
  for (int t = 0; t < 2; ++t) {
    const int n = inputs::kFirstToggle + t;
    const std::string number = std::to_string(t + 1);
    b.Group("toggle_switch_" + number, "Toggle switch " + number);
    b.Function("up_output_channel", "up output channel", Kind::kOutputChannel, n, FunctionField(n, 0));
    b.Function("down_output_channel", "down output channel", Kind::kOutputChannel, n,
               FunctionField(n, 1));
    // A toggle has two outputs, so its input channel is field 2, where a button's is field 1.
    b.Function("input_channel", "input channel", Kind::kInputChannel, n, FunctionField(n, 2));
    b.Function("reaction_effect", "reaction effect", Kind::kEffect, n, EffectField(n));
    b.Colors(n);
  }
  // Each paddle's byte is written with the code of its own drop-down.
  b.Group("left_paddle", "Left paddle");
  b.Function("output_channel", "output channel", Kind::kOutputChannel, inputs::kLeftPaddle,
             FunctionField(inputs::kLeftPaddle, 0));
  b.Group("right_paddle", "Right paddle");
  b.Function("output_channel", "output channel", Kind::kOutputChannel, inputs::kLeftPaddle + 1,
             FunctionField(inputs::kLeftPaddle + 1, 1));
  for (int k = 0; k < 2; ++k) {
    const int n = inputs::kFirstKnob + k;
    b.Group(k == 0 ? "left_knob" : "right_knob", k == 0 ? "Left knob" : "Right knob");
    // The mode first: it says which list the channel is read from.
    b.Function("output_mode", "output mode", Kind::kKnobMode, n, EffectField(n));
    // FromValue checks this channel against the mode byte already in the image, so reading down
    // the table only works with the mode ahead of it.
    b.Function("output_channel", "output channel", Kind::kKnobChannel, n, FunctionField(n, 0));
  }
  for (int j = 0; j < 4; ++j) {
    const int n = inputs::kFirstTriggerLed + j;
    const std::string number = std::to_string(j + 1);
    b.Group("trigger_led_" + number, "Trigger LED " + number);
    b.Function("input_channel", "input channel", Kind::kInputChannel, n, FunctionField(n, 0));
    b.Function("reaction_effect", "reaction effect", Kind::kEffect, n, EffectField(n));
    b.Colors(n);
  }
  b.Group("", "");
  b.Add("led_brightness", "LED brightness", Kind::kBrightness, img::kLedBrightness,
        Command::kBrightness, 1);
  b.Add("button_brightness", "Button brightness", Kind::kBrightness, img::kButtonBrightness,
        Command::kBrightness, 0);
  b.Add("power_up_lock", "Power-up lock state", Kind::kLockState, img::kKeilReset,
        Command::kKeilReset);
  b.Add("can_bit_rate", "CAN bit rate", Kind::kCanRate, img::kCanRate, Command::kCan);
  // Protocol mode and CAN ID share a command and input 0, so they go out in one write. The RPM
  // steps and the shift level are paired the same way.
  b.Add("protocol_mode", "Protocol mode", Kind::kProtocolMode, img::kMotecMode, Command::kMotec);
  b.Add("motec_can_id", "MoTeC CAN ID", Kind::kCanId, img::kMotecCanId, Command::kMotec);
  b.Add("rpm_map", "RPM map", Kind::kRpmMap, img::kRpmMap, Command::kRpm);
  b.Add("rpm_steps", "RPM step", Kind::kRpmSteps, img::kRpmSteps, Command::kRpmInterval);
  b.Add("shift_level", "Shift indicator", Kind::kShiftLevel, img::kShiftLevel,
        Command::kRpmInterval);
  b.Group("names", "");
  const auto& captions = NameCaptions();
  for (int i = 0; i < static_cast<int>(captions.size()); ++i)
    b.Add(captions[static_cast<std::size_t>(i)], "Name " + captions[static_cast<std::size_t>(i)], Kind::kName,
          img::NameOffset(i), Command::kName, i);
  return b.keys;
}

}  // namespace

// Built on the first call and kept until the program ends, so references to the keys stay valid.
const std::vector<Key>& Keys() {
  static const std::vector<Key> keys = Build();
  return keys;
}

}  // namespace profile
