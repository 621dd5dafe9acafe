/*
 * Builds the table of settings once, on first use, and answers lookups in it by path or by image
 * offset. A key's position in the table is its KeyId, which also indexes the cached writes and the
 * bits of a KeySet. The second half turns a key into the writes that carry it, maps a write back
 * to its keys, and prints a write or sends it over the link. Keys that share a command and an
 * index may travel together, so the command and input given to a key in Build decide what is sent
 * with it.
 */
#include "editor/rules/SettingKeys.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "device/CKelvane.h"
#include "device/SKelvane_Flash.h"
#include "editor/rules/FunctionLists.h"
#include "editor/rules/Inputs.h"

namespace settings {

// The default covers the kinds stored in one byte. The 20 bytes of the RPM steps are 10 numbers of
// 2 bytes.
std::size_t WidthOf(Kind kind) {
  switch (kind) {
    case Kind::kColor: return 4;
    case Kind::kCanId: return 2;
    case Kind::kRpmMap: return img::kRpmMapSize;
    case Kind::kRpmSteps: return 20;
    case Kind::kName: return img::kTextLength;
    default: return 1;
  }
}

namespace {

// Collects keys in call order. The group and owner set by Group are copied into each key added
// after it, until the next Group call.
struct Builder {
  std::vector<Key> keys;
  std::string group, owner;

