// The link against a hub that misbehaves: lost replies, a fast status
// stream, writes that block, and the spacing of indexed commands.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "device/CKelvane.h"
#include "sim/SimHub.h"

using namespace std::chrono;

namespace {

// Passes everything to the hub; while closed, writes wait at the gate. A
// write may take `write_cost` before the hub has the frame.
class GatedPort : public hid::ForwardingPort {
 public:
  using ForwardingPort::ForwardingPort;
  int Write(Handle h, const uint8_t* data, std::size_t length) override {
    std::unique_lock lock(m_);
    ++waiting_;
    cv_.notify_all();
    cv_.wait(lock, [this] { return open_; });
    --waiting_;
    const microseconds cost = write_cost;
    lock.unlock();
    if (cost.count() > 0) std::this_thread::sleep_for(cost);
    return ForwardingPort::Write(h, data, length);
  }
  std::atomic<microseconds> write_cost{microseconds(0)};
  void SetOpen(bool open) {
    std::lock_guard lock(m_);
    open_ = open;
    cv_.notify_all();
  }
  void AwaitWriter() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return waiting_ > 0; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = true;
  int waiting_ = 0;
};

class HubFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    gate = std::make_shared<GatedPort>(hub);
    SetHidPort(gate);
    link = std::make_unique<CKelvane>(&image);
  }
  void TearDown() override {
    gate->SetOpen(true);
    link.reset();
    SetHidPort(nullptr);
  }
  void Pass() { LinkPass(*link, data_ready, [] {}); }
  bool ImageIsHubs() {
    const SKelvane_Flash want = hub->Configuration();
    for (std::size_t i = 0; i < img::kSize; ++i)
      if (!((i >= 1 && i <= 8) || i >= 2049) && image.at(i) != want.at(i)) return false;
    return true;
  }

  SKelvane_Flash image;
  std::shared_ptr<sim::SimHub> hub;
  std::shared_ptr<GatedPort> gate;
  std::unique_ptr<CKelvane> link;
  std::atomic<bool> data_ready{false};
};

TEST_F(HubFaultsTest, FastStatusStreamLosesNoReply) {
  // 8000 reports a second into a 64-report queue: each request finds the
  // queue full unless what waits is read away first.
  hub->SetStatusRate(8000);
  hub->SetLive(3, 77);
  link->ReadInput();
  ASSERT_EQ(link->connected.load(), 1);
  EXPECT_TRUE(FullRead(*link));
  EXPECT_TRUE(ImageIsHubs());
  EXPECT_EQ(link->live_input[3].load(), 77);  // status read away is applied, as a pass does
}

TEST_F(HubFaultsTest, UnansweredFullReadIsNoConnection) {
  hub->SetStatusRate(8000);  // so that a lost reply is given up on after 1000 reports
  for (int round = 1; round <= 2; ++round) {
    hub->DropReplies(2);  // GetCan and its retry go unanswered
    Pass();
    EXPECT_EQ(link->connected.load(), 0) << round;
    EXPECT_EQ(link->needs_full_read.load(), 1) << round;
    EXPECT_FALSE(data_ready.load()) << round;
    EXPECT_EQ(hub->open_handles(), 0) << "the handle is closed at once";
    EXPECT_EQ(link->Unanswered(), round == 2) << round;
  }
  EXPECT_EQ(hub->ReceivedFrames().size(), 4u) << "no command after the unanswered one";

  Pass();  // the hub answers again
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_TRUE(data_ready.load());
  EXPECT_FALSE(link->Unanswered());
  EXPECT_TRUE(ImageIsHubs());
}

TEST_F(HubFaultsTest, OneUnansweredReadThenAnAnsweredOneNeverShowsTheNotice) {
  hub->SetStatusRate(8000);
  for (int round = 0; round < 2; ++round) {
    hub->DropReplies(2);
    Pass();
    EXPECT_EQ(link->connected.load(), 0);
    EXPECT_FALSE(link->Unanswered()) << round;
    Pass();  // answered: the count starts again
    EXPECT_EQ(link->connected.load(), 1);
    EXPECT_FALSE(link->Unanswered()) << round;
    link->just_connected = 1;  // as a new connection, so that the next pass reads again
    link->needs_full_read = 1;
  }
}

