// The poll loop and the full read against the simulated hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "device/CKelvane.h"
#include "sim/SimHub.h"

using namespace std::chrono;

namespace {

class PollLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    SetHidPort(hub);
    link = std::make_unique<CKelvane>(&image);
  }
  void TearDown() override {
    link.reset();
    SetHidPort(nullptr);
  }
  void Pass() { LinkPass(*link, data_ready, [this] { ++progress; }); }
  // The image equals the hub's configuration except bytes no command carries.
  void ExpectImageIsHubs() {
    const SKelvane_Flash want = hub->Configuration();
    for (std::size_t i = 0; i < img::kSize; ++i) {
      if ((i >= 1 && i <= 8) || i >= 2049) continue;
      ASSERT_EQ(image.at(i), want.at(i)) << "offset " << i;
    }
  }

  SKelvane_Flash image;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<CKelvane> link;
  std::atomic<bool> data_ready{false};
  int progress = 0;
};

TEST_F(PollLoopTest, FirstPassConnectsAndReadsEverythingInOrder) {
  hub->SetStatusRate(1000);
  const auto t0 = steady_clock::now();
  Pass();
  const auto took = duration_cast<milliseconds>(steady_clock::now() - t0).count();
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_EQ(link->just_connected.load(), 1);
  EXPECT_TRUE(data_ready.load());
  EXPECT_EQ(progress, 1);
  EXPECT_GE(took, 350);  // 35 pauses of 10 ms
  ExpectImageIsHubs();

  // The requests, in the hub's order.
  std::vector<std::pair<int, int>> want = {{6, -1}, {4, -1}, {1, -1}, {7, -1}, {2, -1}};
  for (int i = 0; i < 28; ++i) want.push_back({5, i});
  want.push_back({9, -1});
  for (int p = 0; p < 7; ++p) want.push_back({8, p});
  for (int s : {16, 17, 18, 19, 20}) want.push_back({s, -1});
  std::vector<std::pair<int, int>> got;
  for (const HidData_t& f : hub->ReceivedFrames()) {
    EXPECT_EQ(f.command, 17);
    got.push_back({f.sub, f.sub == 5 || f.sub == 8 ? int32_t{f.value_b} : -1});
  }
  EXPECT_EQ(got, want);
}

TEST_F(PollLoopTest, OtherFirmwareIsNeverRead) {
  // Older, a minor release, and newer firmware alike.
  for (const uint16_t release : {uint16_t{0x0200}, uint16_t{0x0301}, uint16_t{0x0400}}) {
    hub->SetReleaseNumber(release);
    link->CloseHandle();
    link->connected = 0;
    Pass();
    EXPECT_EQ(link->connected.load(), 1) << release;
    EXPECT_EQ(link->revision.load(), release);
    EXPECT_FALSE(data_ready.load()) << release;
    EXPECT_TRUE(hub->Received().empty()) << release;
  }
}

TEST_F(PollLoopTest, UnplugDuringTheFullReadThenReplugReadsEverythingAgain) {
  std::thread unplugger([this] {
    std::this_thread::sleep_for(milliseconds(120));  // within the names
    hub->Unplug();
  });
  Pass();
  unplugger.join();
  EXPECT_EQ(link->connected.load(), 0);
  EXPECT_EQ(link->needs_full_read.load(), 1);
  EXPECT_FALSE(data_ready.load());  // a partial image is not shown as the hub's

  data_ready = false;
  hub->MutateConfiguration([](SKelvane_Flash& f) { f.at(img::kCanRate) = 3; });
  hub->Plug();
  hub->ClearReceived();
  Pass();
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_TRUE(data_ready.load());
  ExpectImageIsHubs();
  EXPECT_EQ(image.at(img::kCanRate), 3);
  EXPECT_LE(hub->open_handles(), 1);  // the lost handle was closed
}

TEST_F(PollLoopTest, HandledConnectionIsNotReadAgain) {
  Pass();
  link->just_connected = 0;  // what the progress handler does
  link->needs_full_read = 0;
  data_ready = false;
  hub->ClearReceived();
  hub->SetStatusRate(500);
  for (int i = 0; i < 5; ++i) Pass();
  EXPECT_FALSE(data_ready.load());
  EXPECT_TRUE(hub->Received().empty());
  EXPECT_EQ(progress, 6);
}

TEST_F(PollLoopTest, AbsentHubIsRetriedWithoutLeakingHandles) {
  hub->Unplug();
  for (int i = 0; i < 50; ++i) Pass();
  EXPECT_EQ(link->connected.load(), 0);
  EXPECT_EQ(hub->total_opens(), 0);
  hub->Plug();
  Pass();
  EXPECT_EQ(link->connected.load(), 1);
  for (int round = 0; round < 5; ++round) {
    hub->Unplug();
    Pass();
    hub->Plug();
    Pass();
  }
  EXPECT_EQ(hub->open_handles(), 1);
}

