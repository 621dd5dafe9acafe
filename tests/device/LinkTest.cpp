// The device link against a scripted port: frames, reply matching, flags.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ScriptedPort.h"
#include "device/CKelvane.h"

using namespace std::chrono;

namespace {

// Checks the link against a port that records each report written to it and plays back the reports
// queued on it. The write tests prepare the image, call a setter and look at the last recorded
// frame. The read tests install an on_write callback that queues the reply once the request is
// written, then look at the image. The others cover failed transfers, discovery, status pages, the
// limits on draining and the poll loop. The installed port is global, so a test that needs one
// installs it first and removes it at the end.
HidData_t Frame(const std::vector<uint8_t>& wire) {
  HidData_t f;
  // Byte 0 of a recorded report is the report id, so the frame's 64 bytes start at byte 1.
  std::memcpy(f.bytes(), wire.data() + 1, 64);
  return f;
}

// Builds the answer to a read request. The data bytes count up from fill, so a value in the image
// tells which data byte it came from: with fill 12, data 3 holds 15. For indexed commands value_b
// carries the index.
HidData_t Reply(uint8_t sub, int32_t value_b = 0, uint8_t fill = 0) {
  HidData_t r;
  r.command = 17;
  r.sub = sub;
  r.value_b = value_b;
  for (int i = 0; i < 52; ++i) r.data[i] = static_cast<uint8_t>(fill + i);
  return r;
}

// Each test starts with a link that is connected but has written nothing yet, so counts of
// recorded writes begin at zero.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = std::make_shared<ScriptedPort>();
    SetHidPort(port);
    link = std::make_unique<CKelvane>(&image);
    link->ReadInput();  // connects
    ASSERT_EQ(link->connected.load(), 1);
  }
  void TearDown() override {
    link.reset();
    SetHidPort(nullptr);
  }
  // Answers every read request with its reply, optionally after `noise` status reports.
  void AutoReply(int noise = 0) {
    port->on_write = [this, noise](const HidData_t& f) {
      if (f.command != 17) return;
      // The status reports are queued ahead of the reply, so the link has to read past them to
      // reach it.
      port->QueueStatus(0, 0xEE, noise);
      // The fill depends on the command, so a reply stored for the wrong one shows up: sub 4
      // starts at 12, sub 5 at 15.
      port->Queue(Reply(f.sub, f.value_b, static_cast<uint8_t>(f.sub * 3)));
    };
  }
  // Flushes first, because a setter can return before its frame has reached the port. At least one
  // frame must have been written, as back() needs an element.
  HidData_t LastFrame() {
    link->FlushWrites();
    return Frame(port->Writes().back());
  }

  SKelvane_Flash image;
  std::shared_ptr<ScriptedPort> port;
  std::unique_ptr<CKelvane> link;
};

TEST(Image, StartValuesAreZeroButBrightness) {
  SKelvane_Flash f;
  for (std::size_t i = 0; i < img::kSize; ++i) {
    // These two bytes are the LED and the button brightness.
    if (i == 118 || i == 119)
      EXPECT_EQ(f.at(i), 255) << i;
    else
      EXPECT_EQ(f.at(i), 0) << i;
  }
}

TEST(Image, OddOffsetU16IsLittleEndian) {
  SKelvane_Flash f;
  // 1280 is 0x0500, so the low byte 0x00 goes to offset 2047 and the high byte 0x05 to 2048. The
  // offset is odd, so the value can't be assumed to be aligned for a 16-bit access.
  f.set_u16(img::kMotecCanId, 1280);
  EXPECT_EQ(f.at(2047), 0x00);
  EXPECT_EQ(f.at(2048), 0x05);
  EXPECT_EQ(f.u16(img::kMotecCanId), 1280);
}

