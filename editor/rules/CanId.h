// The sending CAN ID as a race engineer checks it: decimal and hex, and a
// warning in words when it lies beyond an 11-bit standard identifier. The ID
// is stored as entered either way; what the hub makes of it is its own.
#pragma once

#include <cstdint>
#include <string>

namespace can {

// The largest standard (11-bit) CAN identifier.
inline constexpr uint16_t kLargestStandardId = 0x7FF;

// "0x200": the ID in hex, upper-case digits, at least three of them.
std::string HexText(uint16_t id);
// "512 = 0x200".
std::string IdText(uint16_t id);
// Empty for a standard ID; otherwise one sentence saying why it is suspect.
std::string IdWarning(uint16_t id);
// The bit rate's name for an image byte ("500kbps"), or "unknown (7)".
std::string BitRateText(uint8_t rate_index);

}  // namespace can
