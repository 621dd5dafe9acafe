// The firmware transfer against the simulated hub's updater.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "device/CKelvane.h"
#include "device/Firmware.h"
#include "sim/SimHub.h"

using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

// Runs FirmwareUpdate against a simulated hub and checks both ends: the outcome and flags on the
// host, and the frames and packets the hub recorded. The fixture connects a fresh SimHub; a test
// then prepares the file and any fault of the hub and calls Run(). Connect() replaces hub, link
// and options, so a test that needs another release calls it before setting anything else.
// Forwarding ports sit between link and hub where a write must be timed or fail. Pattern's bytes
// repeat only after 251 and stay below 0xFF, so misplaced packets and padding show up in the
// comparison.
std::vector<uint8_t> Pattern(std::size_t n) {
  std::vector<uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + 3) % 251);
  return bytes;
}

// Passes everything to the hub and notes when the first frame was written.
class FirstWriteClock : public hid::ForwardingPort {
 public:
  using ForwardingPort::ForwardingPort;
  // The time is taken before the frame is passed on, so the hub's own handling isn't counted. The
  // lock is released before forwarding, so the two getters don't wait for a slow write.
  int Write(Handle h, const uint8_t* data, std::size_t length) override {
    {
      std::lock_guard l(m_);
      if (!first_) first_ = steady_clock::now();
    }
    return ForwardingPort::Write(h, data, length);
  }
  bool written() {
    std::lock_guard l(m_);
    return first_.has_value();
  }
  steady_clock::time_point first_write() {
    std::lock_guard l(m_);
    // Without a write this is the clock's epoch, which would look like a very early frame. Check
    // written() first.
    return first_.value_or(steady_clock::time_point{});
  }

 private:
  std::mutex m_;
  std::optional<steady_clock::time_point> first_;
};

class FirmwareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process ID separates test programs running side by side, the counter the tests within
    // one program.
    dir = fs::temp_directory_path() /
          ("kelvane-fw-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(dir);
    Connect(0x0301);
  }
  void TearDown() override {
    // The link goes before the port, because its destructor still sends queued frames and closes
    // its handle through it. The error code keeps a failed clean-up from throwing.
    link.reset();
    SetHidPort(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Safe to call again in a test: the old link is destroyed while its hub is still the port. The
  // new port must be set before ReadInput(), which opens the hub. A failed assertion here leaves
  // only this method, not the test.
  void Connect(uint16_t release) {
    link.reset();
    hub = std::make_shared<sim::SimHub>(release);
    hub->SetRestartDelay(milliseconds(30));
    SetHidPort(hub);
    link = std::make_unique<CKelvane>(&image);
    link->ReadInput();
    ASSERT_EQ(link->connected.load(), 1);
    link->updating.store(1);  // as the progress handler does before the dialog opens
    options = {};
    // The hub's restart delay of 30 ms fits well inside this wait.
    options.restart_wait_ms = 150;
    options.first_goahead_wait_ms = 2000;
    options.packet_goahead_wait_ms = 50;
    options.stop_companion = [this] { ++stops; };
    options.start_companion = [this] { ++starts; };
  }
  std::string WriteFile(const std::vector<uint8_t>& bytes) {
    const fs::path p = dir / "can_1.bin";
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  FirmwareResult Run() { return FirmwareUpdate(*link, options, state); }

  // Every packet the hub received carries the image's bytes at its index.
  void ExpectPacketsMatch(const std::vector<uint8_t>& file) {
    // Reads the packetnum that the update stored, so this is called after Run(). An empty packet
    // list passes, so tests that need packets check the outcome or the count as well. For a
    // 3000-byte file, packet 57 starts at byte 2964: 36 bytes come from the file and the other 16
    // must be 0xFF.
    const uint32_t packetnum = state.packetnum.load();
    for (const auto& p : hub->Firmware().packets) {
      ASSERT_GE(p.index, 0);
      ASSERT_LE(static_cast<uint32_t>(p.index), packetnum) << "packet index past packetnum";
      for (std::size_t i = 0; i < kFirmwarePacket; ++i) {
        const std::size_t at = static_cast<std::size_t>(p.index) * kFirmwarePacket + i;
        const uint8_t want = at < file.size() ? file[at] : 0xFF;
        ASSERT_EQ(p.bytes[i], want) << "packet " << p.index << " byte " << i;
      }
    }
  }

  fs::path dir;
  SKelvane_Flash image;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<CKelvane> link;
  FirmwareOptions options;
  FirmwareState state;
  int stops = 0;
  int starts = 0;
};

TEST_F(FirmwareTest, CompleteUpdateFromOtherFirmware) {
  const auto file = Pattern(10000);
  options.file_path = WriteFile(file);
  hub->SetUpdatedRelease(0x0300);

  const FirmwareResult r = Run();
  ASSERT_EQ(r.outcome, FirmwareOutcome::kCompleted) << r.message;

  // Rounds up: 14096 / 52 is a little over 271, so packetnum is 272. Indices start at 0, which
  // makes 273 packets, and the last go-ahead asks for 273.
  const uint32_t packetnum = (10000 + 4096 + 51) / 52;
  EXPECT_EQ(state.packetnum.load(), packetnum);
  EXPECT_FALSE(state.running.load());
  EXPECT_EQ(link->updating.load(), 0);
  EXPECT_EQ(link->acknowledged.load(), 1);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(starts, 1);

  const auto frames = hub->ReceivedFrames();
  ASSERT_GE(frames.size(), 3u);
  // The restart request and the end frame share command 16 and sub 4, so their places at the two
  // ends of the list tell them apart.
  EXPECT_EQ(frames.front().command, 16);
  EXPECT_EQ(frames.front().sub, 4) << "restart request first";
  EXPECT_EQ(frames.back().command, 16);
  EXPECT_EQ(frames.back().sub, 4) << "end frame last";
  EXPECT_EQ(int{frames.back().param}, 52);
  EXPECT_EQ(int32_t{frames.back().value_b}, static_cast<int32_t>(packetnum + 1))
      << "the end frame carries the hub's last go-ahead";
  const auto fw = hub->Firmware();
  EXPECT_TRUE(fw.started);
  EXPECT_TRUE(fw.ended);
  EXPECT_EQ(fw.packet_count, static_cast<int32_t>(packetnum));
  EXPECT_EQ(fw.image_length, 10000 + 4096);
  // Every index 0..packetnum once, in order.
  ASSERT_EQ(fw.packets.size(), packetnum + 1);
  for (uint32_t k = 0; k <= packetnum; ++k) EXPECT_EQ(fw.packets[k].index, static_cast<int32_t>(k));
  ExpectPacketsMatch(file);
  EXPECT_GE(hub->restarts(), 1);
}

// File length + 4096 a multiple of 52, and one byte more; the updater gets
// no restart request.
class FirmwareSizes : public FirmwareTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FirmwareSizes, PacketCountRoundsUpAndPaddingIsFF) {
  Connect(sim::kUpdaterRelease);
  auto clock = std::make_shared<FirstWriteClock>(hub);
  SetHidPort(clock);
  ASSERT_TRUE(link->GetKelvaneHandle());  // every frame from here on goes through the clock
  const std::size_t n = GetParam();
  const auto file = Pattern(n);
  options.file_path = WriteFile(file);
  // Much longer than the fixture's 150 ms, so that a restart wait would stand out clearly against
  // the 2500 ms allowed below.
  options.restart_wait_ms = 5000;
  const auto started = steady_clock::now();
  const FirmwareResult r = Run();
  ASSERT_EQ(r.outcome, FirmwareOutcome::kCompleted) << r.message;
  // Judged up to the first frame only: the restart wait would come before
  // it, the transfer after it takes as long as the machine makes it. Half
  // the wait, as a wait may end a slice early.
  ASSERT_TRUE(clock->written());
  EXPECT_LT(clock->first_write() - started, milliseconds(options.restart_wait_ms / 2)) << "no restart wait";

  const uint32_t packetnum = static_cast<uint32_t>((n + 4096 + 51) / 52);
  EXPECT_EQ(state.packetnum.load(), packetnum);
  const auto frames = hub->ReceivedFrames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().sub, 1) << "an updater gets no restart request";
  // The last index is packetnum itself, not packetnum - 1, even when the length divides evenly.
  EXPECT_EQ(hub->Firmware().packets.back().index, static_cast<int32_t>(packetnum));
  ExpectPacketsMatch(file);
}