TEST_F(PollLoopTest, LiveValuesAreCurrentWhenTheHubStreamsFast) {
  link->needs_full_read = 0;  // status only
  hub->SetNumbered(true);
  hub->SetStatusRate(1000);
  Pass();  // connect
  for (int i = 0; i < 30; ++i) {
    link->ReadInput();
    const sim::NewestReport newest = hub->Newest();
    link->Pause(10);
    const int shown = link->live_input[57].load() * 256 + link->live_input[56].load();
    // Only what arrived during the last moment can be newer than what is shown.
    EXPECT_LE(static_cast<int>(newest.sequence & 0xFFFF) - shown, 2) << "pass " << i;
  }
}

TEST_F(PollLoopTest, BothPagesOfOnePassAreApplied) {
  link->needs_full_read = 0;
  Pass();
  hub->SetLive(3, 9);
  hub->SetLive(56, 77);
  hub->Flood(2);  // a first page, then a second page
  Pass();
  EXPECT_EQ(link->live_input[3].load(), 9);
  EXPECT_EQ(link->live_input[56].load(), 77);
}

TEST_F(PollLoopTest, FloodDoesNotStallAPassBeyondTheBound) {
  link->needs_full_read = 0;
  Pass();
  hub->Flood(10000);
  const auto t0 = steady_clock::now();
  Pass();
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 200);
  EXPECT_EQ(link->connected.load(), 1);
}

TEST_F(PollLoopTest, FullReadSaysWhetherEveryCommandWasAnswered) {
  link->ReadInput();  // connects
  EXPECT_TRUE(FullRead(*link));
  hub->DropReplies(1);  // GetCan's first reply is lost; its retry gets one
  hub->ClearReceived();
  EXPECT_TRUE(FullRead(*link));
  EXPECT_EQ(hub->ReceivedFrames().size(), 47u);
  hub->DropReplies(2);  // and its retry's too: the read ends there
  hub->ClearReceived();
  EXPECT_FALSE(FullRead(*link));
  EXPECT_EQ(hub->ReceivedFrames().size(), 2u);
  EXPECT_EQ(link->connected.load(), 1);
}

// Connected after the full read, as the studio leaves the link once it has
// shown what was read.
void Settle(CKelvane& link) {
  link.just_connected = 0;
  link.needs_full_read = 0;
}

TEST_F(PollLoopTest, AHubThatGoesQuietWhileConnectedCountsAsNotAnswering) {
  hub->SetStatusRate(500);
  Pass();
  ASSERT_TRUE(data_ready.exchange(false));
  Settle(*link);
  hub->SetSilent(true);  // still enumerated; no report, no reply
  const auto quiet = steady_clock::now();
  while (link->connected.load() && steady_clock::now() - quiet < seconds(5)) Pass();
  const auto noticed = steady_clock::now() - quiet;
  EXPECT_EQ(link->connected.load(), 0);
  EXPECT_GE(noticed, milliseconds(CKelvane::kSilenceMs));
  // The silence, then the one question that goes unanswered.
  EXPECT_LT(noticed, milliseconds(CKelvane::kSilenceMs + CKelvane::kCommandTimeoutMs + 500));
  EXPECT_EQ(hub->open_handles(), 0);
  EXPECT_FALSE(link->Unanswered());
  Pass();  // connects again; its full read goes unanswered: now the studio says so
  EXPECT_TRUE(link->Unanswered());
  hub->SetSilent(false);
  Pass();
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_TRUE(data_ready.load());
  EXPECT_FALSE(link->Unanswered());
}

// Connected and settled on a streaming hub, then its stream stops; the
// passes run until `until` holds or `limit` is up.
class StoppedStreamTest : public PollLoopTest {
 protected:
  void SetUp() override {
    PollLoopTest::SetUp();
    hub->SetStatusRate(500);
    hub->SetLive(3, 7);
    Pass();
    ASSERT_TRUE(data_ready.exchange(false));
    Settle(*link);
    ASSERT_EQ(link->live_input[3].load(), 7);
    opens = hub->total_opens();
    hub->SetStatusRate(0);  // the reports stop; commands are still answered
    hub->ClearReceived();
    stopped_at = steady_clock::now();
  }
  template <class F>
  steady_clock::duration PassUntil(F until, milliseconds limit) {
    while (!until() && steady_clock::now() - stopped_at < limit) Pass();
    return steady_clock::now() - stopped_at;
  }
  int opens = 0;
  steady_clock::time_point stopped_at;
};

