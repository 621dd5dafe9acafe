// Two hubs on one PC, each behind its own emulated hidraw node with its own
// serial number (HID_UNIQ): the link through the real hidapi.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "device/CKelvane.h"
#include "device/Hubs.h"
#include "tests/hidraw/HidrawHub.h"

using namespace std::chrono;

namespace {

class HidrawHubsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      testbed.hub(i).MutateConfiguration([i](SKelvane_Flash& f) { sim::FillDemoConfiguration(f, i + 1); });
      testbed.hub(i).SetStatusRate(kStreamRate);
    }
    SetHidPort(nullptr);  // hidapi itself
    link = std::make_unique<CKelvane>(&image);
  }
  bool PassUntil(const std::function<bool()>& done, milliseconds limit = seconds(10)) {
    for (const auto end = steady_clock::now() + limit; steady_clock::now() < end;) {
      LinkPass(*link, data_ready, {});
      if (done()) return true;
    }
    return false;
  }
  std::string UserName() const { return reinterpret_cast<const char*>(image.factory.user_name); }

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
  EXPECT_FALSE(PassUntil([&] { return link->connected.load() == 1; }, milliseconds(300)));
  EXPECT_EQ(testbed.open_clients(0), 0) << "never switches to the other hub";
  data_ready = false;
  testbed.Plug(1);
  ASSERT_TRUE(PassUntil([&] { return data_ready.load(); }));
  EXPECT_EQ(link->OpenHub().serial, testbed.serial(1));
  link.reset();
}

}  // namespace