// The lengths are 1104 bytes, which gives exactly 5200 / 52 = 100, 1105 bytes, which rounds up to
// 101, a single byte, which gives 79, and the largest file accepted.
INSTANTIATE_TEST_SUITE_P(Lengths, FirmwareSizes,
                         ::testing::Values(52 * 100 - 4096, 52 * 100 - 4096 + 1, 1, kFirmwareMaxFile));

TEST_F(FirmwareTest, StatusStreamDuringTheTransferDropsNoGoAhead) {
  // The hub's input queue holds 64 reports; a reader that pauses after every
  // status report falls behind a fast stream and loses go-aheads.
  Connect(sim::kUpdaterRelease);
  // Set after Connect(), which makes a new hub. At this rate 64 places fill up in 16 ms.
  hub->SetStatusRate(4000);
  const auto file = Pattern(6000);
  options.file_path = WriteFile(file);
  const FirmwareResult r = Run();
  ASSERT_EQ(r.outcome, FirmwareOutcome::kCompleted) << r.message;
  EXPECT_EQ(hub->dropped_reports(), 0u);
  ExpectPacketsMatch(file);
}

TEST_F(FirmwareTest, FirstGoAheadPastPacketnumEndsAtOnce) {
  Connect(sim::kUpdaterRelease);
  options.file_path = WriteFile(Pattern(3000));
  // packetnum is 137 for this file, so the hub asks for 142.
  const int32_t beyond = (3000 + 4096 + 51) / 52 + 5;
  HidData_t go_ahead;
  go_ahead.command = 16;
  go_ahead.sub = 2;
  go_ahead.value_b = beyond;
  hub->InsertBeforeNextReply({go_ahead});  // ahead of the start frame's own go-ahead
  const FirmwareResult r = Run();
  ASSERT_EQ(r.outcome, FirmwareOutcome::kCompleted) << r.message;
  EXPECT_TRUE(hub->Firmware().packets.empty());
  EXPECT_TRUE(hub->Firmware().ended);
  const auto frames = hub->ReceivedFrames();
  ASSERT_EQ(frames.size(), 2u) << "the start frame, then the end frame";
  EXPECT_EQ(frames.back().sub, 4);
  EXPECT_EQ(int{frames.back().param}, 52);
  // The end frame returns the hub's own number, 142, and not one worked out from packetnum.
  EXPECT_EQ(int32_t{frames.back().value_b}, beyond);
  EXPECT_EQ(link->updating.load(), 0);
}

TEST_F(FirmwareTest, HubAskingAgainGetsTheSamePacket) {
  Connect(sim::kUpdaterRelease);
  const auto file = Pattern(3000);
  options.file_path = WriteFile(file);
  hub->RepeatPacketOnce(7);
  ASSERT_EQ(Run().outcome, FirmwareOutcome::kCompleted);
  int sevens = 0;
  for (const auto& p : hub->Firmware().packets) sevens += p.index == 7;
  // The packet is sent once for each request. The comparison after this shows that both copies
  // carry the same bytes, so a repeated request doesn't move the transfer on.
  EXPECT_EQ(sevens, 2);
  ExpectPacketsMatch(file);
}

