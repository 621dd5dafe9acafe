// The simulated hub's own contract, through the HidPort seam only.
#include "sim/SimHub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono;
using Bytes = std::vector<uint8_t>;

// A hub plugged in and opened, with helpers to talk to it as the link does.
class HubFixture {
 protected:
  // Declared before h because h is opened from it, and members are initialised in declaration
  // order.
  sim::SimHub hub;
  // Each test starts with this handle already open, so it counts in open_handles and total_opens:
  // after one more OpenPath both report 2.
  hid::HidPort::Handle h = hub.OpenPath(sim::kHubPath);

  // The data bytes go to the front of f.data, which holds 52 bytes in a 64-byte frame. Longer data
  // would be copied past the end; the tests here pass 52 at most.
  static HidData_t Frame(uint8_t command, uint8_t sub, int32_t value_b = 0, uint16_t param = 0,
                         const Bytes& data = {}) {
    HidData_t f;
    f.command = command;
    f.sub = sub;
    f.param = param;
    f.value_b = value_b;
    std::copy(data.begin(), data.end(), f.data);
    return f;
  }
  // Writes one frame the way the link does and returns what Write gives: 65 for a whole report, -1
  // on failure. A null handle means the fixture's own h, so a test that opens another handle
  // asserts that it is not null first; otherwise the frame would go out on h.
  int Send(const HidData_t& f, hid::HidPort::Handle on = nullptr) {
    uint8_t report[wire::kOutBytes];
    wire::ToWire(f, report);
    return hub.Write(on ? on : h, report, sizeof report);
  }
  // Takes the oldest queued report, waiting up to ms for one; 0 takes only what is already there.
  // A timeout (0) and a failed read (-1) both come back as nullopt, so tests that must tell them
  // apart call ReadTimeout themselves. As in Send, a null handle means h.
  std::optional<HidData_t> Next(int ms = 200, hid::HidPort::Handle on = nullptr) {
    uint8_t report[wire::kReportBytes];
    const int n = hub.ReadTimeout(on ? on : h, report, sizeof report, ms);
    if (n <= 0) return std::nullopt;
    EXPECT_EQ(n, 64);
    HidData_t f;
    wire::FromWire(report, f);
    return f;
  }
  // The configuration with every byte non-zero and distinct from its neighbours.
  static SKelvane_Flash Pattern() {
    SKelvane_Flash f;
    // The values run from 1 to 255: offset 0 holds 1, offset 1 holds 8, offset 37 holds 1 + 259 %
    // 255 = 5. As 7 and 255 share no factor, a value comes back only after 255 bytes, so a slice
    // taken a few bytes off does not match.
    for (std::size_t i = 0; i < img::kSize; ++i) f.at(i) = static_cast<uint8_t>(1 + (i * 7) % 255);
    return f;
  }
  // A blank background for the write tests: a byte that a write changes to anything but zero
  // stands out.
  static SKelvane_Flash Zeros() {
    SKelvane_Flash f;
    std::memset(f.bytes(), 0, img::kSize);
    return f;
  }
};

// HubFixture does not derive from ::testing::Test, so the parameterised suites below can join it
// to TestWithParam. Each test builds its own fixture and so gets its own hub.
class SimHubTest : public ::testing::Test, protected HubFixture {};

// ---- Report-ID rules ---------------------------------------------------------

TEST_F(SimHubTest, WritesAreSixtyFiveBytesWithReportIdZeroAndReadsSixtyFourWithout) {
  // A recognisable value for the reply to sub 4, looked for at the end of this test.
  hub.MutateConfiguration([](SKelvane_Flash& f) { f.car = 0x5A; });
  struct Case {
    std::size_t length;
    uint8_t report_id;
    int result;
  };
  // The second and third cases have a wrong length with a good report ID, and the last a good
  // length with a wrong ID, so each rule is tried alone.
  for (const Case c : {Case{65, 0, 65}, Case{64, 0, -1}, Case{66, 0, -1}, Case{65, 1, -1}}) {
    // Byte 0 is the report ID, followed by command 17 and sub 4, which ask for the car. The buffer
    // has 66 bytes so that the longest case reads inside it.
    uint8_t report[66] = {c.report_id, 17, 4};
    EXPECT_EQ(hub.Write(h, report, c.length), c.result) << "length " << c.length << " id " << int(c.report_id);
  }
  EXPECT_EQ(hub.rejected_writes(), 3);
  ASSERT_EQ(hub.Received().size(), 1u);  // only the good one reached the hub
  // The hub keeps a report as it was written, ID byte included, and Decode finds the frame behind
  // it.
  EXPECT_EQ(hub.Received()[0][0], 0);
  EXPECT_EQ(sim::Decode(hub.Received()[0]).sub, 4);

  uint8_t in[64] = {};
  ASSERT_EQ(hub.ReadTimeout(h, in, sizeof in, 200), 64);
  EXPECT_EQ(in[0], 17);  // frame byte 0 first: no report ID in front
  EXPECT_EQ(in[1], 4);
  // The frame's data begins at byte 12 of the report, so this is data[0], the car set above.
  EXPECT_EQ(in[12], 0x5A);
}

