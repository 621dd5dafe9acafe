// The hub's side of the configuration commands and status reports, as pure
// functions over its configuration. Used by SimHub only.
#pragma once

#include <array>
#include <cstdint>

#include "device/HidData.h"
#include "device/Protocol.h"
#include "device/SKelvane_Flash.h"

namespace sim::protocol {

using proto::kFirmwareGroup;
using proto::kReadGroup;
using proto::kStatusMark;
using proto::kWriteGroup;

// The reply to a group-17 request, or false when the hub has none (an
// unknown sub-command or an index outside its slice).
bool ReadReply(const SKelvane_Flash& image, const HidData_t& request, HidData_t& reply);

// Applies a group-18 request; unknown sub-commands and indexes change nothing.
void ApplyWrite(SKelvane_Flash& image, const HidData_t& request);

// Status report `page` (0 or 1) carrying live entries 0..51 or 52..58.
HidData_t StatusReport(int page, const std::array<uint8_t, 59>& live);

// Live entry `entry` of the lively demo at `seconds` since the hub started.
// Returns false for entries the demo leaves alone.
bool LivelyValue(int entry, double seconds, uint8_t& value);
// Live entry `entry` of report number `report` when every report changes:
// outputs, knobs, inputs and engine speed; other entries are left alone.
bool RestlessValue(int entry, uint64_t report, uint8_t& value);

}  // namespace sim::protocol