TEST_F(HubFaultsTest, AFrameSentAndWaitedForGoesOutAfterWritesAlreadyHandedOver) {
  link->ReadInput();
  hub->ClearReceived();
  gate->SetOpen(false);
  link->SetCAN(1);
  gate->AwaitWriter();  // the first on its way, the second queued behind it
  link->SetCAN(2);
  std::thread restart([this] {
    link->SendFrame([](HidData_t& f) {
      f.command = 16;  // as the firmware restart builds its frame
      f.sub = 1;
    });
  });
  std::this_thread::sleep_for(milliseconds(20));
  gate->SetOpen(true);
  restart.join();
  ASSERT_TRUE(link->FlushWrites());
  const auto frames = hub->ReceivedFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].data[0], 1);
  EXPECT_EQ(frames[1].data[0], 2);
  EXPECT_EQ(frames[2].command, 16);
}

TEST_F(HubFaultsTest, ALinkDestroyedWithFramesQueuedSendsThemFirst) {
  link->ReadInput();
  hub->ClearReceived();
  gate->SetOpen(false);
  for (uint8_t i = 0; i < 4; ++i) link->SetName(i);
  gate->AwaitWriter();
  std::thread end([this] { link.reset(); });
  std::this_thread::sleep_for(milliseconds(20));
  gate->SetOpen(true);
  end.join();
  const auto frames = hub->ReceivedFrames();
  ASSERT_EQ(frames.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(int32_t{frames[static_cast<std::size_t>(i)].value_b}, i);
  EXPECT_EQ(hub->open_handles(), 0);
}

TEST_F(HubFaultsTest, WritesGoOutInOrderWithTheImageAsItWasAtTheCall) {
  link->ReadInput();
  hub->ClearReceived();
  gate->SetOpen(false);  // the hub blocks every write
  image.at(img::kLedBrightness) = 100;
  EXPECT_TRUE(link->SetBrightness(1));  // returns while the write is blocked
  gate->AwaitWriter();
  image.at(img::kLedBrightness) = 200;
  link->SetBrightness(1);
  link->SetFunction(4, 13, 0);
  gate->SetOpen(true);
  EXPECT_TRUE(link->FlushWrites());
  const auto frames = hub->ReceivedFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].sub, 3);
  EXPECT_EQ(frames[0].data[0], 100);
  EXPECT_EQ(frames[1].sub, 3);
  EXPECT_EQ(frames[1].data[0], 200);
  EXPECT_EQ(frames[2].sub, 2);
  // A field the last command did not name keeps what the one before left.
  EXPECT_EQ(frames[2].param, 13);
  EXPECT_EQ(frames[2].data[1], 4);
}

// A drag hands over a write per pointer move. Each reaches the hub, in order,
// whether the writer is asleep, busy or looking for the next one after a write.
TEST_F(HubFaultsTest, AStreamOfWritesReachesTheHubWholeAndInOrder) {
  link->ReadInput();
  hub->ClearReceived();
  int sent = 0;
  auto send = [&] {
    image.at(img::kLedBrightness) = static_cast<uint8_t>(sent++);
    link->SetBrightness(1);
  };
  for (int i = 0; i < 200; ++i) {
    send();
    if (i % 20 == 19) {
      EXPECT_TRUE(link->FlushWrites());  // the writer then looks for more
    }
  }
  // Long after the last write the writer sleeps; a new one wakes it.
  std::this_thread::sleep_for(milliseconds(2 * CKelvane::kWriterLooks));
  send();
  EXPECT_TRUE(link->FlushWrites());
  const auto frames = hub->ReceivedFrames();
  ASSERT_EQ(frames.size(), 201u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i].sub, 3) << i;
    ASSERT_EQ(frames[i].data[0], static_cast<uint8_t>(i)) << i;
  }
}