  void Add(std::string name, std::string what, Kind kind, std::size_t offset, Command command,
           int input = 0, int code = 0) {
    keys.push_back({group, std::move(name), owner, std::move(what), kind, offset, WidthOf(kind),
                    command, input, code});
  }
  // A function byte, at the byte and with the code the panels send it with.
  void Function(std::string name, std::string what, Kind kind, int n,
                const std::optional<functions::Field>& field) {
    // The field must hold a value, so ask only for fields the input has.
    Add(std::move(name), std::move(what), kind, field->offset, Command::kFunction, n, field->code);
  }
  // Both keys get the same LED number, which is how WriteOf finds one from the other.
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

// The order of the calls here fixes every KeyId. It runs while the static table in Keys is being
// initialised, so nothing called from here may call Keys itself.
std::vector<Key> Build() {
  using functions::EffectField;
  using functions::FunctionField;
  Builder b;
  for (int r = 0; r < 6; ++r) {
    const int n = inputs::kFirstButton + r;
    // Names count from 1 and records from 0: push_button_1 is input 13, push_button_6 is input 18.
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
    // A toggle has two output channels ahead of it, so its input channel is field 2, where a push
    // button has it at field 1.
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
  // With an empty group the path is the bare name, such as "led_brightness".
  b.Group("", "");
  // The last argument is the mode handed to SetBrightness: 1 here, 0 for the buttons below.
  b.Add("led_brightness", "LED brightness", Kind::kBrightness, img::kLedBrightness,
        Command::kBrightness, 1);
  b.Add("button_brightness", "Button brightness", Kind::kBrightness, img::kButtonBrightness,
        Command::kBrightness, 0);
  b.Add("power_up_lock", "Power-up lock state", Kind::kLockState, img::kKeilReset,
        Command::kKeilReset);
  b.Add("can_bit_rate", "CAN bit rate", Kind::kCanRate, img::kCanRate, Command::kCan);
  // The mode and the CAN ID both keep input 0, so WriteOf joins them in one SetMotec. The RPM
  // steps and the shift level are joined the same way.
  b.Add("protocol_mode", "Protocol mode", Kind::kProtocolMode, img::kMotecMode, Command::kMotec);
  b.Add("motec_can_id", "MoTeC CAN ID", Kind::kCanId, img::kMotecCanId, Command::kMotec);
  b.Add("rpm_map", "RPM map", Kind::kRpmMap, img::kRpmMap, Command::kRpm);
  b.Add("rpm_steps", "RPM step", Kind::kRpmSteps, img::kRpmSteps, Command::kRpmInterval);
  b.Add("shift_level", "Shift indicator", Kind::kShiftLevel, img::kShiftLevel,
        Command::kRpmInterval);
  b.Group("names", "");
  const auto& captions = NameCaptions();
  // i is at once the caption's position, the name's slot in the image and the index sent with
  // SetName, so reordering the captions would attach names to other fields.
  for (int i = 0; i < static_cast<int>(captions.size()); ++i)
    b.Add(captions[static_cast<std::size_t>(i)], "Name " + captions[static_cast<std::size_t>(i)], Kind::kName,
          img::NameOffset(i), Command::kName, i);
  return b.keys;
}

}  // namespace

const std::vector<Key>& Keys() {
  static const std::vector<Key> keys = [] {
    std::vector<Key> k = Build();
    // The table has 107 keys: 36 for push buttons, 12 for toggles, 2 for paddles, 4 for knobs, 16
    // for trigger LEDs, 9 single settings and 28 names. That leaves 21 free places below the limit
    // of 128.
    if (k.size() > KeySet::kMost) std::abort();  // a KeySet holds every key
    return k;
  }();
  return keys;
}

// Compares whole paths, case included, one key after another, and builds a string for each grouped
// key, so keep the id rather than searching again.
std::optional<KeyId> Find(std::string_view path) {
  const auto& keys = Keys();
  for (KeyId id = 0; id < keys.size(); ++id)
    if (keys[id].Path() == path) return id;
  return std::nullopt;
}

// Only first bytes are entered, so an offset further inside a wide field does not lead back to its
// key.
std::optional<KeyId> KeyAt(std::size_t offset) {
  // Every image byte that starts a key, once.
  static const std::array<int16_t, img::kSize> at = [] {
    std::array<int16_t, img::kSize> a;
    a.fill(-1);
    const auto& keys = Keys();
    // Two keys starting at one byte would leave only the later one here.
    for (KeyId id = 0; id < keys.size(); ++id) a[keys[id].offset] = static_cast<int16_t>(id);
    return a;
  }();
  if (offset >= at.size() || at[offset] < 0) return std::nullopt;
  return static_cast<KeyId>(at[offset]);
}

// For offsets that may miss, call KeyAt, which returns nothing instead of ending the program.
KeyId At(std::size_t offset) {
  const std::optional<KeyId> id = KeyAt(offset);
  if (!id) std::abort();  // a page writes a byte that no key holds
  return *id;
}

// The position is the name index: OUT1 is 0, IN1 is 12, AN1 is 24 and OUT21-28 is 27.
const std::vector<std::string>& NameCaptions() {
  static const auto texts = [] {
    std::vector<std::string> out;
    for (int i = 1; i <= 12; ++i) out.push_back("OUT" + std::to_string(i));
    for (int i = 1; i <= 12; ++i) out.push_back("IN" + std::to_string(i));
    for (const char* c : {"AN1", "AN2", "OUT13-20", "OUT21-28"}) out.push_back(c);
    return out;
  }();
  return texts;
}

KeySet KeySet::All() {
  KeySet all;
  for (KeyId id = 0; id < Keys().size(); ++id) all.Add(id);
  return all;
}

// ---- writes ----

namespace {

// What each command is: its name, what its brackets hold in a write's text,
// and whether it carries the other keys of its index (SetLED both colours,
// SetMotec the mode and the CAN ID, SetRpmInterval the steps and the level).
enum class Args { kNone, kIndex, kValue, kValueIndexCode };
struct CommandInfo {
  const char* name;
  Args args;
  bool carries_siblings;
};
// InfoOf indexes this by the enum's value, so the rows must stay in the order of Command, with one
// row for each command.
constexpr std::array<CommandInfo, 9> kCommands = {{
    {"SetFunction", Args::kValueIndexCode, false},  // Command order
    {"SetLED", Args::kIndex, true},
    {"SetBrightness", Args::kIndex, false},
    {"SetKeilReset", Args::kNone, false},
    {"SetCAN", Args::kValue, false},
    {"SetMotec", Args::kNone, true},
    {"SetRpm", Args::kIndex, false},
    {"SetRpmInterval", Args::kNone, true},
    {"SetName", Args::kIndex, false},
}};
const CommandInfo& InfoOf(Command c) { return kCommands[static_cast<std::size_t>(c)]; }

}  // namespace

// The offset stays that of the key asked for, even when the spans take in its siblings.
Write WriteOf(KeyId id) {
  const Key& k = KeyOf(id);
  Write w{k.command, k.input, k.code, k.offset, {}, std::nullopt};
  if (!InfoOf(k.command).carries_siblings) {
    w.spans = {{k.offset, k.width}};
    return w;
  }
  // The scan meets the key itself too, so it needs no separate entry. Either colour of push button
  // 1 has LED 0 and gives the same two spans, lighting colour first.
  for (const Key& other : Keys())
    if (other.command == k.command && other.input == k.input) w.spans.emplace_back(other.offset, other.width);
  return w;
}

// The page number is the command's index, and the single span covers just that page's bytes.
Write RpmPageWrite(int page) {
  const std::size_t first = img::RpmWritePageOffset(page);
  return {Command::kRpm, page, 0, first, {{first, img::RpmWritePageLength(page)}}, std::nullopt};
}

const std::vector<Write>& WritesOf(KeyId id) {
  // Built once for the whole table and indexed by KeyId, so id must be a valid key.
  static const std::vector<std::vector<Write>> writes = [] {
    std::vector<std::vector<Write>> all;
    for (KeyId k = 0; k < Keys().size(); ++k) {
      // SetRpm takes one page at a time, so the map becomes a run of writes in page order. Each
      // other key has exactly one write.
      if (KeyOf(k).kind != Kind::kRpmMap) {
        all.push_back({WriteOf(k)});
        continue;
      }
      std::vector<Write> pages;
      for (int page = 0; page < img::kRpmWritePages; ++page) pages.push_back(RpmPageWrite(page));
      all.push_back(std::move(pages));
    }
    return all;
  }();
  return writes[id];
}

KeySet KeysOf(const Write& w) {
  KeySet keys;
  for (const auto& [offset, length] : w.spans) {
    // A later page starts inside the map, where KeyAt finds no key, so each page is credited to
    // the map's own key.
    if (w.command == Command::kRpm) {
      keys.Add(*KeyAt(img::kRpmMap));
      continue;
    }
    if (auto id = KeyAt(offset)) keys.Add(*id);
  }
  return keys;
}


std::string Write::Text(const SKelvane_Flash& image) const {
  const CommandInfo& t = InfoOf(command);
  // Read for every command, even those whose text leaves it out, so the offset must lie within the
  // image. A value of the write's own comes first.
  const std::string v = std::to_string(value ? *value : image.at(offset));
  std::string args;
  switch (t.args) {
    case Args::kNone: break;
    case Args::kIndex: args = std::to_string(index); break;
    case Args::kValue: args = v; break;
    case Args::kValueIndexCode: args = v + ", " + std::to_string(index) + ", " + std::to_string(code); break;
  }
  return std::string(t.name) + "(" + args + ")";
}

// The value reaches only SetFunction and SetCAN. The other calls pass at most an index, so a value
// set on their writes has no effect.
bool Send(CKelvane& link, const Write& w) {
  const uint8_t value = w.value ? *w.value : link.image().at(w.offset);
  switch (w.command) {
    case Command::kFunction:
      return link.SetFunction(value, static_cast<uint8_t>(w.index), static_cast<uint8_t>(w.code));
    case Command::kLed: return link.SetLED(static_cast<uint8_t>(w.index));
    case Command::kBrightness: return link.SetBrightness(static_cast<int8_t>(w.index));
    case Command::kKeilReset: return link.SetKeilReset();
    case Command::kCan: return link.SetCAN(value);
    case Command::kMotec: return link.SetMotec();
    case Command::kRpm: return link.SetRpm(static_cast<uint8_t>(w.index));
    case Command::kRpmInterval: return link.SetRpmInterval();
    case Command::kName: return link.SetName(static_cast<uint8_t>(w.index));
  }
  // Reached only if the command is none of the listed ones. The switch has no default, so a
  // compiler can warn when a new command is not handled.
  return false;
}

}  // namespace settings
