// Two hubs on one PC, each behind its own emulated hidraw node with its own
// serial number (HID_UNIQ): the link through the real hidapi.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "device/CKelvane.h"
#include "device/Hubs.h"
#include "device/HubLock.h"
#include "tests/support/CliRun.h"
#include "tests/hidraw/HidrawHub.h"

using namespace std::chrono;

namespace {

// Runs the link and the command-line tool against two emulated hubs at once and checks that a hub
// that was not chosen is left alone. SetUp gives the hubs different demo configurations, starts
// their status streams and builds a link that reads into the fixture's image. The link moves on
// when a test runs passes through PassUntil. The tool is run with RunCli on the same nodes, so a
// test drops the link first when the tool needs the hub it holds. Frames are judged by clearing a
// hub's received list just before the step under test.
class HidrawHubsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Hub 0 gets demo set 1, which the tests see as Car 7, and hub 1 gets set 2, Car 12. The
    // differing names and brightness tell a test which hub was read or written.
    for (int i = 0; i < 2; ++i) {
      testbed.hub(i).MutateConfiguration([i](SKelvane_Flash& f) { sim::FillDemoConfiguration(f, i + 1); });
      testbed.hub(i).SetStatusRate(kStreamRate);
    }
    SetHidPort(nullptr);  // hidapi itself
    link = std::make_unique<CKelvane>(&image);
  }
  // Runs a pass before each look at the condition, so the condition is judged on fresh state. The
  // time limit is checked between passes, and a timeout gives false, which one test uses to show
  // that something does not happen.
  bool PassUntil(const std::function<bool()>& done, milliseconds limit = seconds(10)) {
    for (const auto end = steady_clock::now() + limit; steady_clock::now() < end;) {
      LinkPass(*link, data_ready, {});
      if (done()) return true;
    }
    return false;
  }
  std::string UserName() const { return reinterpret_cast<const char*>(image.factory.user_name); }

  // The order of the members matters: link is destroyed before image, whose address it was given,
  // and before the testbed with its nodes.
  HidrawHub testbed{sim::kFirmwareRelease, 2};
  SKelvane_Flash image;
  std::unique_ptr<CKelvane> link;
  std::atomic<bool> data_ready{false};
};

TEST_F(HidrawHubsTest, BothHubsAreListedWithTheirSerials) {
  const auto hubs = ListHubs();
  ASSERT_EQ(hubs.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(hubs[i].path, testbed.path(i));
    EXPECT_EQ(hubs[i].serial, testbed.serial(i));
    EXPECT_EQ(HubIdentity(hubs[i]), testbed.serial(i));
  }
}

TEST_F(HidrawHubsTest, TheChosenHubIsReadAndTheOtherStaysWhenItGoes) {
  link->ChooseHub(testbed.serial(1));
  ASSERT_TRUE(PassUntil([&] { return data_ready.load(); }));
  EXPECT_EQ(UserName(), "Car 12");
  EXPECT_EQ(testbed.open_clients(0), 0);
  testbed.Unplug(1);
  EXPECT_TRUE(PassUntil([&] { return link->connected.load() == 0; }));
  // A check that nothing happens: passes go on for 300 ms with hub 0 still plugged in, so a link
  // that falls back to another hub would connect here.
  EXPECT_FALSE(PassUntil([&] { return link->connected.load() == 1; }, milliseconds(300)));
  EXPECT_EQ(testbed.open_clients(0), 0) << "never switches to the other hub";
  // Cleared so that the wait after Plug can end only through a new read.
  data_ready = false;
  testbed.Plug(1);
  ASSERT_TRUE(PassUntil([&] { return data_ready.load(); }));
  EXPECT_EQ(link->OpenHub().serial, testbed.serial(1));
  link.reset();
}

// Write commands (group 18) a hub received.
int WriteFrames(sim::SimHub& hub) {
  int n = 0;
  // Byte 0 of a received frame is the report ID, so the command group is at index 1.
  for (const auto& r : hub.Received()) n += r[1] == 18 ? 1 : 0;
  return n;
}

