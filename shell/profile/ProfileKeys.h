// The one table of a profile's keys: each setting's name in the file, its
// words in a restore plan, its field in the configuration image and the
// write command that carries it. The file, the loader and the restore plan
// all work from this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace profile {

// What a key holds, and so how it is written, read, checked and shown.
enum class Kind {
  kOutputChannel,  // "OUT 1".."OUT 12": byte 0..11
  kInputChannel,   // "Off", "IN 1".."IN 12", ECU conditions: byte 0..40
  kKnobChannel,    // "AN1"/"AN2" or "OUT13-20"/"OUT21-28", by the knob's mode (next byte): 0..1
  kKnobMode,       // "analog" 0, "switch" 1
  kHold,           // "press" 0, "lock" 1
  kEffect,         // "on" 0, "flash" 1
  kColor,         // {"h": 0..360, "s": 0..100, "v": 0..100}, 4 bytes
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
  kRpm,          // SetRpm(page) for each page holding a changed cell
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

// Every key of a profile, in file order: inputs, lights, CAN, MoTeC, RPM, names.
const std::vector<Key>& Keys();

// Width in the image of a key kind.
std::size_t WidthOf(Kind kind);

}  // namespace profile
