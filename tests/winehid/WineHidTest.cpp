// The device link through hidapi's Windows backend (SetupAPI, HidD_*,
// overlapped reads) and wine's HID stack to the simulated hub behind an
// emulated hidraw node, which winehid_bridge hosts. The link's side only:
// the hub is reached through the bridge's control folder.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "device/CKelvane.h"
#include "tests/winehid/WineHubControl.h"

using namespace std::chrono;

namespace {

class WineHidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHidPort(nullptr);  // hidapi itself
    link = std::make_unique<CKelvane>(&image);
  }
  void TearDown() override {
    link->CloseHandle();
    link.reset();
  }
  void Pass() { LinkPass(*link, data_ready, [] {}); }
  bool PassUntil(const std::function<bool()>& done, milliseconds limit = seconds(10)) {
    for (const auto end = steady_clock::now() + limit; steady_clock::now() < end;) {
      Pass();
      if (done()) return true;
    }
    return false;
  }
  // Byte for byte but the serial number and the trailing bytes, which the
  // full read leaves as they were (as on Linux).
  ::testing::AssertionResult ImageIsHubs() {
    const SKelvane_Flash want = winehid::HubImage();
    for (std::size_t i = 0; i < img::kSize; ++i)
      if (!((i >= 1 && i <= 8) || i >= 2049) && image.at(i) != want.at(i))
        return ::testing::AssertionFailure() << "byte " << i << ": " << int(image.at(i)) << ", the hub "
                                             << int(want.at(i));
    return ::testing::AssertionSuccess();
  }

  SKelvane_Flash image;
  std::unique_ptr<CKelvane> link;
  std::atomic<bool> data_ready{false};
};

TEST_F(WineHidTest, DiscoveryFindsTheHubAndItsReleaseNumber) {
  const auto found = ActiveHidPort()->Enumerate(kKelvaneVid, kKelvanePid);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].release_number, 0x0300);
  EXPECT_EQ(found[0].serial, "0001");
  link->ReadInput();
  EXPECT_EQ(link->connected.load(), 1);
  EXPECT_EQ(link->revision.load(), 0x0300);
}

TEST_F(WineHidTest, FullReadEqualsTheHubsConfiguration) {
  Pass();
  EXPECT_TRUE(data_ready.load());
  EXPECT_TRUE(ImageIsHubs());
}

TEST_F(WineHidTest, AWriteReachesTheHub) {
  link->ReadInput();
  image.at(img::kLedBrightness) = 123;
  link->SetBrightness(1);
  ASSERT_TRUE(link->FlushWrites());
  EXPECT_EQ(winehid::HubImage().at(img::kLedBrightness), 123);
}

TEST_F(WineHidTest, StatusReportsFillTheLiveValues) {
  ASSERT_TRUE(winehid::Request("live 57 18"));
  link->needs_full_read = 0;
  EXPECT_TRUE(PassUntil([&] { return link->live_input[57].load() == 18; }));
}

TEST_F(WineHidTest, ADroppedReplyIsAskedForAgain) {
  ASSERT_TRUE(winehid::Request("drop 1"));
  Pass();
  EXPECT_TRUE(data_ready.load());
  EXPECT_TRUE(ImageIsHubs());
}

}  // namespace
