// The device link fed arbitrary reports from the hub. The input is split
// into a short list of commands (front) and the reports the port hands out
// (the rest, 64 bytes each). Checks that every read command writes only its
// own slice of the image, that the never-carried bytes stay untouched and
// that the live entries without a source stay 0.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "device/CKelvane.h"

namespace {

// A hub that replays the fuzzer's bytes as input reports and takes every
// write. When the bytes are used up a read fails at once (-1), so a command
// waiting for its reply ends without sitting out the link's timeout.
class ReplayPort : public hid::HidPort {
 public:
  explicit ReplayPort(std::vector<uint8_t> reports) : reports_(std::move(reports)) {}

  std::vector<hid::HidDeviceEntry> Enumerate(uint16_t, uint16_t) override {
    return {{"replay", kKelvaneVid, kKelvanePid, static_cast<uint16_t>(kExpectedRevision), {}}};
  }
  Handle OpenPath(const std::string&) override { return this; }
  int Write(Handle, const uint8_t*, std::size_t length) override { return static_cast<int>(length); }
  int ReadTimeout(Handle, uint8_t* data, std::size_t length, int) override {
    if (pos_ >= reports_.size()) return -1;
    const std::size_t n = std::min({length, wire::kReportBytes, reports_.size() - pos_});
    std::copy_n(reports_.data() + pos_, n, data);
    pos_ += n;
    return static_cast<int>(n);  // the last one may be short
  }
  void Close(Handle) override {}

 private:
  std::vector<uint8_t> reports_;
  std::size_t pos_ = 0;
};

using Owned = std::array<bool, img::kSize>;

void Own(Owned& o, std::size_t offset, std::size_t count) {
  for (std::size_t i = offset; i < offset + count; ++i) o[i] = true;
}

[[noreturn]] void Fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "device link fuzz: %s (offset %zu)\n", what, at);
  std::abort();
}

// The bytes of the image the command `op` (with index) may write.
Owned Slice(int op, int index) {
  Owned o{};
  switch (op) {
    case 1:  // GetLED: colours of both requests and the two brightnesses
      for (int k = 0; k < 8; ++k) Own(o, img::LedLightingOffset(k), 8);
      for (int k = 18; k < 22; ++k) Own(o, img::LedLightingOffset(k), 8);
      Own(o, img::kLedBrightness, 2);
      break;
    case 2:  // GetFunction
      for (int k = 0; k < 8; ++k) Own(o, img::kKeys + img::kKeySize * k, 4);
      for (int k = 0; k < 4; ++k) Own(o, img::kResponds + img::kRespondSize * k, 2);
      Own(o, img::kKnobs, 4);
      Own(o, img::kPaddles, 2);
      break;
    case 3: Own(o, img::kCar, 1); break;
    case 4:
      if (index >= 0 && index <= 27) Own(o, img::NameOffset(index), img::kTextLength);
      break;
    case 5: Own(o, img::kCanRate, 1); break;
    case 6:
      if (index >= 0 && index <= 6) Own(o, img::kRpmMap + 52 * static_cast<std::size_t>(index), index < 6 ? 52 : 48);
      break;
    case 7: Own(o, img::kRpmSteps, 20); Own(o, img::kShiftLevel, 1); break;
    case 8: Own(o, img::kUserName, img::kTextLength); break;
    case 9: Own(o, img::kDistributorName, img::kTextLength); break;
    case 10: Own(o, img::kReserved0, 1); Own(o, img::kFactoryDate, 8); break;
    case 11: Own(o, img::kMotecMode, 4); break;  // mode, reserved, CAN id
    case 12: Own(o, img::kKeilReset, 1); break;
    case 13: {  // the full read: everything any command owns
      static const Owned all = [] {
        Owned a{};
        for (int c = 1; c <= 12; ++c)
          for (int i = 0; i < 28; ++i) {
            const Owned part = Slice(c, i);
            for (std::size_t b = 0; b < img::kSize; ++b) a[b] = a[b] || part[b];
          }
        return a;
      }();
      o = all;
      break;
    }
    default: break;  // ReadInput: no image byte
  }
  return o;
}

