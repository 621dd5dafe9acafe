// The configuration commands: group 17 reads slices of the hub's storage
// into the image, group 18 writes them back.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>

#include "CKelvane.h"
#include "Protocol.h"

using namespace proto;

namespace {

constexpr int kNotIndexed = -1;

void Copy(uint8_t* image, std::size_t offset, const HidData_t& reply, std::size_t from, std::size_t count) {
  std::memcpy(image + offset, reply.data + from, count);
}

// Where `length` bytes of a report, from `report` on, go in the image.
struct Field {
  std::size_t report = 0, image = 0, length = 0;
};
using LedFields = std::array<Field, img::kLedOrder.size()>;

// The LED report and the trigger report: the colour of each LED of the LED
// order, four bytes apiece.
constexpr LedFields ColorFields(std::size_t (*offset)(int)) {
  LedFields f{};
  for (std::size_t k = 0; k < f.size(); ++k) f[k] = {4 * k, offset(img::kLedOrder[k]), 4};
  return f;
}
constexpr LedFields kLightingFields = ColorFields(img::LedLightingOffset);
constexpr LedFields kTriggerFields = ColorFields(img::LedTriggerOffset);

// The function report: the function bytes of each record of the LED order,
// the key records' before the paddles (2 bytes) and knobs (4), the
// trigger-reaction records' after them.
constexpr std::size_t kPaddlesAt = 32, kKnobsAt = 34, kRespondFunctionsAt = 38;
constexpr LedFields FunctionFields() {
  LedFields f{};
  std::size_t key = 0, respond = kRespondFunctionsAt;
  for (std::size_t k = 0; k < f.size(); ++k) {
    const int led = img::kLedOrder[k];
    std::size_t& at = img::IsKeyLed(led) ? key : respond;
    f[k] = {at, img::LedRecordOffset(led), img::LedFunctionBytes(led)};
    at += f[k].length;
  }
  return f;
}
constexpr LedFields kFunctionFields = FunctionFields();
static_assert(kFunctionFields[7].report + kFunctionFields[7].length == kPaddlesAt);

void Copy(uint8_t* image, const HidData_t& reply, const LedFields& fields) {
  for (const Field& f : fields) Copy(image, f.image, reply, f.report, f.length);
}

// The data bytes a reply must carry for its fields.
constexpr std::size_t EndOf(const LedFields& fields) {
  std::size_t end = 0;
  for (const Field& f : fields) end = std::max(end, f.report + f.length);
  return end;
}
constexpr std::size_t kLedReplyBytes = std::max<std::size_t>(EndOf(kLightingFields), 50);  // brightness at 48, 49
constexpr std::size_t kTriggerReplyBytes = EndOf(kTriggerFields);
constexpr std::size_t kFunctionReplyBytes = std::max(EndOf(kFunctionFields), kKnobsAt + 4);

}  // namespace

bool CKelvane::ReadCommand(uint8_t sub, int index, std::size_t data_bytes,
                           const std::function<void(const HidData_t&)>& copy, int attempts) {
  GiveWay(frame_waiters_);  // a write that waited for the last command goes first
  std::lock_guard frame(frame_mutex_);
  return ReadCommandLocked(sub, index, data_bytes, copy, attempts);
}

bool CKelvane::ReadCommandLocked(uint8_t sub, int index, std::size_t data_bytes,
                                 const std::function<void(const HidData_t&)>& copy, int attempts) {
  out.command = kReadGroup;
  out.sub = sub;
  if (index != kNotIndexed) out.value_b = index;
  // A request whose reply does not come is sent once more: under a fast
  // status stream one reply can still be lost to a full queue.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (!WriteLocked(true, 0)) return false;
    const ReadResult r = AwaitReply(sub, index, data_bytes);
    // An indexed command ends with its reply (or with giving up on it): the
    // hub's pause runs from there, not from the request's send.
    if (index != kNotIndexed) quiet_until_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIndexedGapMs);
    switch (r) {
      case ReadResult::kReport:
        copy(in);
        acknowledged.store(1);
        return true;
      case ReadResult::kTimeout:
        continue;
      case ReadResult::kFailed:
      case ReadResult::kAborted:
        return false;
    }
  }
  return false;
}

ReadResult CKelvane::AwaitReply(uint8_t sub, int index, std::size_t data_bytes) {
  // The reply is matched by command, sub-command and index, and must be long
  // enough to carry the command's fields. Anything else (mostly the hub's
  // status reports) is dropped; the wait is bounded both in reports and in
  // time, so a silent hub cannot hang the link.
  const std::size_t least = offsetof(HidData_t, data) + data_bytes;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandTimeoutMs);
  for (int mismatches = 0; mismatches < kCommandMaxMismatches; ++mismatches) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return ReadResult::kTimeout;
    const ReadResult r = ReadFor(static_cast<int>(left));
    if (r != ReadResult::kReport) return r;
    if (in.command == kReadGroup && in.sub == sub && (index == kNotIndexed || in.value_b == index) &&
        transferred.load() >= least)
      return ReadResult::kReport;
  }
  return ReadResult::kTimeout;
}