TEST(Wire, ReportIdFirstAndByte64NeverTravels) {
  HidData_t f;
  f.command = 18;
  // The data starts 12 bytes into the frame and the report id adds one more on the wire, so data
  // 51 lands in out[64], the last byte sent. Data 52 would need a 66th byte.
  f.data[51] = 0xAB;
  f.data[52] = 0xCD;
  uint8_t out[wire::kOutBytes];
  wire::ToWire(f, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 18);
  EXPECT_EQ(out[64], 0xAB);

  uint8_t in[wire::kReportBytes];
  std::memset(in, 0x11, sizeof in);
  HidData_t g;
  wire::FromWire(in, g);
  EXPECT_EQ(g.command, 0x11);
  EXPECT_EQ(g.data[51], 0x11);
  EXPECT_EQ(g.data[52], 0);  // stays as constructed
}

TEST_F(LinkTest, EveryReportIs65BytesWithIdZeroAndKeepsLeftovers) {
  link->SetName(3);  // fills value_b and data 0..49
  // The image holds 9 while the frame must carry 2: SetCAN sends its argument, not the image's
  // rate.
  image.at(img::kCanRate) = 9;
  link->SetCAN(2);   // sets only command, sub, data 0
  const auto writes = port->Writes();
  for (const auto& w : writes) {
    ASSERT_EQ(w.size(), 65u);
    EXPECT_EQ(w[0], 0);
  }
  const HidData_t f = LastFrame();
  EXPECT_EQ(f.sub, 6);
  EXPECT_EQ(f.data[0], 2);
  EXPECT_EQ(int32_t{f.value_b}, 3);  // left by SetName
}

struct WriteCase {
  const char* name;
  // Null for commands that send only their arguments and take nothing from the image.
  std::function<void(SKelvane_Flash&)> prepare;
  std::function<bool(CKelvane&)> send;
  uint8_t sub;
  int param;    // -1: not checked
  int value_b;  // -1: not checked
  std::vector<std::pair<int, uint8_t>> data;  // (data byte, value)
};

class WriteFrames : public LinkTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteFrames, CarryTheirSlice) {
  const WriteCase& c = GetParam();
  if (c.prepare) c.prepare(image);
  ASSERT_TRUE(c.send(*link));
  const HidData_t f = LastFrame();
  EXPECT_EQ(f.command, 18);
  EXPECT_EQ(f.sub, c.sub);
  // A field the command doesn't set keeps what the frame held before, so the case leaves it
  // unchecked.
  if (c.param >= 0) {
    EXPECT_EQ(int{f.param}, c.param);
  }
  if (c.value_b >= 0) {
    EXPECT_EQ(int32_t{f.value_b}, c.value_b);
  }
  for (auto [i, v] : c.data) EXPECT_EQ(f.data[i], v) << "data " << i;
}

// Values start at 1, so a byte that was not copied, still 0, differs from the first 255 filled
// ones. Longer ranges wrap: the 256th byte is 0 again.
void FillRange(SKelvane_Flash& f, std::size_t from, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) f.at(from + i) = static_cast<uint8_t>(i + 1);
}