// ---- Group-17 replies --------------------------------------------------------

struct Span {
  // One run of count bytes: data is where it starts in the reply's data, image where it starts in
  // the configuration.
  std::size_t data, image, count;
};
struct ReadCase {
  const char* name;
  uint8_t sub;
  // Picks the slice for subs 5 and 8 only. Name n starts at 644 + 50 * n, so name 3 is at 794; RPM
  // page p starts at 262 + 52 * p, so page 6 is at 574 and has just 48 bytes before the map ends
  // at 622.
  int32_t value_b;
  std::vector<Span> spans;  // everything else of the reply's data is zero
};

class SimHubReadTest : public ::testing::TestWithParam<ReadCase>, protected HubFixture {};

// Fills the configuration with the pattern, asks for one slice and checks the reply both ways: the
// listed bytes must match, and the others must be zero. The pattern holds no zero, so a byte
// copied by mistake shows up.
TEST_P(SimHubReadTest, ReplyEchoesTheRequestAndCarriesTheSlice) {
  const ReadCase& c = GetParam();
  const SKelvane_Flash pattern = Pattern();
  hub.SetConfiguration(pattern);
  ASSERT_EQ(Send(Frame(17, c.sub, c.value_b)), 65);
  const auto reply = Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->command, 17);
  EXPECT_EQ(reply->sub, c.sub);
  EXPECT_EQ(reply->value_b, c.value_b);
  // Marks the data bytes that a span accounts for. The car case marks only data 0, which leaves
  // data 1 to 51 to be checked for zero below.
  std::vector<bool> covered(52, false);
  for (const Span& s : c.spans) {
    for (std::size_t i = 0; i < s.count; ++i) {
      EXPECT_EQ(reply->data[s.data + i], pattern.at(s.image + i)) << "data " << s.data + i;
      covered[s.data + i] = true;
    }
  }
  for (std::size_t d = 0; d < 52; ++d)
    if (!covered[d]) {
      EXPECT_EQ(reply->data[d], 0) << "data " << d;
    }
}