bool Run(CKelvane& link, int op, int index) {
  switch (op) {
    case 1: return link.GetLED();
    case 2: return link.GetFunction();
    case 3: return link.GetCar();
    case 4: return link.GetName(index);
    case 5: return link.GetCan();
    case 6: return link.GetRpm(index);
    case 7: return link.GetRpmInterval();
    case 8: return link.GetUserNameRecord();
    case 9: return link.GetDistributor();
    case 10: return link.GetFactory();
    case 11: return link.GetMotec();
    case 12: return link.GetKeilReset();
    case 13: {
      // FullRead's commands in its order, without its pauses.
      bool all = link.GetCan();
      all = link.GetCar() && all;
      all = link.GetLED() && all;
      all = link.GetFunction() && all;
      for (int i = 0; i < 28; ++i) all = link.GetName(i) && all;
      all = link.GetRpmInterval() && all;
      for (int p = 0; p < 7; ++p) all = link.GetRpm(p) && all;
      all = link.GetUserNameRecord() && all;
      all = link.GetDistributor() && all;
      all = link.GetFactory() && all;
      all = link.GetMotec() && all;
      return link.GetKeilReset() && all;
    }
    default: link.ReadInput(); return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider fdp(data, size);
  // Up to 8 commands, each an opcode and an index (out-of-range indices too).
  const int count = fdp.ConsumeIntegralInRange<int>(1, 8);
  std::vector<std::pair<int, int>> ops;
  for (int i = 0; i < count; ++i) {
    const int op = fdp.ConsumeIntegralInRange<int>(0, 13);
    const int index = fdp.ConsumeIntegralInRange<int>(-2, 30);
    ops.emplace_back(op, index);
  }
  auto port = std::make_shared<ReplayPort>(fdp.ConsumeRemainingBytes<uint8_t>());
  SetHidPort(port);

  auto image = std::make_unique<SKelvane_Flash>();
  // A pattern the hub's bytes are unlikely to repeat everywhere.
  for (std::size_t i = 0; i < img::kSize; ++i) image->at(i) = static_cast<uint8_t>(0xA5 ^ (i * 7));
  auto link = std::make_unique<CKelvane>(image.get());
  link->ReadInput();  // connects through the replay port
  if (link->connected.load() != 1) Fail("replay port not connected", 0);

  std::array<uint8_t, img::kSize> before{};
  for (auto [op, index] : ops) {
    std::copy_n(image->bytes(), img::kSize, before.begin());
    const bool ok = Run(*link, op, index);
    const Owned owned = Slice(op, index);
    for (std::size_t b = 0; b < img::kSize; ++b)
      if (!owned[b] && image->at(b) != before[b]) Fail("byte outside the command's slice changed", b);
    // A command that failed leaves the image alone (the LED read and the full
    // read may fail after a part of them succeeded).
    if (!ok && op != 1 && op != 13)
      for (std::size_t b = 0; b < img::kSize; ++b)
        if (image->at(b) != before[b]) Fail("failed command changed the image", b);
    for (int e = 59; e < kLiveEntries; ++e)
      if (link->live_input[e].load() != 0) Fail("live entry without a source changed", static_cast<std::size_t>(e));
  }
  for (std::size_t b = 1; b <= 8; ++b)
    if (image->at(b) != static_cast<uint8_t>(0xA5 ^ (b * 7))) Fail("reserved byte written", b);
  for (std::size_t b = 2049; b <= 2050; ++b)
    if (image->at(b) != static_cast<uint8_t>(0xA5 ^ (b * 7))) Fail("reserved byte written", b);

  link.reset();
  SetHidPort(nullptr);
  return 0;
}