TEST_F(HubFaultsTest, AWriteFromBeforeALossIsNotSentToTheNextConnection) {
  link->ReadInput();
  gate->SetOpen(false);
  link->SetCAN(1);
  gate->AwaitWriter();  // the first write is on its way; the second waits its turn
  link->SetCAN(2);
  hub->Unplug();
  gate->SetOpen(true);
  EXPECT_FALSE(link->FlushWrites());
  EXPECT_EQ(link->connected.load(), 0);
  hub->Plug();
  hub->ClearReceived();
  link->ReadInput();
  ASSERT_EQ(link->connected.load(), 1);
  EXPECT_TRUE(link->FlushWrites());
  EXPECT_TRUE(hub->ReceivedFrames().empty());
}

// Every frame after an indexed command (a name or an RPM page) reaches the
// hub at least 10 ms after the command ended: a write ends with its send, a
// read with its reply, which the hub makes `reply_delay` after the request.
void ExpectIndexedGaps(const sim::SimHub& hub, microseconds reply_delay = microseconds(0)) {
  const auto frames = hub.ReceivedFrames();
  const auto times = hub.ReceivedTimes();
  ASSERT_EQ(frames.size(), times.size());
  int gaps = 0;
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    const HidData_t& f = frames[i];
    if ((f.command != 17 && f.command != 18) || (f.sub != 5 && f.sub != 8)) continue;
    ++gaps;
    const auto ended = times[i] + (f.command == 17 ? reply_delay : microseconds(0));
    EXPECT_GE(times[i + 1] - ended, milliseconds(CKelvane::kIndexedGapMs))
        << "after frame " << i << " (command " << int{f.command} << ", sub " << int{f.sub} << ")";
  }
  EXPECT_GT(gaps, 0);
}

// The hub's pause after each indexed command, with replies quick and slow
// and writes that cost the port nothing or several milliseconds.
struct PauseCase {
  const char* name;
  microseconds reply_delay, write_cost;
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }
class IndexedPauses : public HubFaultsTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(IndexedPauses, RunFromTheReplyForReadsAndFromTheSendForWrites) {
  hub->SetReplyDelay(GetParam().reply_delay);
  gate->write_cost = GetParam().write_cost;
  link->ReadInput();
  hub->ClearReceived();
  EXPECT_TRUE(FullRead(*link));
  for (uint8_t i = 0; i < 4; ++i) link->SetName(i);
  link->SetRpm(0);
  link->SetCAN(0);
  ASSERT_TRUE(link->FlushWrites());
  ExpectIndexedGaps(*hub, GetParam().reply_delay);
}

INSTANTIATE_TEST_SUITE_P(Hubs, IndexedPauses,
                         ::testing::Values(PauseCase{"Quick", microseconds(300), microseconds(0)},
                                           PauseCase{"SlowReplies", microseconds(5000), microseconds(0)},
                                           PauseCase{"SlowWrites", microseconds(300), microseconds(4000)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HubFaultsTest, IndexedReadsAreSpacedFrameToFrameEvenWithWritesBetween) {
  hub->SetStatusRate(2000);
  hub->SetReplyDelay(microseconds(800));
  link->ReadInput();
  hub->ClearReceived();
  std::thread editor([this] {
    // The user edits while the names are read.
    for (int i = 0; i < 20; ++i) {
      link->SetFunction(static_cast<uint8_t>(i % 12), 13, 0);
      std::this_thread::sleep_for(milliseconds(7));
    }
  });
  EXPECT_TRUE(FullRead(*link));
  editor.join();
  ASSERT_TRUE(link->FlushWrites());
  ExpectIndexedGaps(*hub);
}

TEST_F(HubFaultsTest, IndexedWritesHandedOverAtOnceAreSpacedAtTheHub) {
  link->ReadInput();
  hub->ClearReceived();
  // What the RPM page's "Done" and the names page's "Done" hand over.
  for (uint8_t p = 0; p < 8; ++p) link->SetRpm(p);
  link->SetRpmInterval();
  for (uint8_t i = 0; i < 28; ++i) link->SetName(i);
  link->SetCAN(0);
  ASSERT_TRUE(link->FlushWrites());
  EXPECT_EQ(hub->ReceivedFrames().size(), 38u);
  ExpectIndexedGaps(*hub);
}

}  // namespace