CKelvane::Stream CKelvane::CheckStream() {
  const auto now = std::chrono::steady_clock::now();
  if (Silence() < std::chrono::milliseconds(kSilenceMs)) {
    stream_stopped.store(false);
    return Stream::kLive;
  }
  if (stream_stopped.load() && now - last_asked_ < std::chrono::milliseconds(kSilenceMs)) return Stream::kStopped;
  last_asked_ = now;
  // The car byte is the shortest reply; it is not stored, so the pages'
  // image is left alone. Asked once: with no stream no queue is full.
  if (ReadCommand(kCar, kNotIndexed, 1, [](const HidData_t&) {}, 1)) {
    // A status report may have come with the reply.
    stream_stopped.store(Silence() >= std::chrono::milliseconds(kSilenceMs));
    return stream_stopped.load() ? Stream::kStopped : Stream::kLive;
  }
  stream_stopped.store(false);
  return Stream::kSilent;
}

bool CKelvane::GetLED() {
  uint8_t* img = image_->bytes();
  // Both requests go out on one frame, with no other command in between.
  GiveWay(frame_waiters_);
  std::lock_guard frame(frame_mutex_);
  const bool first = ReadCommandLocked(kLed, kNotIndexed, kLedReplyBytes, [img](const HidData_t& r) {
    Copy(img, r, kLightingFields);
    img[img::kLedBrightness] = r.data[48];
    img[img::kButtonBrightness] = r.data[49];
  });
  if (!first) return false;
  return ReadCommandLocked(kLedTrigger, kNotIndexed, kTriggerReplyBytes,
                           [img](const HidData_t& r) { Copy(img, r, kTriggerFields); });
}

bool CKelvane::GetFunction() {
  uint8_t* img = image_->bytes();
  return ReadCommand(kFunction, kNotIndexed, kFunctionReplyBytes, [img](const HidData_t& r) {
    Copy(img, r, kFunctionFields);
    Copy(img, img::kPaddles, r, kPaddlesAt, 2);
    Copy(img, img::kKnobs, r, kKnobsAt, 4);
  });
}

bool CKelvane::GetCar() {
  uint8_t* img = image_->bytes();
  return ReadCommand(kCar, kNotIndexed, 1, [img](const HidData_t& r) { img[img::kCar] = r.data[0]; });
}

bool CKelvane::GetName(int index) {
  if (index < 0 || index > 27) return false;
  uint8_t* img = image_->bytes();
  return ReadCommand(kName, index, img::kTextLength, [img, index](const HidData_t& r) {
    Copy(img, img::NameOffset(index), r, 0, img::kTextLength);
  });
}

bool CKelvane::GetCan() {
  uint8_t* img = image_->bytes();
  return ReadCommand(kCan, kNotIndexed, 1, [img](const HidData_t& r) { img[img::kCanRate] = r.data[0]; });
}

bool CKelvane::GetRpm(int index) {
  if (index < 0 || index > 6) return false;
  uint8_t* img = image_->bytes();
  // Read pages hold 13 cells (52 bytes); the last one the remaining 12.
  return ReadCommand(kRpm, index, index < 6 ? 52 : 48, [img, index](const HidData_t& r) {
    Copy(img, img::kRpmMap + 52 * static_cast<std::size_t>(index), r, 0, index < 6 ? 52 : 48);
  });
}

bool CKelvane::GetRpmInterval() {
  uint8_t* img = image_->bytes();
  return ReadCommand(kRpmInterval, kNotIndexed, 21, [img](const HidData_t& r) {
    Copy(img, img::kRpmSteps, r, 0, 20);
    img[img::kShiftLevel] = r.data[20];
  });
}

bool CKelvane::GetUserNameRecord() {
  uint8_t* img = image_->bytes();
  return ReadCommand(kUserName, kNotIndexed, img::kTextLength,
                     [img](const HidData_t& r) { Copy(img, img::kUserName, r, 0, img::kTextLength); });
}

bool CKelvane::GetDistributor() {
  uint8_t* img = image_->bytes();
  return ReadCommand(kDistributor, kNotIndexed, img::kTextLength, [img](const HidData_t& r) {
    Copy(img, img::kDistributorName, r, 0, img::kTextLength);
  });
}

bool CKelvane::GetFactory() {
  uint8_t* img = image_->bytes();
  return ReadCommand(kFactory, kNotIndexed, 9, [img](const HidData_t& r) {
    Copy(img, img::kReserved13, r, 0, 4);
    Copy(img, img::kFactoryDate, r, 4, 4);
    img[img::kReserved0] = r.data[8];
  });
}

