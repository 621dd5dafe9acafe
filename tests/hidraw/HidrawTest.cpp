// The device link through the real hidapi (hidraw backend) to the
// simulated hub behind an emulated hidraw node; kelvane-cli too.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/CKelvane.h"
#include "tests/support/CliRun.h"
#include "tests/hidraw/HidrawHub.h"

using namespace std::chrono;

namespace {

// Takes one link through its life on a single emulated hub: discovery, full read, a write, live
// values, a lost reply, removal and return, and a stream that stops. The tests call Pass or
// ReadInput themselves, so the link moves only when a test says so, while the hub may stream
// reports in between. Where a test is about ordinary input it first sets needs_full_read to 0. The
// last test drops the link and lets the command-line tool read the same node.
class HidrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testbed.hub().FillDemoConfiguration();
    SetHidPort(nullptr);  // hidapi itself
    link = std::make_unique<CKelvane>(&image);
  }
  // Closes the node while the testbed behind it still exists.
  void TearDown() override { link.reset(); }
  void Pass() { LinkPass(*link, data_ready, [] {}); }
  bool PassUntil(const std::function<bool()>& done, milliseconds limit = seconds(10)) {
    for (const auto end = steady_clock::now() + limit; steady_clock::now() < end;) {
      Pass();
      if (done()) return true;
    }
    return false;
  }
  // Compares the image with the hub's configuration except for offsets 1 to 8 and those from 2049
  // on. So 0, 9 and 2048 must match, while 8 and 2049 may differ.
  bool ImageIsHubs() {
    const SKelvane_Flash want = testbed.hub().Configuration();
    for (std::size_t i = 0; i < img::kSize; ++i)
      if (!((i >= 1 && i <= 8) || i >= 2049) && image.at(i) != want.at(i)) return false;
    return true;
  }

  HidrawHub testbed;
  SKelvane_Flash image;
  std::unique_ptr<CKelvane> link;
  std::atomic<bool> data_ready{false};
};

TEST_F(HidrawTest, DiscoveryFindsTheHubAndItsReleaseNumber) {
  const auto found = ActiveHidPort()->Enumerate(kKelvaneVid, kKelvanePid);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, "/dev/hidraw0");
  EXPECT_EQ(found[0].release_number, 0x0300);
  // One ReadInput on a fresh link is enough to find and open the node.
  link->ReadInput();
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_EQ(link->revision.load(), 0x0300);
  EXPECT_EQ(testbed.open_clients(), 1);
}

TEST_F(HidrawTest, FullReadEqualsTheHubsConfiguration) {
  testbed.hub().SetStatusRate(kStreamRate);
  // A single pass must complete the whole read, although status reports arrive between the
  // replies.
  Pass();
  EXPECT_TRUE(data_ready.load());
  EXPECT_TRUE(ImageIsHubs());
}

TEST_F(HidrawTest, AWriteReachesTheHubAsSixtyFiveBytes) {
  link->ReadInput();
  // Drops whatever was sent while connecting, so that exactly one frame is expected below.
  testbed.hub().ClearReceived();
  image.at(img::kLedBrightness) = 123;
  link->SetBrightness(1);
  ASSERT_TRUE(link->FlushWrites());
  const auto got = testbed.hub().Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], 0);  // report ID
  EXPECT_EQ(got[0][1], 18);
  EXPECT_EQ(got[0][2], 3);
  // The index counts the report ID at 0, so the new brightness is the 13th byte after it.
  EXPECT_EQ(got[0][13], 123);
  EXPECT_EQ(testbed.hub().Configuration().at(img::kLedBrightness), 123);
}

TEST_F(HidrawTest, StatusReportsFillTheLiveValues) {
  testbed.hub().SetStatusRate(500);
  testbed.hub().SetLive(5, 1);
  testbed.hub().SetLive(56, 0x34);
  testbed.hub().SetLive(57, 0x12);
  link->needs_full_read = 0;
  // Offset 57 was set last, so a report that carries it carries the other two values as well, and
  // they need no wait of their own.
  EXPECT_TRUE(PassUntil([&] { return link->live_input[57].load() == 0x12; }));
  EXPECT_EQ(link->live_input[5].load(), 1);
  EXPECT_EQ(link->live_input[56].load(), 0x34);
}

TEST_F(HidrawTest, ADroppedReplyIsAskedForAgain) {
  testbed.hub().SetStatusRate(kStreamRate);
  // One reply is lost, and the same single pass must still end with a complete image.
  testbed.hub().DropReplies(1);
  Pass();
  EXPECT_TRUE(data_ready.load());
  EXPECT_TRUE(ImageIsHubs());
}

TEST_F(HidrawTest, RemovedHubIsLostAndFoundAgainWhenAdded) {
  testbed.hub().SetStatusRate(kStreamRate);
  Pass();
  ASSERT_EQ(link->connected.load(), 1);
  // With both at 0 no first read is outstanding when the hub goes away.
  link->just_connected = 0;
  link->needs_full_read = 0;
  testbed.Unplug();
  EXPECT_TRUE(PassUntil([&] { return link->connected.load() == 0; }));
  Pass();  // discovery finds nothing
  EXPECT_EQ(link->connected.load(), 0);

  data_ready = false;
  // Changed while the hub is away, so the image has to match the configuration as it is after the
  // return.
  testbed.hub().MutateConfiguration([](SKelvane_Flash& f) { f.at(img::kCanRate) = 4; });
  testbed.Plug();
  EXPECT_TRUE(PassUntil([&] { return data_ready.load(); }));
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_EQ(image.at(img::kCanRate), 4);
  EXPECT_TRUE(ImageIsHubs());
  EXPECT_EQ(testbed.open_clients(), 1) << "one node open, the new one";
}

TEST_F(HidrawTest, AHubWhoseStreamStopsButAnswersIsKept) {
  testbed.hub().SetStatusRate(kStreamRate);
  Pass();
  // Checks that the first read was reported and clears the flag in one step, so a second read
  // would be seen below.
  ASSERT_TRUE(data_ready.exchange(false));
  link->just_connected = 0;
  link->needs_full_read = 0;
  testbed.hub().SetStatusRate(0);
  // Allows one second beyond the link's own silence time.
  EXPECT_TRUE(PassUntil([&] { return link->stream_stopped.load(); }, milliseconds(CKelvane::kSilenceMs + 1000)));
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_FALSE(data_ready.load()) << "not read again";
  EXPECT_EQ(testbed.open_clients(), 1);
  testbed.hub().SetStatusRate(kStreamRate);
  EXPECT_TRUE(PassUntil([&] { return !link->stream_stopped.load(); }));
}

TEST_F(HidrawTest, CliReadsTheHubThroughHidraw) {
  link.reset();  // the tool opens the node itself
  testbed.hub().SetStatusRate(kStreamRate);
  const CliRun info = RunCli({"info"});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.out, "V3\n");

  const CliRun dump = RunCli({"dump", "--raw"});
  ASSERT_EQ(dump.status, 0);
  ASSERT_EQ(dump.out.size(), img::kSize);
  const SKelvane_Flash want = testbed.hub().Configuration();
  for (std::size_t i = 0; i < img::kSize; ++i) {
    // The same offsets that ImageIsHubs leaves out.
    if ((i >= 1 && i <= 8) || i >= 2049) continue;
    ASSERT_EQ(static_cast<uint8_t>(dump.out[i]), want.at(i)) << "offset " << i;
  }
}

}  // namespace
