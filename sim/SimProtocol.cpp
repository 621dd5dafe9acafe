// The hub's configuration slices: which reply bytes carry which bytes of its
// storage, for reads (group 17) and writes (group 18).
#include "sim/SimProtocol.h"

#include "device/WriteSlices.h"

#include <optional>
#include <vector>

namespace sim::protocol {

namespace {

// `count` bytes at data[data] travel to or from the configuration at `image`.
struct Span {
  std::size_t data;
  std::size_t image;
  std::size_t count;
};
using Spans = std::vector<Span>;

using namespace proto;

constexpr int kNames = 28;
// Six full pages of 13 four-byte entries and a last one of 12 make 90 entries, 360 bytes.
constexpr int kReadRpmPages = 7;   // 13 entries a page, the last 12

// Colours of the eight key records and the four respond records, by offset of
// the first record's colour.
Spans ColorSpans(std::size_t key_color, std::size_t respond_color) {
  Spans s;
  // Records are kKeySize apart in the image but their colours are packed in the reply: record 3
  // goes to data bytes 12..15.
  for (std::size_t r = 0; r < 8; ++r) s.push_back({4 * r, key_color + img::kKeySize * r, 4});
  // The respond colours follow the 32 bytes of the keys, so they end at data byte 47.
  for (std::size_t k = 0; k < 4; ++k) s.push_back({32 + 4 * k, respond_color + img::kRespondSize * k, 4});
  return s;
}

// Slices laid out the same way in both directions.
std::optional<Spans> SharedSlice(uint8_t sub) {
  switch (sub) {
    case kCar: return Spans{{0, img::kCar, 1}};
    case kCan: return Spans{{0, img::kCanRate, 1}};
    case kRpmInterval: return Spans{{0, img::kRpmSteps, 20}, {20, img::kShiftLevel, 1}};
    case kUserName: return Spans{{0, img::kUserName, img::kTextLength}};
    case kDistributor: return Spans{{0, img::kDistributorName, img::kTextLength}};
    case kFactory: return Spans{{0, img::kReserved13, 4}, {4, img::kFactoryDate, 4}, {8, img::kReserved0, 1}};
    case kKeilReset: return Spans{{0, img::kKeilReset, 1}};
    default: return std::nullopt;
  }
}

bool NameIndex(int32_t index) { return index >= 0 && index < kNames; }

std::optional<Spans> ReadSlice(const HidData_t& request) {
  // Shared slices are answered first and ignore value_b; the index matters only to names and RPM
  // pages below.
  if (auto shared = SharedSlice(request.sub)) return shared;
  const int32_t index = request.value_b;
  switch (request.sub) {
    case kLed: {
      // The colour starts 4 bytes into a key record and 2 into a respond record; kLedTrigger reads
      // the next four bytes of each.
      Spans s = ColorSpans(img::kKeys + 4, img::kResponds + 2);
      s.push_back({48, img::kLedBrightness, 1});
      s.push_back({49, img::kButtonBrightness, 1});
      return s;
    }
    case kLedTrigger: return ColorSpans(img::kKeys + 8, img::kResponds + 6);
    case kFunction: {
      Spans s;
      for (std::size_t r = 0; r < 8; ++r) s.push_back({4 * r, img::kKeys + img::kKeySize * r, 4});
      s.push_back({32, img::kPaddles, 2});
      s.push_back({34, img::kKnobs, 4});
      // Two bytes per respond record, after keys (0..31), paddles (32..33) and knobs (34..37):
      // record 3 lands on 44..45.
      for (std::size_t k = 0; k < 4; ++k) s.push_back({38 + 2 * k, img::kResponds + img::kRespondSize * k, 2});
      return s;
    }
    case kName:
      // The index comes from the request and is signed, so it is checked before an offset is
      // computed from it.
      if (!NameIndex(index)) return std::nullopt;
      return Spans{{0, img::NameOffset(index), img::kTextLength}};
    case kRpm:
      if (index < 0 || index >= kReadRpmPages) return std::nullopt;
      // The last page starts at byte 312 and stops at 360; a full 52 bytes would run 4 past the
      // map.
      if (index == kReadRpmPages - 1) return Spans{{0, img::kRpmMap + 52 * 6, 48}};
      return Spans{{0, img::kRpmMap + 52 * static_cast<std::size_t>(index), 52}};
    case kMotec:
      return Spans{{0, img::kMotecCanId, 2}, {2, img::kMotecMode, 1}, {3, img::kMotecReserved, 1}};
    default: return std::nullopt;
  }
}

}  // namespace

bool ReadReply(const SKelvane_Flash& image, const HidData_t& request, HidData_t& reply) {
  const auto spans = ReadSlice(request);
  // On refusal the caller's reply keeps its old contents.
  if (!spans) return false;
  // Resets bytes no span covers. The request must be another object, since its sub and value_b are
  // read after this.
  reply = HidData_t{};
  reply.command = kReadGroup;
  reply.sub = request.sub;
  reply.value_b = request.value_b;
  // Nothing checks bounds here, so each span must fit both the report's data and the image.
  for (const Span& s : *spans) std::memcpy(reply.data + s.data, image.bytes() + s.image, s.count);
  return true;
}

// Without proto:: the call would name this function itself.
void ApplyWrite(SKelvane_Flash& image, const HidData_t& request) { proto::ApplyWrite(image, request); }

HidData_t StatusReport(int page, const std::array<uint8_t, 59>& live) {
  HidData_t report;
  report.value_a = kStatusMark;
  report.value_b = page;
  // A page other than 0 is treated as page 1, whose entries start again at data[0]: live entry 56
  // is at data[4].
  if (page == 0)
    std::memcpy(report.data, live.data(), 52);
  else
    std::memcpy(report.data, live.data() + 52, 7);
  return report;
}

}  // namespace sim::protocol
