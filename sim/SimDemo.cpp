// What the demo hub holds and how its live values move.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "sim/SimHub.h"
#include "sim/SimProtocol.h"

namespace sim {

namespace {

SLedData Hsv(uint16_t h, uint8_t s, uint8_t v) { return SLedData{h, s, v}; }

void SetText(uint8_t* field, const char* text) {
  std::memset(field, 0, img::kTextLength);
  std::memcpy(field, text, std::min(std::strlen(text), img::kTextLength - 1));
}

// Names of the 28 channels; empty ones stay unnamed.
constexpr const char* kDemoNames[28] = {
    "Radio", "Pit Limiter", "Drink", "Flash", "Neutral", "Launch", "Wiper", "Lights",
    "Horn", "Fan", "", "",                                              // OUT1..12
    "Oil Pressure", "Fuel Low", "Water Temp", "Pit Call", "", "", "",
    "", "", "", "", "",                                                 // IN1..12
    "Brake Bias", "Traction",                                           // AN1, AN2
    "TC Map", "Engine Map",                                             // switch outputs
};

}  // namespace

void FillDemoConfiguration(SKelvane_Flash& f) {
  std::memset(f.bytes(), 0, img::kSize);

  f.factory.factory_year = 2024;
  f.factory.factory_month = 3;
  f.factory.factory_day = 14;
  SetText(f.factory.user_name, "Demo Team");
  SetText(f.factory.distributor_name, "Demo Distributor");
  f.car = 1;
  f.led_brightness = 200;
  f.button_brightness = 180;

  // Push buttons: OUT1..6, each lit by its own input channel or an ECU state.
  constexpr uint16_t kButtonHues[6] = {0, 30, 60, 120, 200, 280};
  for (int r = 0; r < 6; ++r) {
    SKeyData& k = f.keys[r];
    k.function[0] = static_cast<uint8_t>(r);           // output channel
    k.function[1] = static_cast<uint8_t>(r < 4 ? r + 1 : 13 + r);  // input channel
    k.function[2] = r >= 4 ? 1 : 0;                      // hold: the last two latch
    k.function[3] = r % 3 == 2 ? 1 : 0;                  // effect: some flash
    k.lighting = Hsv(kButtonHues[r], 100, 60);
    k.trigger = Hsv(static_cast<uint16_t>((kButtonHues[r] + 180) % 360), 100, 100);
  }
  // Toggle switches: OUT7/8 and OUT9/10.
  for (int t = 0; t < 2; ++t) {
    SKeyData& k = f.keys[6 + t];
    k.function[0] = static_cast<uint8_t>(6 + 2 * t);
    k.function[1] = static_cast<uint8_t>(7 + 2 * t);
    k.function[2] = static_cast<uint8_t>(5 + t);  // IN5, IN6
    k.function[3] = static_cast<uint8_t>(t);
    k.lighting = Hsv(static_cast<uint16_t>(90 + 150 * t), 80, 70);
    k.trigger = Hsv(static_cast<uint16_t>(330 - 150 * t), 100, 100);
  }
  // Trigger LEDs: gear states and a low-fuel warning.
  constexpr uint8_t kRespondChannels[4] = {35, 36, 37, 2};
  for (int j = 0; j < 4; ++j) {
    SRespondData& r = f.responds[j];
    r.channel = kRespondChannels[j];
    r.effect = j == 3 ? 1 : 0;
    r.lighting = Hsv(static_cast<uint16_t>(40 * j), 50, 20);
    r.trigger = Hsv(static_cast<uint16_t>(200 + 40 * j), 100, 100);
  }
  f.knobs[0] = SKnobData{0, 0};  // AN1, analog
  f.knobs[1] = SKnobData{1, 1};  // OUT21-28, eight-position switch
  f.paddles[0] = 10;
  f.paddles[1] = 11;

  // RPM map: row 0 (the highest step) all red; below it one light fewer per
  // step, green from the left, then yellow, then red.
  for (int y = 0; y < 10; ++y) {
    const int lit = y == 0 ? 9 : 10 - y;
    for (int x = 0; x < 9; ++x) {
      const uint16_t hue = y == 0 ? 0 : x < 3 ? 120 : x < 6 ? 60 : 0;
      f.rpm_map[9 * y + x] = x < lit ? Hsv(hue, 100, 100) : Hsv(0, 0, 0);
    }
    f.rpm_steps[y] = static_cast<uint16_t>(9000 - 500 * y);
  }
  f.shift_level = 9;
  f.can_rate = 1;  // 500kbps

  for (int i = 0; i < 28; ++i) SetText(f.names[i], kDemoNames[i]);

  f.keil_reset = 1;
  f.motec_mode = 0;
  f.set_u16(img::kMotecCanId, 0x500);
}

std::string DemoSerial(int i) {
  char serial[16];
  std::snprintf(serial, sizeof serial, "%06X", 0x0001A2 + 0x17 * i);
  return serial;
}

void FillDemoConfiguration(SKelvane_Flash& f, int variant) {
  FillDemoConfiguration(f);
  if (variant == 0) return;
  // Car 7, Car 12, Car 17, ...: each hub of its own car, told apart at a glance.
  SetText(f.factory.user_name, ("Car " + std::to_string(2 + 5 * variant)).c_str());
  f.car = static_cast<uint8_t>(1 + variant % 255);
  f.led_brightness = static_cast<uint8_t>(std::max(50, 200 - 40 * variant));
  const auto shift = static_cast<uint16_t>(97 * variant);
  for (SKeyData& k : f.keys) {
    k.lighting.H = static_cast<uint16_t>((k.lighting.H + shift) % 360);
    k.trigger.H = static_cast<uint16_t>((k.trigger.H + shift) % 360);
  }
  SetText(f.names[0], ("Radio " + std::to_string(variant + 1)).c_str());
}

void SimHub::FillDemoConfiguration() {
  MutateConfiguration([](SKelvane_Flash& f) { sim::FillDemoConfiguration(f); });
}

namespace protocol {

namespace {

// On for `duty` of every `period` seconds, shifted by `phase`.
bool Blink(double seconds, double period, double phase, double duty) {
  const double x = std::fmod(seconds / period + phase, 1.0);
  return x < duty;
}

// 0..1..0 over `period` seconds.
double Triangle(double seconds, double period) {
  const double x = std::fmod(seconds / period, 1.0);
  return x < 0.5 ? 2 * x : 2 - 2 * x;
}

// A well-mixed bit pattern of two numbers.
uint32_t Mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

}  // namespace

bool LivelyValue(int entry, double t, uint8_t& value) {
  if (entry >= 0 && entry <= 11) {  // output channels
    value = Blink(t, 0.7 + 0.23 * entry, 0.13 * entry, 0.5) ? 1 : 0;
  } else if (entry == 12 || entry == 14) {  // knob readings: switch positions 0..7
    value = static_cast<uint8_t>(static_cast<long long>(t / (entry == 12 ? 1.5 : 2.2)) % 8);
  } else if (entry == 13 || entry == 15) {  // knob levels, 5/128 V a unit
    value = static_cast<uint8_t>(std::lround(255 * Triangle(t, entry == 13 ? 6.0 : 9.0)));
  } else if (entry >= 16 && entry <= 27) {  // input channels
    value = Blink(t, 1.1 + 0.37 * (entry - 16), 0.29 * entry, 0.3) ? 1 : 0;
  } else if (entry >= 28 && entry <= 55) {  // ECU states: one in five on, reshuffled now and then
    const auto window = static_cast<uint32_t>(t / 2.5);
    value = Mix(static_cast<uint32_t>(entry), window) % 5 == 0 ? 1 : 0;
  } else if (entry == 56 || entry == 57) {  // engine speed sweeping 1500..9500
    const auto rpm = static_cast<uint16_t>(1500 + std::lround(8000 * Triangle(t, 8.0)));
    value = static_cast<uint8_t>(entry == 56 ? rpm & 0xFF : rpm >> 8);
  } else {
    return false;
  }
  return true;
}

bool RestlessValue(int entry, uint64_t report, uint8_t& value) {
  const uint32_t bits = Mix(static_cast<uint32_t>(entry), static_cast<uint32_t>(report));
  if ((entry >= 0 && entry <= 11) || (entry >= 16 && entry <= 27)) {  // channels on or off
    value = bits & 1;
  } else if (entry == 12 || entry == 14) {  // switch positions 0..7
    value = static_cast<uint8_t>(bits % 8);
  } else if (entry == 13 || entry == 15) {  // knob levels
    value = static_cast<uint8_t>(bits & 0xFF);
  } else if (entry == 56 || entry == 57) {  // engine speed 0..12000, both bytes from one draw
    const auto rpm = static_cast<uint16_t>(Mix(56, static_cast<uint32_t>(report)) % 12001);
    value = static_cast<uint8_t>(entry == 56 ? rpm & 0xFF : rpm >> 8);
  } else {
    return false;
  }
  return true;
}

}  // namespace protocol

}  // namespace sim
