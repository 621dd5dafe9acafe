// The configuration image: a byte-exact mirror of the hub's own storage.
// Every panel names a setting by its offset in this record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

// A colour as the hub keeps it: hue 0..360, saturation and value 0..100.
struct SLedData {
  uint16_t H;
  uint8_t S;
  uint8_t V;
};

// Push button (records 0..5) or toggle switch (records 6..7).
struct SKeyData {
  uint8_t function[4];  // see the kind's field table; written one byte at a time
  SLedData lighting;
  SLedData trigger;
};

// Trigger-reaction LED.
struct SRespondData {
  uint8_t channel;  // input channel (LED trigger source)
  uint8_t effect;   // 0 steady, non-zero flash
  SLedData lighting;
  SLedData trigger;
};

struct SKnobData {
  uint8_t channel;  // 0 or 1
  uint8_t mode;     // 0 analog output, 1 eight-position switch
};

// Owner block, bytes 0..116.
struct S_Factory_Data {
  S_Factory_Data();
  uint8_t reserved0;
  uint8_t reserved1[8];  // no command carries these
  uint16_t factory_year;
  uint8_t factory_month;
  uint8_t factory_day;
  uint8_t reserved13[4];
  uint8_t user_name[50];
  uint8_t distributor_name[50];
};

struct SKelvane_Flash {
  SKelvane_Flash();

  S_Factory_Data factory;
  uint8_t car;
  uint8_t led_brightness;
  uint8_t button_brightness;
  SKeyData keys[8];
  SRespondData responds[4];
  SKnobData knobs[2];
  uint8_t paddles[2];
  SLedData rpm_map[90];
  uint16_t rpm_steps[10];
  uint8_t shift_level;
  uint8_t can_rate;
  uint8_t names[28][50];
  uint8_t keil_reset;
  uint8_t motec_mode;
  uint8_t reserved2046;
  uint16_t motec_can_id;
  uint8_t reserved2049[2];

  // The image as bytes, for code that works by offset.
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
  uint8_t& at(std::size_t offset) { return bytes()[offset]; }
  uint8_t at(std::size_t offset) const { return bytes()[offset]; }
  // Little-endian u16 at any offset, odd ones included.
  uint16_t u16(std::size_t offset) const {
    return static_cast<uint16_t>(bytes()[offset] | (bytes()[offset + 1] << 8));
  }
  void set_u16(std::size_t offset, uint16_t v) {
    bytes()[offset] = static_cast<uint8_t>(v & 0xFF);
    bytes()[offset + 1] = static_cast<uint8_t>(v >> 8);
  }
};

#pragma pack(pop)

// Offsets of the image, by name.
namespace img {
inline constexpr std::size_t kSize = 2051;
inline constexpr std::size_t kReserved0 = 0;
inline constexpr std::size_t kFactoryDate = 9;
inline constexpr std::size_t kReserved13 = 13;
inline constexpr std::size_t kUserName = 17;
inline constexpr std::size_t kDistributorName = 67;
inline constexpr std::size_t kTextLength = 50;
inline constexpr std::size_t kCar = 117;
inline constexpr std::size_t kLedBrightness = 118;
inline constexpr std::size_t kButtonBrightness = 119;
inline constexpr std::size_t kKeys = 120;       // record r at kKeys + 12r
inline constexpr std::size_t kKeySize = 12;
inline constexpr std::size_t kToggles = 192;    // toggle t at kToggles + 12t (records 6..7)
inline constexpr std::size_t kResponds = 216;   // record k at kResponds + 10k
inline constexpr std::size_t kRespondSize = 10;
inline constexpr std::size_t kKnobs = 256;      // knob k at kKnobs + 2k
inline constexpr std::size_t kPaddles = 260;
inline constexpr std::size_t kRpmMap = 262;     // cell (x, y) at kRpmMap + 4(9y + x)
inline constexpr std::size_t kRpmMapSize = 360;
inline constexpr std::size_t kRpmSteps = 622;   // row y at kRpmSteps + 2y
inline constexpr std::size_t kShiftLevel = 642;
inline constexpr std::size_t kCanRate = 643;
inline constexpr std::size_t kNames = 644;      // name i at kNames + 50i
inline constexpr std::size_t kKeilReset = 2044;
inline constexpr std::size_t kMotecMode = 2045;
inline constexpr std::size_t kMotecReserved = 2046;
inline constexpr std::size_t kMotecCanId = 2047;

// The records that carry a LED, by LED number: 0..7 the key records (six push
// buttons, then two toggle switches), 18..21 the trigger-reaction records. The
// hub's LED and function reports list them in this order.
inline constexpr std::array<int, 12> kLedOrder = {0, 1, 2, 3, 4, 5, 6, 7, 18, 19, 20, 21};
constexpr bool IsKeyLed(int led) { return led < 8; }
constexpr std::size_t LedRecordOffset(int led) {
  return IsKeyLed(led) ? kKeys + kKeySize * static_cast<std::size_t>(led)
                       : kResponds + kRespondSize * static_cast<std::size_t>(led - 18);
}
// The function bytes in front of a record's colours.
constexpr std::size_t LedFunctionBytes(int led) { return IsKeyLed(led) ? 4 : 2; }
// Colour of LED number n; the trigger colour follows it directly.
constexpr std::size_t LedLightingOffset(int led) { return LedRecordOffset(led) + LedFunctionBytes(led); }
constexpr std::size_t LedTriggerOffset(int led) { return LedLightingOffset(led) + 4; }
constexpr std::size_t NameOffset(int i) { return kNames + kTextLength * static_cast<std::size_t>(i); }
constexpr std::size_t RpmCellOffset(int x, int y) {
  return kRpmMap + 4 * static_cast<std::size_t>(9 * y + x);
}
// The map as SetRpm writes it: 8 pages of 12 cells (48 bytes), the last one
// the remaining 6 (24 bytes). The reads page it otherwise (13 cells).
inline constexpr int kRpmWritePages = 8;
inline constexpr std::size_t kRpmWritePageSize = 48;
constexpr std::size_t RpmWritePageOffset(int page) { return kRpmMap + kRpmWritePageSize * static_cast<std::size_t>(page); }
constexpr std::size_t RpmWritePageLength(int page) { return page < kRpmWritePages - 1 ? kRpmWritePageSize : 24; }
// The write page holding byte `offset` of the map.
constexpr int RpmWritePageOf(std::size_t offset) { return static_cast<int>((offset - kRpmMap) / kRpmWritePageSize); }
}  // namespace img

