// The one table of the hub's settings: each setting's key (its name in a
// profile, its words in a plan), its field in the configuration image, what
// it holds, and the write command that carries it to the hub; and the one
// place that turns a write into its command on the link. The pages' model,
// the profiles and the command-line tool all work from this table.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CKelvane;
struct SKelvane_Flash;

namespace settings {

// What a key holds, and so how it is written, read, checked and shown.
enum class Kind {
  kOutputChannel,  // "OUT 1".."OUT 12": byte 0..11
  kInputChannel,   // "Off", "IN 1".."IN 12", ECU conditions: byte 0..40
  kKnobChannel,    // "AN1"/"AN2" or "OUT13-20"/"OUT21-28", by the knob's mode (next byte): 0..1
  kKnobMode,       // "analog" 0, "switch" 1
  kHold,           // "press" 0, "lock" 1
  kEffect,         // "on" 0, "flash" 1
  kColor,          // {"h": 0..360, "s": 0..100, "v": 0..100}, 4 bytes
  kBrightness,     // 50..255
  kLockState,      // "reset" 1, "keep" 0
  kCanRate,        // "1Mbps".."100k": 0..4
  kProtocolMode,   // "general" 0, "motec" 1
  kCanId,          // 0..65535, u16 little-endian
  kRpmMap,         // 10 rows (highest RPM first) of 9 colours, 360 bytes
  kRpmSteps,       // 10 numbers 0..65535, u16 each, row 1 first
  kShiftLevel,     // 0 (off)..10
  kName,           // Unicode text, stored in the code page: 50 bytes
};

// The write command a key is sent with.
enum class Command {
  kFunction,     // SetFunction(value, input, code)
  kLed,          // SetLED(led): both colours of the LED
  kBrightness,   // SetBrightness(mode)
  kKeilReset,    // SetKeilReset
  kCan,          // SetCAN(index)
  kMotec,        // SetMotec: protocol mode and CAN ID together
  kRpm,          // SetRpm(page), one page of the map
  kRpmInterval,  // SetRpmInterval: the steps and the shift level together
  kName,         // SetName(index)
};

struct Key {
  std::string group;  // object in "settings" holding the key; empty for a key of its own
  std::string name;   // the key in that object
  std::string owner;  // words for the group in a plan ("Push button 3"); empty for none
  std::string what;   // words for the setting ("output channel")
  Kind kind;
  std::size_t offset;  // first byte in the image
  std::size_t width;   // bytes in the image
  Command command;
  int input = 0;  // kFunction: input number; kLed: LED number; kBrightness: mode; kName: index
  int code = 0;   // kFunction: field code

  // "push_button_3.output_channel", "led_brightness", "names.OUT7".
  std::string Path() const { return group.empty() ? name : group + "." + name; }
};

// A key by its place in the table.
using KeyId = std::size_t;

// Every key, in file order: inputs, lights, CAN, MoTeC, RPM, names.
const std::vector<Key>& Keys();
inline const Key& KeyOf(KeyId id) { return Keys()[id]; }
// The key of a path ("push_button_3.output_channel", "names.OUT7").
std::optional<KeyId> Find(std::string_view path);
// The key whose field starts at this byte of the image.
std::optional<KeyId> KeyAt(std::size_t offset);
// The same for a byte known to start a key (a field the pages write).
KeyId At(std::size_t offset);

// Width in the image of a key kind.
std::size_t WidthOf(Kind kind);

// The captions the names page shows beside the 28 name fields ("OUT1"..
// "OUT21-28"): the names' keys in a profile.
const std::vector<std::string>& NameCaptions();

// The brightness sliders' range: a hub value below it is shown (and, from a
// profile, corrected) as the slider's lowest.
inline constexpr int kMinBrightness = 50;
inline constexpr int kMaxBrightness = 255;

// Some keys of the table.
class KeySet {
 public:
  static constexpr std::size_t kMost = 128;
  KeySet() = default;
  KeySet(std::initializer_list<KeyId> ids) {
    for (KeyId id : ids) Add(id);
  }
  static KeySet All();
  void Add(KeyId id) { bits_.set(id); }
  bool Has(KeyId id) const { return id < kMost && bits_.test(id); }
  bool Any(const KeySet& other) const { return (bits_ & other.bits_).any(); }
  bool Empty() const { return bits_.none(); }
  std::size_t Count() const { return bits_.count(); }
  KeySet& operator|=(const KeySet& other) {
    bits_ |= other.bits_;
    return *this;
  }
  friend bool operator==(const KeySet&, const KeySet&) = default;
  template <class F>
  void ForEach(F f) const {
    for (KeyId id = 0; id < kMost; ++id)
      if (bits_.test(id)) f(id);
  }

 private:
  std::bitset<kMost> bits_;
};

// One write command and the image bytes it carries.
struct Write {
  Command command;
  int index = 0;  // input, LED number, brightness mode, RPM page or name index
  int code = 0;   // SetFunction: the field code
  std::size_t offset = 0;  // SetFunction, SetCAN: the byte whose value is sent
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // (offset, length) of the image it carries
  // SetFunction, SetCAN: the value sent, when it is not the image's byte at `offset`.
  std::optional<uint8_t> value;
  // SetRpm and SetName come in runs: the hub needs a pause after each.
  bool Indexed() const { return command == Command::kRpm || command == Command::kName; }
  // "SetFunction(4, 15, 0)", for logs and tests.
  std::string Text(const SKelvane_Flash& image) const;
};

// The write that carries the key, with the keys sent beside it (SetLED both
// colours, SetMotec the mode and the CAN ID, SetRpmInterval the steps and the
// level). The RPM map is carried by its pages: see RpmPageWrite.
Write WriteOf(KeyId id);
// One page of the RPM map (img::kRpmWritePages of them).
Write RpmPageWrite(int page);
// Every write that carries the key whole, in the order they go out.
const std::vector<Write>& WritesOf(KeyId id);
// The keys a write carries.
KeySet KeysOf(const Write& w);

// Hands the write to the link, the value taken from the link's image unless
// the write has its own. What the link's command returns.
bool Send(CKelvane& link, const Write& w);

}  // namespace settings