// Non-indexed reads carry an arbitrary value_b, which comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    AllReads, SimHubReadTest,
    ::testing::Values(
        ReadCase{"LedLighting", 1, 77,
                 {{0, 124, 4}, {4, 136, 4}, {8, 148, 4}, {12, 160, 4}, {16, 172, 4}, {20, 184, 4},
                  {24, 196, 4}, {28, 208, 4}, {32, 218, 4}, {36, 228, 4}, {40, 238, 4}, {44, 248, 4},
                  {48, 118, 1}, {49, 119, 1}}},
        ReadCase{"LedTrigger", 7, 77,
                 {{0, 128, 4}, {4, 140, 4}, {8, 152, 4}, {12, 164, 4}, {16, 176, 4}, {20, 188, 4},
                  {24, 200, 4}, {28, 212, 4}, {32, 222, 4}, {36, 232, 4}, {40, 242, 4}, {44, 252, 4}}},
        ReadCase{"Function", 2, 77,
                 {{0, 120, 4}, {4, 132, 4}, {8, 144, 4}, {12, 156, 4}, {16, 168, 4}, {20, 180, 4},
                  {24, 192, 4}, {28, 204, 4}, {32, 260, 2}, {34, 256, 4},
                  {38, 216, 2}, {40, 226, 2}, {42, 236, 2}, {44, 246, 2}}},
        ReadCase{"Car", 4, 77, {{0, 117, 1}}},
        ReadCase{"NameFirst", 5, 0, {{0, 644, 50}}},
        ReadCase{"NameThree", 5, 3, {{0, 794, 50}}},
        ReadCase{"NameLast", 5, 27, {{0, 1994, 50}}},
        ReadCase{"Can", 6, 77, {{0, 643, 1}}},
        ReadCase{"RpmFirstPage", 8, 0, {{0, 262, 52}}},
        ReadCase{"RpmPageFive", 8, 5, {{0, 522, 52}}},
        ReadCase{"RpmLastPage", 8, 6, {{0, 574, 48}}},
        ReadCase{"RpmInterval", 9, 77, {{0, 622, 20}, {20, 642, 1}}},
        ReadCase{"UserName", 16, 77, {{0, 17, 50}}},
        ReadCase{"Distributor", 17, 77, {{0, 67, 50}}},
        ReadCase{"Factory", 18, 77, {{0, 13, 4}, {4, 9, 4}, {8, 0, 1}}},
        ReadCase{"Motec", 19, 77, {{0, 2047, 2}, {2, 2045, 1}, {3, 2046, 1}}},
        ReadCase{"KeilReset", 20, 77, {{0, 2044, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimHubTest, ReadsWithoutASliceGetNoReply) {
  hub.SetConfiguration(Pattern());
  // Subs 3, 21 and 0 have no slice to read. The others do, with an index just outside its range:
  // names run from 0 to 27 and RPM pages from 0 to 6.
  const std::pair<uint8_t, int32_t> unanswered[] = {{3, 0}, {5, 28}, {5, -1}, {8, 7}, {8, -1}, {21, 0}, {0, 0}};
  for (const auto& [sub, index] : unanswered) {
    // The write itself succeeds; what is missing is the reply.
    ASSERT_EQ(Send(Frame(17, sub, index)), 65);
    EXPECT_FALSE(Next(5)) << "sub " << int(sub) << " index " << index;
  }
}

// ---- Group-18 writes ---------------------------------------------------------

struct WriteCase {
  const char* name;
  uint8_t sub;
  // Selects the input for subs 1 and 2. For sub 1, inputs 0 to 7 lie 12 bytes apart from 124, so 7
  // is at 208, and inputs 18 to 21 lie 10 apart from 218, so 21 is at 248.
  uint16_t param;
  // The index for names and RPM pages. A written RPM page is 48 bytes, not the 52 of a read, so
  // page 7 starts at 262 + 48 * 7 = 598.
  int32_t value_b;
  // For sub 2, data[0] is a code for the field and data[1] its new value. The code is not simply
  // an offset: button input 18 starts at 180, where code 2 lands at 183 and code 3 at 182, while
  // toggle input 20 starts at 204 and has code 3 at 207.
  Bytes data;
  // Pairs of an offset and the bytes expected there; an empty list means that the write must
  // change nothing.
  std::vector<std::pair<std::size_t, Bytes>> expect;  // the rest of the configuration stays zero
};

// Counts up from first, so each byte tells its place in the data: Run(5, 4) is 5, 6, 7, 8.
Bytes Run(uint8_t first, std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

class SimHubWriteTest : public ::testing::TestWithParam<WriteCase>, protected HubFixture {};

// Compares the whole configuration and not just the target bytes, so a write that also spills into
// a neighbouring field fails here.
TEST_P(SimHubWriteTest, WriteLandsExactlyWhereItBelongs) {
  const WriteCase& c = GetParam();
  hub.SetConfiguration(Zeros());
  ASSERT_EQ(Send(Frame(18, c.sub, c.value_b, c.param, c.data)), 65);
  SKelvane_Flash expected = Zeros();
  for (const auto& [offset, bytes] : c.expect) std::copy(bytes.begin(), bytes.end(), expected.bytes() + offset);
  const SKelvane_Flash got = hub.Configuration();
  for (std::size_t i = 0; i < img::kSize; ++i) EXPECT_EQ(got.at(i), expected.at(i)) << "offset " << i;
  EXPECT_FALSE(Next(0)) << "writes are not answered";
}

constexpr uint8_t kV = 0x42;

// Data longer than its field is cut: a name takes 50 of the 52 bytes sent. The factory write is
// split in three, with data 0 to 3 going to offset 13, data 4 to 7 to offset 9 and data 8 to
// offset 0. The Motec write sends a 9 that must not reach offset 2046.
INSTANTIATE_TEST_SUITE_P(
    AllWrites, SimHubWriteTest,
    ::testing::Values(
        WriteCase{"LedKeyFirst", 1, 0, 0, Run(1, 8), {{124, Run(1, 8)}}},
        WriteCase{"LedKeyLast", 1, 7, 0, Run(1, 8), {{208, Run(1, 8)}}},
        WriteCase{"LedRespondFirst", 1, 18, 0, Run(1, 8), {{218, Run(1, 8)}}},
        WriteCase{"LedRespondLast", 1, 21, 0, Run(1, 8), {{248, Run(1, 8)}}},
        WriteCase{"ButtonOutput", 2, 13, 0, {0, kV}, {{120, {kV}}}},
        WriteCase{"ButtonInput", 2, 14, 0, {1, kV}, {{133, {kV}}}},
        WriteCase{"ButtonEffectIsCodeTwo", 2, 18, 0, {2, kV}, {{183, {kV}}}},
        WriteCase{"ButtonHoldIsCodeThree", 2, 18, 0, {3, kV}, {{182, {kV}}}},
        WriteCase{"ToggleUp", 2, 19, 0, {0, kV}, {{192, {kV}}}},
        WriteCase{"ToggleEffect", 2, 20, 0, {3, kV}, {{207, {kV}}}},
        WriteCase{"PaddleCodeOneFromLeft", 2, 21, 0, {1, kV}, {{261, {kV}}}},
        WriteCase{"PaddleCodeZeroFromRight", 2, 22, 0, {0, kV}, {{260, {kV}}}},
        WriteCase{"KnobOutput", 2, 23, 0, {0, kV}, {{256, {kV}}}},
        WriteCase{"KnobMode", 2, 24, 0, {1, kV}, {{259, {kV}}}},
        WriteCase{"TriggerInput", 2, 31, 0, {0, kV}, {{216, {kV}}}},
        WriteCase{"TriggerEffect", 2, 34, 0, {1, kV}, {{247, {kV}}}},
        WriteCase{"BrightnessLed", 3, 1, 0, {200}, {{118, {200}}}},
        WriteCase{"BrightnessButton", 3, 0, 0, {90}, {{119, {90}}}},
        WriteCase{"Car", 4, 0, 0, {kV}, {{117, {kV}}}},
        WriteCase{"Name", 5, 0, 3, Run(1, 52), {{794, Run(1, 50)}}},
        WriteCase{"Can", 6, 0, 0, {3}, {{643, {3}}}},
        WriteCase{"RpmFirstPage", 8, 0, 0, Run(1, 52), {{262, Run(1, 48)}}},
        WriteCase{"RpmLastPage", 8, 0, 7, Run(1, 52), {{598, Run(1, 24)}}},
        WriteCase{"RpmInterval", 9, 0, 0, Run(1, 52), {{622, Run(1, 21)}}},
        WriteCase{"UserName", 16, 0, 0, Run(1, 52), {{17, Run(1, 50)}}},
        WriteCase{"Distributor", 17, 0, 0, Run(1, 52), {{67, Run(1, 50)}}},
        WriteCase{"Factory", 18, 0, 0, Run(1, 9), {{13, Run(1, 4)}, {9, Run(5, 4)}, {0, {9}}}},
        WriteCase{"MotecLeavesReservedByte", 19, 0, 0, {0x00, 0x05, 1, 9}, {{2047, {0x00, 0x05}}, {2045, {1}}}},
        WriteCase{"KeilReset", 20, 0, 0, {1}, {{2044, {1}}}},
        // Indexes outside the slices are ignored.
        WriteCase{"LedEight", 1, 8, 0, Run(1, 8), {}},
        WriteCase{"LedTwentyTwo", 1, 22, 0, Run(1, 8), {}},
        WriteCase{"FunctionUnknownInput", 2, 25, 0, {0, kV}, {}},
        WriteCase{"FunctionButtonCodeFour", 2, 13, 0, {4, kV}, {}},
        WriteCase{"FunctionPaddleCodeTwo", 2, 21, 0, {2, kV}, {}},
        WriteCase{"FunctionKnobCodeTwo", 2, 23, 0, {2, kV}, {}},
        WriteCase{"BrightnessModeMinusOne", 3, 0xFFFF, 0, {200}, {}},
        WriteCase{"NameTwentyEight", 5, 0, 28, Run(1, 52), {}},
        WriteCase{"NameMinusOne", 5, 0, -1, Run(1, 52), {}},
        WriteCase{"RpmPageEight", 8, 0, 8, Run(1, 52), {}},
        WriteCase{"UnknownSub", 7, 0, 0, Run(1, 52), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both ways of paging must cover the same 360 bytes, from 262 to 622: written as 7 * 48 + 24 and
// read as 6 * 52 + 48. An entry is 4 bytes, so these are pages of 12 and of 13 entries.
TEST_F(SimHubTest, RpmMapWrittenInPagesOfTwelveReadsBackInPagesOfThirteen) {
  hub.SetConfiguration(Zeros());
  const SKelvane_Flash pattern = Pattern();
  for (int page = 0; page < 8; ++page) {
    const std::size_t n = page < 7 ? 48 : 24;
    const Bytes bytes(pattern.bytes() + 262 + 48 * page, pattern.bytes() + 262 + 48 * page + n);
    ASSERT_EQ(Send(Frame(18, 8, page, 0, bytes)), 65);
  }
  Bytes map;
  for (int page = 0; page < 7; ++page) {
    ASSERT_EQ(Send(Frame(17, 8, page)), 65);
    const auto reply = Next();
    ASSERT_TRUE(reply);
    // The last page has only 48 bytes of map; taking all 52 would append bytes that are not part
    // of it.
    map.insert(map.end(), reply->data, reply->data + (page < 6 ? 52 : 48));
  }
  EXPECT_EQ(map, Bytes(pattern.bytes() + 262, pattern.bytes() + 622));
}

// ---- Queues, presence, timeouts ----------------------------------------------

TEST_F(SimHubTest, QueueHoldsSixtyFourReportsAndDropsTheNewest) {
  // Makes the pages with value_b 1 carry a sequence number, by which the test tells which reports
  // were kept.
  hub.SetNumbered(true);
  hub.Flood(70);
  uint32_t last_sequence = 0;
  for (int i = 0; i < 64; ++i) {
    const auto r = Next(0);
    ASSERT_TRUE(r) << i;
    // Status reports alternate between page 0 and page 1.
    EXPECT_EQ(r->value_b, i % 2);
    // The number is in data 4 and 5, low byte first. It goes up once per pair of pages, so the 64
    // reports kept end with 32 and all 70 with 35.
    if (r->value_b == 1) last_sequence = r->data[4] | (r->data[5] << 8);
  }
  EXPECT_FALSE(Next(0));
  EXPECT_EQ(hub.dropped_reports(), 6u);
  EXPECT_EQ(last_sequence, 32u) << "the oldest reports are kept";
  EXPECT_EQ(hub.Newest().sequence, 35u) << "the hub made all 70";
}

TEST_F(SimHubTest, StatusPagesCarryTheLiveEntries) {
  // Each entry gets its own value, so one put in the wrong place is noticed.
  for (int e = 0; e < sim::kLiveCount; ++e) hub.SetLive(e, static_cast<uint8_t>(100 + e));
  hub.Flood(2);
  const auto first = Next(0), second = Next(0);
  ASSERT_TRUE(first && second);
  for (const auto* page : {&*first, &*second}) {
    EXPECT_EQ(page->command, 0);
    EXPECT_EQ(page->value_a, 19);
  }
  EXPECT_EQ(first->value_b, 0);
  EXPECT_EQ(second->value_b, 1);
  for (int d = 0; d < 52; ++d) EXPECT_EQ(first->data[d], 100 + d);
  // The first page holds entries 0 to 51. Entry 52 opens the second page with 152, entry 58 is at
  // data 6, and the rest of the page is zero.
  for (int d = 0; d < 52; ++d) EXPECT_EQ(second->data[d], d < 7 ? 152 + d : 0);
}

TEST_F(SimHubTest, StatusStreamsAtItsRateWithRepliesInBetween) {
  hub.SetStatusRate(1000);
  // At 1000 reports a second this makes about ten. The lower bound of 5 leaves room for uneven
  // timing, and the upper one is what the queue can hold.
  std::this_thread::sleep_for(milliseconds(10));
  ASSERT_EQ(Send(Frame(17, 4)), 65);
  int status = 0;
  bool replied = false;
  // Next(0) does not wait, so the loop ends as soon as the queue is empty.
  while (auto r = Next(0)) {
    if (r->value_a == 19) ++status;
    if (r->command == 17) replied = true;
  }
  EXPECT_TRUE(replied);
  EXPECT_GE(status, 5);
  EXPECT_LE(status, 64);
  hub.SetStatusRate(0);
  // Reports made before the rate went to 0 are still queued and must be taken out before the
  // silence can be checked.
  while (Next(0)) {
  }
  EXPECT_FALSE(Next(20)) << "rate 0 sends nothing";
}

TEST_F(SimHubTest, ReplyDelayHoldsTheReplyBack) {
  hub.SetReplyDelay(milliseconds(20));
  ASSERT_EQ(Send(Frame(17, 4)), 65);
  // Read at once, while the 20 ms are still running; the read after it waits long enough for the
  // reply to fall due.
  EXPECT_FALSE(Next(0));
  const auto reply = Next(500);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->command, 17);
}

TEST_F(SimHubTest, TimeoutsReturnZeroAfterRoughlyTheAskedTime) {
  uint8_t in[64];
  auto start = steady_clock::now();
  EXPECT_EQ(hub.ReadTimeout(h, in, sizeof in, 0), 0);
  EXPECT_LT(steady_clock::now() - start, milliseconds(20));
  start = steady_clock::now();
  EXPECT_EQ(hub.ReadTimeout(h, in, sizeof in, 40), 0);
  const auto waited = steady_clock::now() - start;
  // The lower bound is exact, since a read must not give up early. The upper one is wide, because
  // a busy machine may wake the thread late.
  EXPECT_GE(waited, milliseconds(40));
  EXPECT_LT(waited, milliseconds(400));
}

TEST_F(SimHubTest, UnplugMakesHandlesStaleAndReplugGivesANewOne) {
  hub.SetStatusRate(500);
  uint8_t in[64];
  int blocked_result = 0;
  // The thread writes to in and blocked_result, which are plain variables, so the test touches
  // them only after join.
  std::thread reader([&] {
    while (hub.ReadTimeout(h, in, sizeof in, -1) > 0) {
    }
    blocked_result = -1;
  });
  std::this_thread::sleep_for(milliseconds(20));
  hub.Unplug();
  reader.join();  // a read waiting forever ends when the hub goes away
  EXPECT_EQ(blocked_result, -1);
  EXPECT_EQ(hub.ReadTimeout(h, in, sizeof in, 0), -1);
  EXPECT_EQ(Send(Frame(17, 4)), -1);
  EXPECT_TRUE(hub.Enumerate(0x1818, 2).empty());
  EXPECT_EQ(hub.OpenPath(sim::kHubPath), nullptr);

  hub.Plug();
  ASSERT_EQ(hub.Enumerate(0x1818, 2).size(), 1u);
  const auto fresh = hub.OpenPath(sim::kHubPath);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, h);
  EXPECT_EQ(hub.ReadTimeout(h, in, sizeof in, 0), -1) << "the old handle stays stale";
  // The status rate outlasts the unplugging, so a report arrives on the new handle without a
  // request.
  EXPECT_TRUE(Next(200, fresh));
  // A stale handle still counts as open until it is closed.
  EXPECT_EQ(hub.open_handles(), 2);
  hub.Close(h);
  hub.Close(fresh);
  EXPECT_EQ(hub.open_handles(), 0);
  // Counts successful opens only: the fixture's and the one after Plug, not the attempt while the
  // hub was away.
  EXPECT_EQ(hub.total_opens(), 2);
  EXPECT_EQ(hub.ReadTimeout(fresh, in, sizeof in, 0), -1) << "a closed handle is unknown";
}

TEST_F(SimHubTest, ReaderWaitingForeverWakesForRepliesWrittenOnAnotherThread) {
  hub.SetStatusRate(2000);
  std::atomic<int> replies{0};
  std::thread reader([&] {
    uint8_t in[64];
    // Status reports arrive among the replies, so only those whose first byte is command 17 are
    // counted.
    while (hub.ReadTimeout(h, in, sizeof in, -1) > 0)
      if (in[0] == 17) ++replies;
  });
  // Waits for each reply before sending the next request, so a single missed reply fails at its
  // own number instead of being hidden by later ones. The two-second limit keeps a missed one from
  // hanging the test.
  for (int i = 1; i <= 50; ++i) {
    ASSERT_EQ(Send(Frame(17, 4)), 65);
    const auto give_up = steady_clock::now() + seconds(2);
    while (replies.load() < i && steady_clock::now() < give_up) std::this_thread::yield();
    ASSERT_EQ(replies.load(), i);
  }
  // This is what ends the reader's loop, so it has to come before join.
  hub.Unplug();
  reader.join();
}

TEST_F(SimHubTest, EnumeratesOtherDevicesAroundTheHub) {
  // The last argument places the device: true lists it ahead of the hub, false after it.
  hub.AddDevice({"foreign-0", 0x046D, 0xC077, 0x0100, {}}, true);
  hub.AddDevice({"sim-hub-1", 0x1818, 2, 0x0300, {}}, false);
  hub.SetReleaseNumber(0x0301);
  // Zero for both IDs matches every device.
  const auto all = hub.Enumerate(0, 0);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].path, "foreign-0");
  EXPECT_EQ(all[1].path, sim::kHubPath);
  EXPECT_EQ(all[1].release_number, 0x0301);
  EXPECT_EQ(all[2].path, "sim-hub-1");
  EXPECT_EQ(hub.Enumerate(0x1818, 2).size(), 2u);
  const auto other = hub.OpenPath("sim-hub-1");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(Send(Frame(17, 4), other), 65);
  EXPECT_FALSE(Next(5, other)) << "only the hub answers";
  EXPECT_EQ(hub.opens_of("sim-hub-1"), 1);
  EXPECT_EQ(hub.opens_of("foreign-0"), 0);
  EXPECT_EQ(hub.OpenPath("nowhere"), nullptr);
  hub.Close(other);
}

// ---- Faults -------------------------------------------------------------------

TEST_F(SimHubTest, DroppedAndDelayedReplies) {
  // Swallows one reply. The request is still accepted, so Send reports success.
  hub.DropReplies(1);
  ASSERT_EQ(Send(Frame(17, 4)), 65);
  EXPECT_FALSE(Next(5));
  // This reply is queued at once and left unread, so it comes out ahead of the reports inserted
  // below.
  ASSERT_EQ(Send(Frame(17, 6)), 65);
  HidData_t odd = Frame(17, 5, 2);
  // A number inserts that many status reports, a list inserts the given frames. The two calls add
  // up in order, so the queue becomes reply 6, two status reports, the odd frame and reply 20.
  hub.InsertBeforeNextReply(2);
  hub.InsertBeforeNextReply({odd});
  ASSERT_EQ(Send(Frame(17, 20)), 65);
  EXPECT_EQ(Next()->sub, 6);
  EXPECT_EQ(Next()->value_a, 19);
  EXPECT_EQ(Next()->value_a, 19);
  const auto inserted = Next();
  EXPECT_EQ(inserted->sub, 5);
  EXPECT_EQ(inserted->value_b, 2);
  EXPECT_EQ(Next()->sub, 20);
}

TEST_F(SimHubTest, InjectedFailuresHappenOnce) {
  hub.FailNextWrite();
  EXPECT_EQ(Send(Frame(17, 4)), -1);
  EXPECT_EQ(Send(Frame(17, 4)), 65);
  hub.FailNextRead();
  uint8_t in[64];
  EXPECT_EQ(hub.ReadTimeout(h, in, sizeof in, 0), -1);
  // The failed read took nothing from the queue: the reply to the second request is still there.
  EXPECT_EQ(hub.ReadTimeout(h, in, sizeof in, 0), 64);
}

TEST_F(SimHubTest, SilentHubSendsNothingAndFailsNothing) {
  hub.SetStatusRate(1000);
  hub.SetSilent(true);
  // Takes out whatever was queued before the hub fell silent.
  while (Next(0)) {
  }
  EXPECT_EQ(Send(Frame(17, 4)), 65);
  EXPECT_FALSE(Next(20));
  hub.SetSilent(false);
  EXPECT_TRUE(Next(100));
}

TEST_F(SimHubTest, InjectedReportArrivesAsGiven) {
  HidData_t raw;
  // Gives the 64 bytes the values 0xC0 to 0xFF, each used once, so a changed or moved byte is
  // caught.
  for (int i = 0; i < 64; ++i) raw.bytes()[i] = static_cast<uint8_t>(0xC0 ^ i);
  hub.Inject(raw);
  uint8_t in[64];
  ASSERT_EQ(hub.ReadTimeout(h, in, sizeof in, 0), 64);
  EXPECT_EQ(0, std::memcmp(in, raw.bytes(), 64));
}

// ---- Firmware updater ---------------------------------------------------------

class SimHubFirmwareTest : public SimHubTest {
 protected:
  // A short restart keeps the tests quick and well within the time that Reopen waits.
  void SetUp() override { hub.SetRestartDelay(milliseconds(20)); }
  // Waits for the hub to come back and opens it again.
  hid::HidPort::Handle Reopen() {
    // Looks up to 200 times, 2 ms apart, so for at least 400 ms. If the hub stays away, OpenPath
    // returns null, which callers check for.
    for (int i = 0; i < 200 && hub.Enumerate(0x1818, 2).empty(); ++i) std::this_thread::sleep_for(milliseconds(2));
    return hub.OpenPath(sim::kHubPath);
  }
  // Fills a packet with one value taken from its index, so packet 3 is 52 bytes of 0x13 and cannot
  // be mistaken for another.
  static Bytes PacketBytes(int k) { return Bytes(52, static_cast<uint8_t>(0x10 + k)); }
  // Returns the index of the packet that the hub asks for next. A timeout, another kind of frame
  // or a non-zero param, which marks a rejection, gives nullopt.
  std::optional<int32_t> GoAhead(hid::HidPort::Handle on, int ms = 50) {
    const auto r = Next(ms, on);
    if (!r || r->command != 16 || r->sub != 2 || r->param != 0) return std::nullopt;
    return r->value_b;
  }
};

TEST_F(SimHubFirmwareTest, RestartIntoUpdaterTransferAndComeBackUpdated) {
  ASSERT_EQ(Send(Frame(16, 4)), 65);
  uint8_t in[64];
  // The handle goes stale as soon as the restart begins, before the hub is listed again.
  EXPECT_EQ(hub.ReadTimeout(h, in, sizeof in, 0), -1);
  EXPECT_TRUE(hub.Enumerate(0x1818, 2).empty());
  const auto up = Reopen();
  ASSERT_NE(up, nullptr);
  // Release number 1 is how the updater shows itself; the ordinary hub has 0x0300.
  EXPECT_EQ(hub.Enumerate(0x1818, 2)[0].release_number, 1);

  // value_b is the length of the image in bytes.
  HidData_t start = Frame(16, 1, 150);
  start.value_a = 3;  // packetnum 3: indexes 0..3
  ASSERT_EQ(Send(start, up), 65);
  EXPECT_EQ(GoAhead(up), 0);
  for (int k = 0; k <= 3; ++k) {
    // A packet carries its index in value_b and its byte count in param.
    ASSERT_EQ(Send(Frame(16, 3, k, 52, PacketBytes(k)), up), 65);
    EXPECT_EQ(GoAhead(up), k + 1) << "after packet " << k;  // 4 = packetnum + 1 ends it
  }
  // The command that restarted the hub into the updater ends the transfer here and restarts it
  // once more.
  ASSERT_EQ(Send(Frame(16, 4, 4, 52), up), 65);
  const auto back = Reopen();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(hub.Enumerate(0x1818, 2)[0].release_number, 0x0300);
  EXPECT_EQ(hub.restarts(), 2);

  // The record of the transfer is still there after the restart.
  const auto fw = hub.Firmware();
  EXPECT_EQ(fw.packet_count, 3);
  EXPECT_EQ(fw.image_length, 150);
  EXPECT_TRUE(fw.ended);
  ASSERT_EQ(fw.packets.size(), 4u);
  for (int k = 0; k <= 3; ++k) {
    EXPECT_EQ(fw.packets[k].index, k);
    EXPECT_EQ(Bytes(fw.packets[k].bytes.begin(), fw.packets[k].bytes.end()), PacketBytes(k));
  }
  // The first two handles went stale in the restarts but must still be closed for the count to
  // reach zero.
  hub.Close(h);
  hub.Close(up);
  hub.Close(back);
  EXPECT_EQ(hub.open_handles(), 0);
}

TEST_F(SimHubFirmwareTest, UpdaterFaults) {
  hub.SetReleaseNumber(1);  // already in the updater: no restart needed
  HidData_t start = Frame(16, 1, 520);
  start.value_a = 10;
  // After packet 1 arrives the hub asks for 1 again, once, instead of for 2.
  hub.RepeatPacketOnce(1);
  // Packet 2 is still answered with a go-ahead for 3; the silence begins with the packet after it.
  hub.StallFirmwareAfter(2);
  ASSERT_EQ(Send(start), 65);
  EXPECT_EQ(GoAhead(h), 0);
  ASSERT_EQ(Send(Frame(16, 3, 0, 52, PacketBytes(0))), 65);
  EXPECT_EQ(GoAhead(h), 1);
  ASSERT_EQ(Send(Frame(16, 3, 1, 52, PacketBytes(1))), 65);
  EXPECT_EQ(GoAhead(h), 1) << "asked again";
  // Affects one go-ahead, which comes with param 7 in place of 0.
  hub.RejectNextGoAheads(1, 7);
  ASSERT_EQ(Send(Frame(16, 3, 1, 52, PacketBytes(1))), 65);
  const auto rejected = Next();
  ASSERT_TRUE(rejected);
  EXPECT_EQ(rejected->param, 7);
  ASSERT_EQ(Send(Frame(16, 3, 2, 52, PacketBytes(2))), 65);
  EXPECT_EQ(GoAhead(h), 3);
  ASSERT_EQ(Send(Frame(16, 3, 3, 52, PacketBytes(3))), 65);
  EXPECT_FALSE(Next(5)) << "stalled after packet 2";
  // Packets 0, 1, 1, 2 and 3: the repeat and the unanswered packet are recorded too.
  EXPECT_EQ(hub.Firmware().packets.size(), 5u);
}

TEST_F(SimHubFirmwareTest, ConfigurationCommandsAreIgnoredInTheUpdater) {
  hub.SetReleaseNumber(1);
  ASSERT_EQ(Send(Frame(18, 4, 0, 0, {9})), 65);
  ASSERT_EQ(Send(Frame(17, 4)), 65);
  // One check for both requests: neither the write nor the read may produce a report.
  EXPECT_FALSE(Next(5));
  EXPECT_EQ(hub.Configuration().car, 0);
}

// ---- Demo ---------------------------------------------------------------------

TEST_F(SimHubTest, DemoConfigurationAndLivelyValues) {
  hub.FillDemoConfiguration();
  const SKelvane_Flash demo = hub.Configuration();
  EXPECT_STREQ(reinterpret_cast<const char*>(demo.factory.user_name), "Demo Team");
  for (int y = 0; y < 10; ++y) EXPECT_EQ(demo.rpm_steps[y], 9000 - 500 * y);
  // The map has nine entries to a row, so entry 9 * 5 is the first of row 5.
  EXPECT_NE(demo.rpm_map[0].H, demo.rpm_map[9 * 5].H);  // red top row, green lower down

  hub.SetLively(true);
  hub.Flood(2);
  // Skips page 0, because the RPM is on page 1.
  Next(0);
  const auto second = Next(0);
  ASSERT_TRUE(second);
  // Low byte first: 0xDC and 0x05 give 220 + 5 * 256 = 1500.
  const int rpm = second->data[4] | (second->data[5] << 8);
  EXPECT_GE(rpm, 1500);
  EXPECT_LE(rpm, 9500);
}

}  // namespace