// The offsets show how the image is cut up for writing. Name 27 starts at 644 + 50 * 27 = 1994.
// RPM pages are 48 bytes apart, so page 7 starts at 262 + 48 * 7 = 598 and has only the 24 bytes
// left before the interval data at 622. SetFactory swaps two groups of four: image bytes 13 to 16
// go out as data 0 to 3, bytes 9 to 12 as data 4 to 7, and byte 0 follows as data 8.
INSTANTIATE_TEST_SUITE_P(
    Commands, WriteFrames,
    ::testing::Values(
        WriteCase{"SetLED19", [](auto& f) { FillRange(f, 228, 8); },
                  [](CKelvane& k) { return k.SetLED(19); }, 1, 19, -1,
                  {{0, 1}, {3, 4}, {4, 5}, {7, 8}}},
        WriteCase{"SetLED2", [](auto& f) { FillRange(f, 148, 8); },
                  [](CKelvane& k) { return k.SetLED(2); }, 1, 2, -1, {{0, 1}, {7, 8}}},
        WriteCase{"SetFunction", nullptr, [](CKelvane& k) { return k.SetFunction(5, 14, 1); }, 2, 14,
                  -1, {{0, 1}, {1, 5}}},
        WriteCase{"SetBrightnessLed", [](auto& f) { f.at(118) = 200; },
                  [](CKelvane& k) { return k.SetBrightness(1); }, 3, 1, -1, {{0, 200}}},
        WriteCase{"SetBrightnessButton", [](auto& f) { f.at(119) = 77; },
                  [](CKelvane& k) { return k.SetBrightness(0); }, 3, 0, -1, {{0, 77}}},
        WriteCase{"SetCar", nullptr, [](CKelvane& k) { return k.SetCar(9); }, 4, -1, -1, {{0, 9}}},
        WriteCase{"SetName27", [](auto& f) { FillRange(f, 644 + 50 * 27, 50); },
                  [](CKelvane& k) { return k.SetName(27); }, 5, -1, 27, {{0, 1}, {49, 50}}},
        WriteCase{"SetCAN", nullptr, [](CKelvane& k) { return k.SetCAN(4); }, 6, -1, -1, {{0, 4}}},
        WriteCase{"SetRpm0", [](auto& f) { FillRange(f, 262, 48); },
                  [](CKelvane& k) { return k.SetRpm(0); }, 8, -1, 0, {{0, 1}, {47, 48}}},
        WriteCase{"SetRpm7", [](auto& f) { FillRange(f, 598, 24); },
                  [](CKelvane& k) { return k.SetRpm(7); }, 8, -1, 7, {{0, 1}, {23, 24}}},
        WriteCase{"SetRpmInterval", [](auto& f) { FillRange(f, 622, 21); },
                  [](CKelvane& k) { return k.SetRpmInterval(); }, 9, -1, -1, {{0, 1}, {19, 20}, {20, 21}}},
        WriteCase{"SetUserName", [](auto& f) { FillRange(f, 17, 50); },
                  [](CKelvane& k) { return k.SetUserName(); }, 16, -1, -1, {{0, 1}, {49, 50}}},
        WriteCase{"SetDistributor", [](auto& f) { FillRange(f, 67, 50); },
                  [](CKelvane& k) { return k.SetDistributor(); }, 17, -1, -1, {{0, 1}, {49, 50}}},
        WriteCase{"SetFactory", [](auto& f) { FillRange(f, 9, 8); f.at(0) = 99; },
                  [](CKelvane& k) { return k.SetFactory(); }, 18, -1, -1,
                  {{0, 5}, {3, 8}, {4, 1}, {7, 4}, {8, 99}}},
        WriteCase{"SetMotec", [](auto& f) { f.set_u16(2047, 1280); f.at(2045) = 1; },
                  [](CKelvane& k) { return k.SetMotec(); }, 19, -1, -1, {{0, 0}, {1, 5}, {2, 1}}},
        WriteCase{"SetKeilReset", [](auto& f) { f.at(2044) = 1; },
                  [](CKelvane& k) { return k.SetKeilReset(); }, 20, -1, -1, {{0, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, SetRpm7LeavesTheRestOfTheFrameAsBefore) {
  FillRange(image, 262, 360);
  // The 360 bytes make seven pages of 48 and one of 24. Page 6 therefore fills data 0 to 47, and
  // page 7 replaces only data 0 to 23 of the same frame.
  link->SetRpm(6);
  link->SetRpm(7);
  const HidData_t f = LastFrame();
  EXPECT_EQ(f.data[23], image.at(598 + 23));
  EXPECT_EQ(f.data[24], image.at(262 + 48 * 6 + 24));  // from page 6
}

struct ReadCase {
  const char* name;
  std::function<bool(CKelvane&)> read;
  uint8_t sub;
  std::vector<std::pair<std::size_t, int>> copied;  // (image offset, reply data byte)
  // Offsets next to the copied ranges, which show a copy that runs too far or starts too early.
  std::vector<std::size_t> untouched;
  // This is the 12 bytes before the data plus the data up to the last byte used: GetFunction needs
  // data 45, so 12 + 46 = 58.
  std::size_t least;  // bytes of the shortest report that carries the reply's fields
};

class ReadReplies : public LinkTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadReplies, CopyTheirDataToTheImage) {
  const ReadCase& c = GetParam();
  AutoReply();
  // A marker in every byte makes both a missed copy and a stray one visible.
  std::memset(image.bytes(), 0xAA, img::kSize);
  ASSERT_TRUE(c.read(*link));
  EXPECT_EQ(link->acknowledged.load(), 1);
  const uint8_t fill = static_cast<uint8_t>(c.sub * 3);
  for (auto [off, d] : c.copied) EXPECT_EQ(image.at(off), static_cast<uint8_t>(fill + d)) << off;
  for (auto off : c.untouched) EXPECT_EQ(image.at(off), 0xAA) << off;
}

// A report too short for the command's fields is not its reply: the full one
// after it is taken, and a report of exactly the length needed is enough.
TEST_P(ReadReplies, AReplyTooShortForItsFieldsIsNotTheReply) {
  const ReadCase& c = GetParam();
  // Nine bytes end before value_b is complete, 12 carry no data at all, and least - 1 lacks just
  // the last byte needed. For one-byte replies such as GetCar's the last two are the same length.
  for (const std::size_t shorter : {std::size_t{9}, std::size_t{12}, c.least - 1}) {
    port->on_write = [&](const HidData_t& f) {
      if (f.command != 17) return;
      // The short report matches in command, sub and index, so only its length can rule it out.
      // Its fill of 0x40 would show in the image if it were taken.
      port->Queue(Reply(f.sub, f.value_b, 0x40), shorter);
      port->Queue(Reply(f.sub, f.value_b, static_cast<uint8_t>(f.sub * 3)), c.least);
    };
    std::memset(image.bytes(), 0xAA, img::kSize);
    ASSERT_TRUE(c.read(*link)) << shorter;
    const uint8_t fill = static_cast<uint8_t>(c.sub * 3);
    for (auto [off, d] : c.copied) EXPECT_EQ(image.at(off), static_cast<uint8_t>(fill + d)) << shorter << " " << off;
  }
}

// Reads cut the RPM data differently from writes: the pages are 52 bytes apart, so page 6 starts
// at 262 + 52 * 6 = 574 and holds the last 48 bytes. Seven read pages thus cover what takes eight
// written ones. GetFactory undoes the swap SetFactory makes, with data 0 to 3 going to offsets 13
// to 16 and data 4 to 7 to offsets 9 to 12.
INSTANTIATE_TEST_SUITE_P(
    Commands, ReadReplies,
    ::testing::Values(
        ReadCase{"GetFunction", [](CKelvane& k) { return k.GetFunction(); }, 2,
                 {{120, 0}, {123, 3}, {180, 20}, {192, 24}, {207, 31}, {260, 32}, {261, 33},
                  {256, 34}, {259, 37}, {216, 38}, {217, 39}, {246, 44}, {247, 45}},
                 {124, 218, 248}, 58},
        ReadCase{"GetCar", [](CKelvane& k) { return k.GetCar(); }, 4, {{117, 0}}, {118}, 13},
        ReadCase{"GetName3", [](CKelvane& k) { return k.GetName(3); }, 5, {{794, 0}, {843, 49}},
                 {793, 844}, 62},
        ReadCase{"GetCan", [](CKelvane& k) { return k.GetCan(); }, 6, {{643, 0}}, {642}, 13},
        ReadCase{"GetRpm0", [](CKelvane& k) { return k.GetRpm(0); }, 8, {{262, 0}, {313, 51}}, {314}, 64},
        ReadCase{"GetRpm6", [](CKelvane& k) { return k.GetRpm(6); }, 8, {{574, 0}, {621, 47}},
                 {573, 622}, 60},
        ReadCase{"GetRpmInterval", [](CKelvane& k) { return k.GetRpmInterval(); }, 9,
                 {{622, 0}, {641, 19}, {642, 20}}, {643}, 33},
        ReadCase{"GetUserNameRecord", [](CKelvane& k) { return k.GetUserNameRecord(); }, 16,
                 {{17, 0}, {66, 49}}, {67}, 62},
        ReadCase{"GetDistributor", [](CKelvane& k) { return k.GetDistributor(); }, 17,
                 {{67, 0}, {116, 49}}, {117}, 62},
        ReadCase{"GetFactory", [](CKelvane& k) { return k.GetFactory(); }, 18,
                 {{13, 0}, {16, 3}, {9, 4}, {12, 7}, {0, 8}}, {1, 8, 17}, 21},
        ReadCase{"GetMotec", [](CKelvane& k) { return k.GetMotec(); }, 19,
                 {{2047, 0}, {2048, 1}, {2045, 2}, {2046, 3}}, {2049, 2044}, 16},
        ReadCase{"GetKeilReset", [](CKelvane& k) { return k.GetKeilReset(); }, 20, {{2044, 0}},
                 {2045}, 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, GetLedReadsBothColourSetsOnOneFrame) {
  AutoReply();
  ASSERT_TRUE(link->GetLED());
  const auto writes = port->Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(Frame(writes[writes.size() - 2]).sub, 1);
  EXPECT_EQ(Frame(writes.back()).sub, 7);
  // sub 1: lighting colours and brightness; sub 7 (fill 21): trigger colours
  EXPECT_EQ(image.at(124), 3);
  // In the places checked here the trigger colour lies four bytes after the lighting colour from
  // the same data byte, at 200 and 196 for data 24. A reply stored in the wrong set would leave
  // the other's values there.
  EXPECT_EQ(image.at(196), 3 + 24);
  EXPECT_EQ(image.at(218), 3 + 32);
  EXPECT_EQ(image.at(118), 3 + 48);
  EXPECT_EQ(image.at(119), 3 + 49);
  EXPECT_EQ(image.at(128), 21);
  EXPECT_EQ(image.at(200), 21 + 24);
  EXPECT_EQ(image.at(222), 21 + 32);
}

TEST_F(LinkTest, GetLedTakesNeitherReplyWhenItIsTooShort) {
  // The lighting reply carries the brightness at data 48 and 49 (62 bytes),
  // the trigger reply 12 colours (60 bytes).
  port->on_write = [this](const HidData_t& f) {
    // Each first report is one byte short: 61 bytes end before data 49, and 59 cut the twelfth
    // four-byte colour. The complete report behind it has another fill, so the image shows which
    // was taken.
    port->Queue(Reply(f.sub, 0, 0x40), f.sub == 1 ? 61 : 59);
    port->Queue(Reply(f.sub, 0, f.sub), f.sub == 1 ? 62 : 60);
  };
  ASSERT_TRUE(link->GetLED());
  EXPECT_EQ(image.at(119), 1 + 49);
  EXPECT_EQ(image.at(222), 7 + 32);
}

TEST_F(LinkTest, GetLedSendsNoSecondRequestWhenTheFirstIsUnanswered) {
  port->on_write = [this](const HidData_t& f) {
    // Sub 7 would be answered, so a link that went on after the first failure would leave a frame
    // with sub 7 at the end of the record.
    if (f.sub == 7) port->Queue(Reply(7));
  };
  const auto before = port->Writes().size();
  EXPECT_FALSE(link->GetLED());
  EXPECT_EQ(port->Writes().size(), before + 2);  // the first request and its one retry
  EXPECT_EQ(Frame(port->Writes().back()).sub, 1);
}

TEST_F(LinkTest, GetLedKeepsTheFirstReplyWhenTheSecondIsMissing) {
  port->on_write = [this](const HidData_t& f) {
    if (f.sub == 1) port->Queue(Reply(1, 0, 10));
  };
  // False does not mean the image is unchanged: the lighting colours are already the new ones,
  // while the trigger colours are still the old.
  EXPECT_FALSE(link->GetLED());
  EXPECT_EQ(image.at(124), 10);
  EXPECT_EQ(image.at(128), 0);
}

TEST_F(LinkTest, IndexedReplyIsMatchedByIndex) {
  port->on_write = [this](const HidData_t& f) {
    if (f.command != 17) return;
    // Right command but wrong index: matching by sub alone would store 100 at 794, which is 644 +
    // 50 * 3, the start of name 3.
    port->Queue(Reply(5, 2, 100));
    port->Queue(Reply(5, 3, 7));
  };
  ASSERT_TRUE(link->GetName(3));
  EXPECT_EQ(image.at(794), 7);
}

struct NoiseCase {
  int status_reports;
  bool succeeds;
};
class ReplyAfterNoise : public LinkTest, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(ReplyAfterNoise, GivesUpAfterAThousandReportsThatAreNotTheReply) {
  AutoReply(GetParam().status_reports);
  image.at(117) = 0xAA;
  EXPECT_EQ(link->GetCar(), GetParam().succeeds);
  EXPECT_EQ(image.at(117), GetParam().succeeds ? 12 : 0xAA);
  EXPECT_EQ(link->connected.load(), 1);          // giving up is not a lost link
  for (int i = 0; i < 52; ++i) EXPECT_EQ(link->live_input[i].load(), 0);  // not applied
}
// The reply itself counts towards the bound. After 999 status reports it is the thousandth and
// still taken; after 1000 it comes too late.
INSTANTIATE_TEST_SUITE_P(Bound, ReplyAfterNoise,
                         ::testing::Values(NoiseCase{999, true}, NoiseCase{1000, false}));

TEST_F(LinkTest, SilentHubGivesUpWithinAboutASecond) {
  const auto t0 = steady_clock::now();
  EXPECT_FALSE(link->GetCan());
  const auto took = duration_cast<milliseconds>(steady_clock::now() - t0).count();
  // The lower bound fails if the link gives up without waiting for a reply.
  EXPECT_GE(took, 900);
  EXPECT_LT(took, 3000);
  EXPECT_EQ(link->connected.load(), 1);
}

TEST_F(LinkTest, WriteWaitsForTheReadCommandInProgressOnly) {
  // Hub silent: each read command gives up after about a second. The write
  // goes out between the two, not after both.
  std::thread reader([this] {
    link->GetCan();
    link->GetCar();
  });
  // Gives the reader time to get into GetCan, so that the write meets a read command in progress.
  std::this_thread::sleep_for(milliseconds(50));
  const auto t0 = steady_clock::now();
  link->SetCAN(1);
  const auto took = duration_cast<milliseconds>(steady_clock::now() - t0).count();
  reader.join();
  // One unanswered command takes about 1 s and both about 2 s, so 1500 ms separates waiting for
  // one from waiting for both.
  EXPECT_LT(took, 1500);
}

TEST_F(LinkTest, PendingStatusReadDoesNotHoldUpAWrite) {
  std::atomic<bool> done{false};
  std::thread poll([&] {
    while (!done.load()) link->ReadInput();  // hub silent: each waits up to 100 ms
  });
  std::this_thread::sleep_for(milliseconds(20));
  const auto t0 = steady_clock::now();
  // Twenty writes get 400 ms in all. If each had to wait out a pending status read, they could
  // take up to 2 s.
  for (int i = 0; i < 20; ++i) link->SetCAN(1);
  const auto took = duration_cast<microseconds>(steady_clock::now() - t0).count();
  done = true;
  poll.join();
  EXPECT_LT(took, 20 * 20000);  // far below the 100 ms status wait each
}

struct FailCase {
  const char* name;
  bool fail_write;
};
class FailedTransfer : public LinkTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailedTransfer, MarksTheLinkDisconnected) {
  // Both flags start at the opposite of what is expected below, so the test passes only if the
  // failure itself changes them.
  link->just_connected.store(1);
  link->needs_full_read.store(0);
  if (GetParam().fail_write) {
    port->FailNextWrite();
    link->SetCAN(0);
    // The failure is reported by the flush. SetCAN's own result says nothing about it here, so a
    // caller that needs to know must flush.
    EXPECT_FALSE(link->FlushWrites());
  } else {
    port->FailNextRead();
    link->ReadInput();
  }
  EXPECT_EQ(link->connected.load(), 0);
  EXPECT_EQ(link->just_connected.load(), 0);
  EXPECT_EQ(link->needs_full_read.load(), 1);
}
INSTANTIATE_TEST_SUITE_P(Transfers, FailedTransfer,
                         ::testing::Values(FailCase{"Write", true}, FailCase{"Read", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, ReconnectClosesTheOldHandleFirst) {
  port->FailNextRead();
  link->ReadInput();
  ASSERT_EQ(link->connected.load(), 0);
  // A failed read only marks the link as disconnected. The old handle stays open until the next
  // pass, which closes it and opens the new one, hence one close and two opens.
  EXPECT_EQ(port->closes(), 0);
  link->ReadInput();  // discovery
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_EQ(port->closes(), 1);
  EXPECT_EQ(port->opens(), 2);
}

TEST(Discovery, OpensOnlyTheFirstMatchingHub) {
  auto port = std::make_shared<ScriptedPort>();
  // The first entry has another vendor and product id and must be passed over. The other two both
  // match and differ in release number, so the revision also tells which one was opened.
  port->devices = {{"other", 0x046d, 0xc52b, 0x1200, {}}, {"hub-a", 0x1818, 2, 0x0301, {}}, {"hub-b", 0x1818, 2, 0x0300, {}}};
  SetHidPort(port);
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  EXPECT_EQ(link.connected.load(), 1);
  EXPECT_EQ(link.just_connected.load(), 1);
  EXPECT_EQ(link.revision.load(), 0x0301);
  EXPECT_EQ(port->opened_paths(), std::vector<std::string>{"hub-a"});
  SetHidPort(nullptr);
}

TEST(Discovery, AbsentHubLeavesTheLinkDisconnected) {
  auto port = std::make_shared<ScriptedPort>();
  port->devices.clear();
  SetHidPort(port);
  SKelvane_Flash image;
  CKelvane link(&image);
  for (int i = 0; i < 100; ++i) link.ReadInput();
  EXPECT_EQ(link.connected.load(), 0);
  EXPECT_EQ(port->opens(), 0);
  SetHidPort(nullptr);
}

TEST_F(LinkTest, StatusPagesFillTheirEntries) {
  HidData_t first;
  first.value_a = 19;
  first.value_b = 0;
  for (int i = 0; i < 52; ++i) first.data[i] = static_cast<uint8_t>(i + 1);
  HidData_t second;
  second.value_a = 19;
  second.value_b = 5;  // any non-zero page is the second
  for (int i = 0; i < 7; ++i) second.data[i] = static_cast<uint8_t>(200 + i);
  HidData_t other;
  other.value_a = 18;
  std::memset(other.data, 0x77, 52);

  // The second page arrives before the first, so each page has to fill its own entries without
  // clearing the other's: page 0 fills 0 to 51 and page 1 fills 52 to 58. The report with value_a
  // 18 comes last and would overwrite them if it were taken for a status page.
  port->Queue(second);
  link->ReadInput();
  port->Queue(first);
  link->ReadInput();
  port->Queue(other);
  link->ReadInput();
  for (int i = 0; i < 52; ++i) EXPECT_EQ(link->live_input[i].load(), i + 1) << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(link->live_input[52 + i].load(), 200 + i) << i;
  for (int i = 59; i < kLiveEntries; ++i) EXPECT_EQ(link->live_input[i].load(), 0);
}

TEST_F(LinkTest, OnePassTakesEveryWaitingReportInOrder) {
  // Forty versions of page 0 wait at once, and the last must win, so entry 0 ends at 40. Data 4 of
  // the second page behind them becomes entry 52 + 4 = 56.
  for (int n = 1; n <= 40; ++n) port->QueueStatus(0, static_cast<uint8_t>(n));
  HidData_t second;
  second.value_a = 19;
  second.value_b = 1;
  second.data[4] = 42;
  port->Queue(second);
  link->ReadInput();
  EXPECT_EQ(link->live_input[0].load(), 40);
  EXPECT_EQ(link->live_input[56].load(), 42);
}

TEST_F(LinkTest, AFloodIsDrainedOnlyUpToTheBound) {
  port->QueueStatus(0, 1, 10000);
  const auto t0 = steady_clock::now();
  link->ReadInput();
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 500);
  // exactly the bound was taken: the next pass starts with the rest
  int left = 0;
  HidData_t f;
  while (link->ReadFor(0) == ReadResult::kReport) ++left;
  // A pass is limited in time as well as in number, so it may take fewer reports than kDrainLimit.
  // The lower limit on what is left shows that it took no more than that, the upper one that it
  // took at least one.
  EXPECT_GE(left, 10000 - CKelvane::kDrainLimit);
  EXPECT_LT(left, 10000);
}

// A node that always has a report (a stream faster than the reads, or a
// hidraw node as umockdev emulates it): each read costs 200 us.
class AlwaysReadablePort : public ScriptedPort {
 public:
  // A queued report, or an error, comes before the made-up status report, so a reply can still be
  // found in the stream. The base is asked with a wait of 0, since this node always has something
  // to give and the caller's wait doesn't matter.
  int ReadTimeout(Handle h, uint8_t* data, std::size_t length, int ms) override {
    ++reads;
    // A read that takes 200 us, spun rather than slept: some systems end a
    // short sleep early, and the bound under test is one of time.
    for (const auto until = steady_clock::now() + microseconds(200); steady_clock::now() < until;) {
    }
    const int n = ScriptedPort::ReadTimeout(h, data, length, 0);
    if (n != 0) return n;
    HidData_t status;
    status.value_a = 19;
    const Report r = ToReport(status);
    std::memcpy(data, r.data(), std::min<std::size_t>(length, 64));
    (void)ms;
    return static_cast<int>(std::min<std::size_t>(length, 64));
  }
  std::atomic<int> reads{0};
};

TEST(Drain, AnAlwaysReadableNodeIsReadForAboutAMillisecond) {
  auto port = std::make_shared<AlwaysReadablePort>();
  SetHidPort(port);
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  ASSERT_EQ(link.connected.load(), 1);
  port->on_write = [&](const HidData_t& f) {
    if (f.command == 17) port->Queue(Reply(f.sub, f.value_b, 1));
  };
  // A pass, and a request with the drain before it.
  port->reads = 0;
  const auto t0 = steady_clock::now();
  link.ReadInput();
  // Taking the count also resets it, so the reads of the request are counted apart from those of
  // the pass.
  const int pass_reads = port->reads.exchange(0);
  EXPECT_TRUE(link.GetCar());
  const int request_reads = port->reads.load();
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 30);
  // At 200 us a read, about five reads fill a millisecond, so ten leaves room for twice that.
  EXPECT_LE(pass_reads, 10);
  EXPECT_LE(request_reads, 10);
  SetHidPort(nullptr);
}

TEST_F(LinkTest, ShortAndGarbageReportsChangeNothingTheyShouldNot) {
  // Status pages too short for their entries: 52 on page 0, 7 on page 1.
  HidData_t status;
  status.value_a = 19;
  std::memset(status.data, 0x33, 52);
  // One byte short: page 0 needs 12 + 52 = 64 bytes. Page 1 needs 12 + 7 = 19 and is sent with 18
  // below.
  port->Queue(status, 63);
  status.value_b = 1;
  port->Queue(status, 18);
  HidData_t junk;
  // Looks like a reply, but no request is waiting for it and its sub is unknown. Neither its
  // extreme values nor its negative index may reach the live entries or end the connection.
  junk.command = 17;
  junk.sub = 99;
  junk.value_a = 0x7fffffff;
  junk.value_b = -5;
  std::memset(junk.data, 0xFF, 53);
  for (int i = 0; i < 10; ++i) port->Queue(junk);
  link->ReadInput();
  for (int i = 0; i < kLiveEntries; ++i) EXPECT_EQ(link->live_input[i].load(), 0);
  EXPECT_EQ(link->connected.load(), 1);
}

TEST(PollLoop, StopsPromptlyWhenAsked) {
  auto port = std::make_shared<ScriptedPort>();  // a hub that never sends anything
  SetHidPort(port);
  SKelvane_Flash image;
  CKelvane link(&image);
  std::atomic<bool> data_ready{false};
  std::atomic<int> passes{0};
  std::thread worker([&] { LinkDoWork(link, data_ready, [&] { ++passes; }); });
  std::this_thread::sleep_for(milliseconds(150));
  const auto t0 = steady_clock::now();
  // The stop comes from another thread while the worker may be waiting in a read. The join has to
  // follow before the link and the port go away, since the worker uses both.
  link.RequestStop();
  worker.join();
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 100);
  EXPECT_GT(passes.load(), 0);
  SetHidPort(nullptr);
}

}  // namespace
