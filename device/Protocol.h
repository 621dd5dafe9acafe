// What the first frame bytes say: the command groups, the sub-commands of
// the configuration slices, and the mark of the hub's status reports.
// Shared by the device link and the simulated hub's side of the protocol.
#pragma once

#include <cstdint>

namespace proto {

inline constexpr uint8_t kFirmwareGroup = 16;  // firmware update
inline constexpr uint8_t kReadGroup = 17;      // read configuration
inline constexpr uint8_t kWriteGroup = 18;     // write configuration
inline constexpr int32_t kStatusMark = 19;     // value_a of every status report

// Sub-commands; a read and the write of the same slice share one.
enum Sub : uint8_t {
  kLed = 1,
  kFunction = 2,
  kBrightness = 3,
  kCar = 4,
  kName = 5,
  kCan = 6,
  kLedTrigger = 7,
  kRpm = 8,
  kRpmInterval = 9,
  kUserName = 16,
  kDistributor = 17,
  kFactory = 18,
  kMotec = 19,
  kKeilReset = 20,
};

}  // namespace proto
