/*
 * Applies a write-configuration frame to a configuration image. ApplyWrite takes frames of the
 * write group alone, WriteSlice translates the sub-command and its param or index into spans of
 * data bytes and image offsets, and the spans are then copied. Indexes are checked before an
 * offset is built from them, so a refused frame leaves the image untouched.
 */
#include "device/WriteSlices.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "device/Protocol.h"

namespace proto {

namespace {

// `count` bytes at data[data] go to the configuration at `image`.
struct Span {
  std::size_t data;
  std::size_t image;
  std::size_t count;
};
using Spans = std::vector<Span>;

constexpr int kNames = 28;
constexpr int kWriteRpmPages = 8;           // 12 entries a page, the last 6
constexpr std::size_t kLedColorBytes = 8;  // lighting then trigger colour

// Which byte a SetFunction field code writes, per kind of input.
struct FunctionKind {
  int first_input;
  int last_input;
  std::size_t base;    // the first input's record
  std::size_t stride;  // between records
  std::array<int, 4> byte;  // record byte of field code 0..3; -1: no such code
};
// The input ranges must not overlap, as the first match decides. A number in a gap, such as
// 25..30, belongs to no kind and is refused.
constexpr FunctionKind kFunctionKinds[] = {
    {13, 18, img::kKeys, img::kKeySize, {0, 1, 3, 2}},  // buttons: effect is code 2, hold code 3
    {19, 20, img::kToggles, img::kKeySize, {0, 1, 2, 3}},
    {21, 22, img::kPaddles, 0, {0, 1, -1, -1}},  // either paddle: the code picks the byte
    {23, 24, img::kKnobs, 2, {0, 1, -1, -1}},
    {31, 34, img::kResponds, img::kRespondSize, {0, 1, -1, -1}},
};

std::optional<std::size_t> FunctionOffset(int input, int code) {
  if (code < 0 || code > 3) return std::nullopt;
  for (const auto& kind : kFunctionKinds) {
    if (input < kind.first_input || input > kind.last_input) continue;
    if (kind.byte[code] < 0) return std::nullopt;
    // Input 14 with code 2 gives 120 + 12 * 1 + 3 = 135, in the second button's record; input 22
    // with code 1 gives 260 + 0 + 1 = 261.
    return kind.base + kind.stride * static_cast<std::size_t>(input - kind.first_input) +
           static_cast<std::size_t>(kind.byte[code]);
  }
  return std::nullopt;
}

// 8..17 have to be refused: LedLightingOffset would put 17 at 208, on the colours of the last
// toggle.
bool LedNumber(int n) { return (n >= 0 && n <= 7) || (n >= 18 && n <= 21); }

std::optional<Spans> WriteSlice(const HidData_t& request) {
  const int32_t index = request.value_b;
  switch (request.sub) {
    case kCar: return Spans{{0, img::kCar, 1}};
    case kCan: return Spans{{0, img::kCanRate, 1}};
    case kRpmInterval: return Spans{{0, img::kRpmSteps, 20}, {20, img::kShiftLevel, 1}};
    case kUserName: return Spans{{0, img::kUserName, img::kTextLength}};
    case kDistributor: return Spans{{0, img::kDistributorName, img::kTextLength}};
    // Data bytes 0..3 land at 13..16, bytes 4..7 on the date at 9..12 and byte 8 at 0; image bytes
    // 1..8 are not written.
    case kFactory: return Spans{{0, img::kReserved13, 4}, {4, img::kFactoryDate, 4}, {8, img::kReserved0, 1}};
    case kKeilReset: return Spans{{0, img::kKeilReset, 1}};
    case kLed:
      if (!LedNumber(request.param)) return std::nullopt;
      return Spans{{0, img::LedLightingOffset(request.param), kLedColorBytes}};
    case kFunction: {
      const auto offset = FunctionOffset(request.param, request.data[0]);
      if (!offset) return std::nullopt;
      // data[0] held the field code, so the value is data[1].
      return Spans{{1, *offset, 1}};
    }
    case kBrightness:
      if (request.param == 1) return Spans{{0, img::kLedBrightness, 1}};
      if (request.param == 0) return Spans{{0, img::kButtonBrightness, 1}};
      return std::nullopt;
    case kName:
      if (index < 0 || index >= kNames) return std::nullopt;
      return Spans{{0, img::NameOffset(index), img::kTextLength}};
    case kRpm:
      if (index < 0 || index >= kWriteRpmPages) return std::nullopt;
      // Page 7 starts at 262 + 336 = 598 and ends at 622, where the row steps begin; a full 48
      // bytes would run over them and into the names.
      if (index == kWriteRpmPages - 1) return Spans{{0, img::kRpmMap + 48 * 7, 24}};
      return Spans{{0, img::kRpmMap + 48 * static_cast<std::size_t>(index), 48}};
    // The frame has the id first, the image the mode: 2045 for the mode, 2047 for the id, and 2046
    // between them is left alone.
    case kMotec: return Spans{{0, img::kMotecCanId, 2}, {2, img::kMotecMode, 1}};
    default: return std::nullopt;
  }
}

}  // namespace

bool ApplyWrite(SKelvane_Flash& image, const HidData_t& frame) {
  if (frame.command != kWriteGroup) return false;
  const auto spans = WriteSlice(frame);
  if (!spans) return false;
  for (const Span& s : *spans) std::memcpy(image.bytes() + s.image, frame.data + s.data, s.count);
  return true;
}

}  // namespace proto