TEST_F(FirmwareTest, RejectedGoAheadIsNotAGoAhead) {
  Connect(sim::kUpdaterRelease);
  const auto file = Pattern(3000);
  options.file_path = WriteFile(file);
  hub->RejectNextGoAheads(1);  // the first go-ahead carries a non-zero status
  // This wait is expected to run out, so it is cut from 2000 ms to keep the test short.
  options.first_goahead_wait_ms = 300;
  const FirmwareResult r = Run();
  // The first go-ahead never came: nothing was sent beyond the start frame.
  EXPECT_EQ(r.outcome, FirmwareOutcome::kFailed);
  EXPECT_TRUE(hub->Firmware().packets.empty());
}

TEST_F(FirmwareTest, StalledHubFailsWithinBoundsAndNeverPassesPacketnum) {
  Connect(sim::kUpdaterRelease);
  const auto file = Pattern(3000);
  options.file_path = WriteFile(file);
  hub->StallFirmwareAfter(20);
  const auto started = steady_clock::now();
  const FirmwareResult r = Run();
  const auto took = steady_clock::now() - started;
  EXPECT_EQ(r.outcome, FirmwareOutcome::kFailed);
  EXPECT_FALSE(r.message.empty());
  EXPECT_LT(took, seconds(5));
  // A failed transfer leaves its flags standing, unlike a completed one, which clears both and
  // starts the companion again.
  EXPECT_TRUE(state.running.load());
  EXPECT_EQ(link->updating.load(), 1) << "the poll loop stays paused";
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(hub->Firmware().ended) << "no end frame after a failure";
  ExpectPacketsMatch(file);  // also: no index past packetnum
}

TEST_F(FirmwareTest, StallAtTheLastPacketFails) {
  Connect(sim::kUpdaterRelease);
  const std::size_t n = 52 * 100 - 4096;  // packetnum 100
  const auto file = Pattern(n);
  options.file_path = WriteFile(file);
  hub->StallFirmwareAfter(99);  // packet 100 is never confirmed
  EXPECT_EQ(Run().outcome, FirmwareOutcome::kFailed);
  // All but the last packet were confirmed, yet that is no completion: the end frame is held back
  // until the hub has asked past packetnum.
  EXPECT_FALSE(hub->Firmware().ended);
  ExpectPacketsMatch(file);
}

TEST_F(FirmwareTest, MissingCompanionLeavesTheUpdateCompleted) {
  Connect(sim::kUpdaterRelease);
  options.file_path = WriteFile(Pattern(500));
  // Called once the transfer is over. The exception must be caught inside FirmwareUpdate and must
  // not change the outcome or keep updating set.
  options.start_companion = [] { throw std::runtime_error("no such program"); };
  EXPECT_EQ(Run().outcome, FirmwareOutcome::kCompleted);
  EXPECT_EQ(link->updating.load(), 0);
}

TEST_F(FirmwareTest, NotConnectedSendsNothing) {
  options.file_path = WriteFile(Pattern(500));
  // Only the flag is cleared; the hub is still there and would record a frame. Connecting in
  // SetUp() sends none, so the list starts empty.
  link->connected.store(0);
  EXPECT_EQ(Run().outcome, FirmwareOutcome::kFailed);
  EXPECT_TRUE(hub->ReceivedFrames().empty());
}

// The updater slow to come back: the first start frame fails, the link
// reopens the hub and sends it again.
class FailFirstStart : public hid::ForwardingPort {
 public:
  using ForwardingPort::ForwardingPort;
  int Write(Handle h, const uint8_t* data, std::size_t length) override {
    // data[0] is the report ID, so command and sub are at 1 and 2, and the length is checked
    // before they are read. The exchange stands last so that only a start frame uses up the one
    // failure. It is atomic because the link may write from its own thread.
    if (length > 2 && data[1] == 16 && data[2] == 1 && !failed_.exchange(true)) return -1;
    return ForwardingPort::Write(h, data, length);
  }