static_assert(sizeof(SLedData) == 4);
static_assert(sizeof(SKeyData) == 12);
static_assert(sizeof(SRespondData) == 10);
static_assert(sizeof(SKnobData) == 2);
static_assert(sizeof(S_Factory_Data) == 117);
static_assert(sizeof(SKelvane_Flash) == img::kSize);
static_assert(offsetof(S_Factory_Data, factory_year) == img::kFactoryDate);
static_assert(offsetof(S_Factory_Data, factory_month) == 11);
static_assert(offsetof(S_Factory_Data, factory_day) == 12);
static_assert(offsetof(S_Factory_Data, reserved13) == img::kReserved13);
static_assert(offsetof(S_Factory_Data, user_name) == img::kUserName);
static_assert(offsetof(S_Factory_Data, distributor_name) == img::kDistributorName);
static_assert(offsetof(SKelvane_Flash, car) == img::kCar);
static_assert(offsetof(SKelvane_Flash, led_brightness) == img::kLedBrightness);
static_assert(offsetof(SKelvane_Flash, button_brightness) == img::kButtonBrightness);
static_assert(offsetof(SKelvane_Flash, keys) == img::kKeys);
static_assert(offsetof(SKelvane_Flash, keys) + 6 * img::kKeySize == img::kToggles);
static_assert(offsetof(SKelvane_Flash, responds) == img::kResponds);
static_assert(offsetof(SKelvane_Flash, knobs) == img::kKnobs);
static_assert(offsetof(SKelvane_Flash, paddles) == img::kPaddles);
static_assert(offsetof(SKelvane_Flash, rpm_map) == img::kRpmMap);
static_assert(offsetof(SKelvane_Flash, rpm_steps) == img::kRpmSteps);
static_assert(offsetof(SKelvane_Flash, shift_level) == img::kShiftLevel);
static_assert(offsetof(SKelvane_Flash, can_rate) == img::kCanRate);
static_assert(offsetof(SKelvane_Flash, names) == img::kNames);
static_assert(offsetof(SKelvane_Flash, keil_reset) == img::kKeilReset);
static_assert(offsetof(SKelvane_Flash, motec_mode) == img::kMotecMode);
static_assert(offsetof(SKelvane_Flash, reserved2046) == img::kMotecReserved);
static_assert(offsetof(SKelvane_Flash, motec_can_id) == img::kMotecCanId);
static_assert(offsetof(SKeyData, lighting) == 4 && offsetof(SKeyData, trigger) == 8);
static_assert(offsetof(SRespondData, lighting) == 2 && offsetof(SRespondData, trigger) == 6);
static_assert(img::LedLightingOffset(0) == 124 && img::LedLightingOffset(7) == 208);
static_assert(img::LedLightingOffset(18) == 218 && img::LedLightingOffset(21) == 248);
static_assert(img::LedTriggerOffset(0) == 128 && img::LedTriggerOffset(6) == 200 && img::LedTriggerOffset(18) == 222);
static_assert(img::LedRecordOffset(6) == img::kToggles && img::LedRecordOffset(21) == 246);
static_assert(img::RpmCellOffset(8, 9) == 618);
static_assert(img::RpmWritePageOffset(7) + img::RpmWritePageLength(7) == img::kRpmMap + img::kRpmMapSize);
static_assert(img::NameOffset(27) + img::kTextLength == img::kKeilReset);

// The one configuration image of the program.
extern SKelvane_Flash flash;