TEST_F(HidrawHubsTest, CliListsBothAndRefusesToGuess) {
  link.reset();  // the tool opens the nodes itself
  const CliRun list = RunCli({"list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "V3 \u00b7 Car 7 \u00b7 serial 0001A2 \u00b7 /dev/hidraw0\n"
                      "V3 \u00b7 Car 12 \u00b7 serial 0001B9 \u00b7 /dev/hidraw1\n");
  const CliRun json = RunCli({"list", "--json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_NE(json.out.find("\"serial\": \"0001B9\",\n    \"path\": \"/dev/hidraw1\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"user_name\": \"Car 12\""), std::string::npos);

  // Listing has already used both hubs, so the lists are emptied to count only what the refused
  // backup sends.
  for (int i = 0; i < 2; ++i) testbed.hub(i).ClearReceived();
  const CliRun guess = RunCli({"backup", "/dev/null"});
  EXPECT_EQ(guess.status, 2);
  EXPECT_NE(guess.err.find("2 hubs are plugged in; choose one with --hub"), std::string::npos) << guess.err;
  EXPECT_NE(guess.err.find("Car 12 \u00b7 serial 0001B9"), std::string::npos) << guess.err;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(WriteFrames(testbed.hub(i)), 0);

  // By serial and by path; a name of no hub is no guess either.
  EXPECT_EQ(RunCli({"--hub", "0001B9", "info"}).out, "V3\n");
  // With release number 0x0301 on hub 0 the tool still prints V3, the same as for hub 1.
  testbed.hub(0).SetReleaseNumber(0x0301);
  EXPECT_EQ(RunCli({"info", "--hub", "/dev/hidraw0"}).out, "V3\n");
  const CliRun none = RunCli({"--hub", "0001C0", "info"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no hub with the serial number or path 0001C0"), std::string::npos) << none.err;
}

TEST_F(HidrawHubsTest, CliRestoresOntoTheChosenHubOnlyAndAsksForAnotherHubsProfile) {
  link.reset();
  // The process ID in the name keeps two runs at the same time from sharing the file.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("kelvane-hubs-" + std::to_string(getpid()) + ".kelvane")).string();
  ASSERT_EQ(RunCli({"--hub", "0001A2", "backup", file}).status, 0);
  // Taken before any restore, so the checks below can tell what changed on hub 1 and what did not.
  const SKelvane_Flash car12 = testbed.hub(1).Configuration();
  for (int i = 0; i < 2; ++i) testbed.hub(i).ClearReceived();

  const CliRun refused = RunCli({"--hub", "/dev/hidraw1", "restore", file});
  EXPECT_EQ(refused.status, 4);
  EXPECT_NE(refused.err.find("This profile was saved from Car 7 (serial 0001A2); this hub is Car 12 (serial 0001B9)."),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(WriteFrames(testbed.hub(1)), 0);
  const CliRun diff = RunCli({"--hub", "0001B9", "diff", file});
  EXPECT_EQ(diff.status, 1);
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // output begins with the sentence.
  EXPECT_EQ(diff.out.rfind("This profile was saved from Car 7 (serial 0001A2); this hub is Car 12", 0), 0u) << diff.out;

  const CliRun restored = RunCli({"--hub", "0001B9", "restore", file, "--other-hub"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  const SKelvane_Flash car7 = testbed.hub(0).Configuration();
  const SKelvane_Flash now = testbed.hub(1).Configuration();
  EXPECT_EQ(now.led_brightness, car7.led_brightness);
  EXPECT_NE(now.led_brightness, car12.led_brightness);
  EXPECT_EQ(std::memcmp(now.factory.user_name, car12.factory.user_name, 50), 0) << "the owner block is never written";
  EXPECT_GT(WriteFrames(testbed.hub(1)), 0);
  EXPECT_EQ(WriteFrames(testbed.hub(0)), 0) << "the other hub receives no write frame";
  std::filesystem::remove(file);
}

TEST_F(HidrawHubsTest, CliBesideAStudioLeavesTheStudiosHubAlone) {
  SetHubLockOwner("the studio");
  link->ChooseHub("0001B9");
  ASSERT_TRUE(PassUntil([&] { return data_ready.load(); }));
  // No pass runs after this, so a frame found below would have come from the tool.
  testbed.hub(1).ClearReceived();
  const CliRun backup = RunCli({"--hub", "0001B9", "show"});
  EXPECT_EQ(backup.status, 1);
  EXPECT_NE(backup.err.find("the hub is in use by the studio (process " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << backup.err;
  EXPECT_TRUE(testbed.hub(1).Received().empty()) << "not a frame beside the studio's";
  const CliRun list = RunCli({"list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("serial 0001B9 \u00b7 /dev/hidraw1 \u2014 in use by the studio"), std::string::npos)
      << list.out;
  EXPECT_EQ(RunCli({"--hub", "0001A2", "info"}).status, 0) << "the other hub is free";
  // The studio gone, the hub is the tool's.
  link.reset();
  EXPECT_EQ(RunCli({"--hub", "0001B9", "info"}).status, 0);
  // The owner name belongs to the process, not to the fixture, so it is set back for the tests
  // that follow.
  SetHubLockOwner("another program");
}

}  // namespace
