// The 65-byte report frame and its wire form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
struct HidData_t {
  HidData_t() { std::memset(this, 0, sizeof *this); }

  uint8_t command;   // 16 firmware, 17 read configuration, 18 write configuration
  uint8_t sub;       // slice within the group; replies echo command and sub
  uint16_t param;    // input, LED or brightness mode; firmware payload length or status
  int32_t value_a;   // 19 in status reports; firmware packet count
  int32_t value_b;   // index of indexed commands; status page; firmware length or packet
  uint8_t data[53];  // only data[0..51] travel on the wire

  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};
#pragma pack(pop)

static_assert(sizeof(HidData_t) == 65);
static_assert(offsetof(HidData_t, sub) == 1);
static_assert(offsetof(HidData_t, param) == 2);
static_assert(offsetof(HidData_t, value_a) == 4);
static_assert(offsetof(HidData_t, value_b) == 8);
static_assert(offsetof(HidData_t, data) == 12);

namespace wire {
// One report: 64 bytes of frame. hid_write takes the report ID in front of
// them (65 bytes); hid_read of the hub gives the 64 bytes without the ID.
inline constexpr std::size_t kReportBytes = 64;
inline constexpr std::size_t kOutBytes = kReportBytes + 1;
inline constexpr uint8_t kReportId = 0;
inline constexpr std::size_t kPayload = 52;

// The whole report-ID asymmetry lives in these two functions.
inline void ToWire(const HidData_t& frame, uint8_t (&out)[kOutBytes]) {
  out[0] = kReportId;
  std::memcpy(out + 1, frame.bytes(), kReportBytes);  // frame byte 64 never travels
}
inline void FromWire(const uint8_t (&in)[kReportBytes], HidData_t& frame) {
  std::memcpy(frame.bytes(), in, kReportBytes);  // frame byte 64 keeps what it had
}
}  // namespace wire
