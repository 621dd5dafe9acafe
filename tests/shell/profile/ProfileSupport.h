// Images and profiles for the profile tests.
#pragma once

#include <cstring>
#include <random>
#include <string>

#include "device/SKelvane_Flash.h"
#include "lights/rules/AnsiCodec.h"

namespace profile_test {

inline constexpr int kCodePage = 1252;

// Every setting a profile carries at a random value the panels allow; the
// owner block, car byte and reserved bytes random too.
inline SKelvane_Flash RandomImage(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  SKelvane_Flash im;
  for (std::size_t i = 0; i < img::kSize; ++i) im.at(i) = static_cast<uint8_t>(pick(0, 255));
  auto color = [&](std::size_t at) {
    im.set_u16(at, static_cast<uint16_t>(pick(0, 360)));
    im.at(at + 2) = static_cast<uint8_t>(pick(0, 100));
    im.at(at + 3) = static_cast<uint8_t>(pick(0, 100));
  };
  for (int r = 0; r < 8; ++r) {
    const std::size_t rec = img::kKeys + 12 * static_cast<std::size_t>(r);
    if (r < 6) {
      im.at(rec) = static_cast<uint8_t>(pick(0, 11));
      im.at(rec + 1) = static_cast<uint8_t>(pick(0, 40));
      im.at(rec + 2) = static_cast<uint8_t>(pick(0, 1));
    } else {
      im.at(rec) = static_cast<uint8_t>(pick(0, 11));
      im.at(rec + 1) = static_cast<uint8_t>(pick(0, 11));
      im.at(rec + 2) = static_cast<uint8_t>(pick(0, 40));
    }
    im.at(rec + 3) = static_cast<uint8_t>(pick(0, 1));
    color(rec + 4);
    color(rec + 8);
  }
  for (int j = 0; j < 4; ++j) {
    const std::size_t rec = img::kResponds + 10 * static_cast<std::size_t>(j);
    im.at(rec) = static_cast<uint8_t>(pick(0, 40));
    im.at(rec + 1) = static_cast<uint8_t>(pick(0, 1));
    color(rec + 2);
    color(rec + 6);
  }
  for (std::size_t i = 0; i < 4; ++i) im.at(img::kKnobs + i) = static_cast<uint8_t>(pick(0, 1));
  for (std::size_t i = 0; i < 2; ++i) im.at(img::kPaddles + i) = static_cast<uint8_t>(pick(0, 11));
  for (int c = 0; c < 90; ++c) color(img::kRpmMap + 4 * static_cast<std::size_t>(c));
  // The steps and the CAN ID keep their random u16s: every one is allowed.
  im.at(img::kShiftLevel) = static_cast<uint8_t>(pick(0, 10));
  im.at(img::kCanRate) = static_cast<uint8_t>(pick(0, 4));
  im.at(img::kLedBrightness) = static_cast<uint8_t>(pick(50, 255));
  im.at(img::kButtonBrightness) = static_cast<uint8_t>(pick(50, 255));
  im.at(img::kKeilReset) = static_cast<uint8_t>(pick(0, 1));
  im.at(img::kMotecMode) = static_cast<uint8_t>(pick(0, 1));
  // Names of characters code page 1252 holds, up to 49 bytes.
  static const char* const kChars[] = {"a", "Z", "0", " ", "-", "?", "\"", "\\", "é", "ü", "ß", "€", "°"};
  for (int i = 0; i < 28; ++i) {
    std::string name;
    const int length = pick(0, 30);
    for (int c = 0; c < length; ++c) name += kChars[pick(0, std::size(kChars) - 1)];
    const auto field = ansi::EncodeNameField(name, kCodePage);
    std::memcpy(im.bytes() + img::NameOffset(i), field.data(), field.size());
  }
  return im;
}

}  // namespace profile_test