bool CKelvane::GetMotec() {
  uint8_t* img = image_->bytes();
  return ReadCommand(kMotec, kNotIndexed, 4, [img](const HidData_t& r) {
    Copy(img, img::kMotecCanId, r, 0, 2);
    img[img::kMotecMode] = r.data[2];
    img[img::kMotecReserved] = r.data[3];
  });
}

bool CKelvane::GetKeilReset() {
  uint8_t* img = image_->bytes();
  return ReadCommand(kKeilReset, kNotIndexed, 1,
                     [img](const HidData_t& r) { img[img::kKeilReset] = r.data[0]; });
}

// Write commands set only the fields they name; the rest of `out` is sent
// as the previous command left it. Each takes its copy of the image bytes
// when it is called (the image first, then the command), and the writer
// thread lays them into the frame when its turn comes.

bool CKelvane::SetLED(uint8_t index) {
  if (index > 7 && (index < 18 || index > 21)) return false;  // no such LED
  const auto colors = Slice<8>(img::LedLightingOffset(index));
  return Post([index, colors](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kLed;
    f.param = index;
    std::memcpy(f.data, colors.data(), colors.size());
  });
}

bool CKelvane::SetFunction(uint8_t function, uint8_t index, uint8_t combobox_id) {
  return Post([=](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kFunction;
    f.param = index;
    f.data[0] = combobox_id;
    f.data[1] = function;
  });
}

bool CKelvane::SetBrightness(int8_t mode) {
  const uint8_t* img = image_->bytes();
  const uint8_t level = mode == 1 ? img[img::kLedBrightness] : img[img::kButtonBrightness];
  return Post([mode, level](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kBrightness;
    f.param = static_cast<uint16_t>(static_cast<int16_t>(mode));
    f.data[0] = level;
  });
}

bool CKelvane::SetCar(uint8_t index) {
  return Post([=](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kCar;
    f.data[0] = index;
  });
}

bool CKelvane::SetName(uint8_t index) {
  if (index > 27) return false;
  const auto name = Slice<img::kTextLength>(img::NameOffset(index));
  return Post(
      [index, name](HidData_t& f) {
        f.command = kWriteGroup;
        f.sub = kName;
        f.value_b = index;
        std::memcpy(f.data, name.data(), name.size());
      },
      kIndexedGapMs);
}

bool CKelvane::SetCAN(uint8_t index) {
  return Post([=](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kCan;
    f.data[0] = index;
  });
}

bool CKelvane::SetRpm(uint8_t index) {
  if (index >= img::kRpmWritePages) return false;
  const std::size_t length = img::RpmWritePageLength(index);
  auto cells = Slice<img::kRpmWritePageSize>(img::RpmWritePageOffset(index), length);
  return Post(
      [index, cells, length](HidData_t& f) {
        f.command = kWriteGroup;
        f.sub = kRpm;
        f.value_b = index;
        std::memcpy(f.data, cells.data(), length);
      },
      kIndexedGapMs);
}

bool CKelvane::SetRpmInterval() {
  const auto steps = Slice<20>(img::kRpmSteps);
  const uint8_t level = image_->bytes()[img::kShiftLevel];
  return Post([steps, level](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kRpmInterval;
    std::memcpy(f.data, steps.data(), steps.size());
    f.data[20] = level;
  });
}

bool CKelvane::SetUserName() {
  const auto text = Slice<img::kTextLength>(img::kUserName);
  return Post([text](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kUserName;
    std::memcpy(f.data, text.data(), text.size());
  });
}

bool CKelvane::SetDistributor() {
  const auto text = Slice<img::kTextLength>(img::kDistributorName);
  return Post([text](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kDistributor;
    std::memcpy(f.data, text.data(), text.size());
  });
}

bool CKelvane::SetFactory() {
  const auto reserved = Slice<4>(img::kReserved13);
  const auto date = Slice<4>(img::kFactoryDate);
  const uint8_t first = image_->bytes()[img::kReserved0];
  return Post([reserved, date, first](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kFactory;
    std::memcpy(f.data, reserved.data(), 4);
    std::memcpy(f.data + 4, date.data(), 4);
    f.data[8] = first;
  });
}

bool CKelvane::SetMotec() {
  const auto id = Slice<2>(img::kMotecCanId);
  const uint8_t mode = image_->bytes()[img::kMotecMode];
  return Post([id, mode](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kMotec;
    std::memcpy(f.data, id.data(), 2);
    f.data[2] = mode;
  });
}

bool CKelvane::SetKeilReset() {
  const uint8_t reset = image_->bytes()[img::kKeilReset];
  return Post([reset](HidData_t& f) {
    f.command = kWriteGroup;
    f.sub = kKeilReset;
    f.data[0] = reset;
  });
}