TEST_F(StoppedStreamTest, AHubThatStillAnswersKeepsItsConnectionAndIsNotReadAgain) {
  const auto noticed = PassUntil([&] { return link->stream_stopped.load(); }, seconds(4));
  EXPECT_TRUE(link->stream_stopped.load());
  EXPECT_GE(noticed, milliseconds(CKelvane::kSilenceMs));
  EXPECT_LT(noticed, milliseconds(CKelvane::kSilenceMs + 500));
  const SKelvane_Flash before = image;
  hub->MutateConfiguration([](SKelvane_Flash& c) { c.at(img::kCar) ^= 0xFF; });  // a question must not store
  PassUntil([] { return false; }, milliseconds(2 * CKelvane::kSilenceMs + 400));
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_TRUE(link->stream_stopped.load());
  EXPECT_EQ(hub->total_opens(), opens) << "no new connection";
  EXPECT_EQ(link->unanswered_reads.load(), 0);
  EXPECT_FALSE(data_ready.load()) << "no full read";
  EXPECT_EQ(std::memcmp(image.bytes(), before.bytes(), img::kSize), 0);
  EXPECT_EQ(link->live_input[3].load(), 7) << "the last values stay";
  // One short read every 2 s, nothing else.
  const std::vector<HidData_t> sent = hub->ReceivedFrames();
  ASSERT_EQ(sent.size(), 2u);
  for (const HidData_t& f : sent) {
    EXPECT_EQ(f.command, 17);
    EXPECT_EQ(f.sub, 4);
  }
  // The stream comes back: so do the live values.
  hub->SetLive(3, 9);
  hub->SetStatusRate(500);
  PassUntil([&] { return !link->stream_stopped.load() && link->live_input[3].load() == 9; }, seconds(6));
  EXPECT_FALSE(link->stream_stopped.load());
  EXPECT_EQ(link->live_input[3].load(), 9);
  EXPECT_EQ(hub->total_opens(), opens);
}

TEST_F(StoppedStreamTest, AStoppedHubThatThenAnswersNothingIsDropped) {
  PassUntil([&] { return link->stream_stopped.load(); }, seconds(4));
  ASSERT_TRUE(link->stream_stopped.load());
  hub->SetSilent(true);
  const auto silent_at = steady_clock::now();
  PassUntil([&] { return !link->connected.load(); }, seconds(8));
  EXPECT_EQ(link->connected.load(), 0);
  // Until the next question, and that question's wait.
  EXPECT_LT(steady_clock::now() - silent_at, milliseconds(CKelvane::kSilenceMs + CKelvane::kCommandTimeoutMs + 500));
  EXPECT_FALSE(link->stream_stopped.load());
  EXPECT_EQ(link->unanswered_reads.load(), 1);
}

TEST_F(PollLoopTest, ASlowStreamIsNoSilence) {
  hub->SetStatusRate(2);  // a report every 500 ms
  Pass();
  Settle(*link);
  const auto t0 = steady_clock::now();
  while (steady_clock::now() - t0 < milliseconds(CKelvane::kSilenceMs + 600)) Pass();
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_EQ(link->unanswered_reads.load(), 0);
}

// Passes the hub's reports on, but never the reply to one indexed request.
class LosesOneReply : public hid::ForwardingPort {
 public:
  LosesOneReply(std::shared_ptr<hid::HidPort> hub, uint8_t sub, int32_t index)
      : ForwardingPort(std::move(hub)), sub_(sub), index_(index) {}
  int ReadTimeout(Handle h, uint8_t* data, std::size_t length, int milliseconds) override {
    const int n = ForwardingPort::ReadTimeout(h, data, length, milliseconds);
    HidData_t f;
    std::memcpy(f.bytes(), data, std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), 64));
    if (n >= 12 && f.command == 17 && f.sub == sub_ && f.value_b == index_) return 0;
    return n;
  }

 private:
  uint8_t sub_;
  int32_t index_;
};

TEST_F(PollLoopTest, AnIndexedRequestUnansweredOnItsRetryEndsTheFullRead) {
  struct Lost {
    uint8_t sub;
    int32_t index;
  };
  for (const Lost lost : {Lost{5, 17}, Lost{8, 6}}) {  // a name and an RPM page, both past the first
    SetHidPort(std::make_shared<LosesOneReply>(hub, lost.sub, lost.index));
    link->CloseHandle();
    link->connected = 0;
    link->ReadInput();
    ASSERT_EQ(link->connected.load(), 1);
    hub->ClearReceived();
    EXPECT_FALSE(FullRead(*link));
    const auto frames = hub->ReceivedFrames();
    ASSERT_GE(frames.size(), 2u);
    // The lost request twice, and nothing after it.
    for (const HidData_t& f : {frames[frames.size() - 2], frames.back()}) {
      EXPECT_EQ(f.sub, lost.sub);
      EXPECT_EQ(int32_t{f.value_b}, lost.index);
    }
  }
}

}  // namespace