 private:
  std::atomic<bool> failed_{false};
};

TEST_F(FirmwareTest, StartFrameFailingOnceStillCompletes) {
  const auto file = Pattern(3000);
  options.file_path = WriteFile(file);
  SetHidPort(std::make_shared<FailFirstStart>(hub));
  const FirmwareResult r = Run();
  ASSERT_EQ(r.outcome, FirmwareOutcome::kCompleted) << r.message;
  int starts_seen = 0;
  for (const HidData_t& f : hub->ReceivedFrames()) starts_seen += f.command == 16 && f.sub == 1;
  // The failed frame never reached the hub, so it is not among those counted here.
  EXPECT_GE(starts_seen, 2);
  EXPECT_TRUE(hub->Firmware().ended);
  ExpectPacketsMatch(file);
}

struct RefusedCase {
  const char* name;
  // Zero or more is the length of the file to write.
  long long size;  // -1: no file, -2: a folder in its place, -3: a named pipe
};

class FirmwareRefused : public FirmwareTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(FirmwareRefused, NothingIsSentAndTheCompanionIsLeftAlone) {
  const RefusedCase c = GetParam();
  if (c.size == -2) fs::create_directories(dir / "can_1.bin");
  if (c.size == -3) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps no named pipes among its files";
#else
    // Opening a pipe for reading blocks until a writer comes, and none does here. The update has
    // to refuse it by its kind, before such an open.
    ASSERT_EQ(::mkfifo((dir / "can_1.bin").c_str(), 0600), 0);
#endif
  }
  // Negative sizes are sorted out first, because the cast would turn them into huge lengths.
  options.file_path = c.size == -1   ? (dir / "absent.bin").string()
                      : c.size <= -2 ? (dir / "can_1.bin").string()
                                     : WriteFile(Pattern(static_cast<std::size_t>(c.size)));
  const FirmwareResult r = Run();
  EXPECT_EQ(r.outcome, FirmwareOutcome::kRefused);
  EXPECT_FALSE(r.message.empty());
  EXPECT_TRUE(hub->ReceivedFrames().empty());
  EXPECT_EQ(stops, 0);
  // Still the 1 that Connect() stored: a refusal leaves the flag to the caller.
  EXPECT_EQ(link->updating.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, FirmwareRefused,
                         ::testing::Values(RefusedCase{"Missing", -1}, RefusedCase{"Unreadable", -2},
                                           RefusedCase{"NamedPipe", -3},
                                           RefusedCase{"Empty", 0},
                                           RefusedCase{"OneTooLarge", kFirmwareMaxFile + 1},
                                           RefusedCase{"FarTooLarge", 4 * kFirmwareBuffer}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FirmwareImage, LargestFileFitsTheBuffer) {
  FirmwareImage image;
  // An empty return means that the image was made; otherwise it holds the reason.
  ASSERT_TRUE(MakeFirmwareImage(Pattern(kFirmwareMaxFile), image).empty());
  // Packets run from 0 to packetnum inclusive, so the buffer must have room for one more than
  // packetnum.
  EXPECT_LE(kFirmwarePacket * (image.packetnum + 1), kFirmwareBuffer);
  FirmwareImage larger;
  EXPECT_FALSE(MakeFirmwareImage(Pattern(kFirmwareMaxFile + 1), larger).empty());
}

TEST(FirmwareImage, BarWidthTruncatesAndStaysOnTheTrack) {
  EXPECT_EQ(FirmwareBarWidth(0, 100), 0);
  // The full track is 305 wide: 50 of 100 gives 152.5, cut to 152. An index past the end, such as
  // 101, stays at 305.
  EXPECT_EQ(FirmwareBarWidth(50, 100), 152);
  EXPECT_EQ(FirmwareBarWidth(100, 100), 305);
  EXPECT_EQ(FirmwareBarWidth(101, 100), 305);
}

}  // namespace
