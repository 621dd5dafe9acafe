// Several hubs in the studio's window: the header's chip and its list, a
// switch to the other hub read in full before a page shows it, and the open
// hub unplugged while the other stays.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <memory>

#include "device/CKelvane.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/StudioWindow.h"

namespace {

using namespace std::chrono_literals;

class HubPickerTest : public ::testing::Test {
 protected:
  // Called by each test instead of SetUp, because the number of hubs varies. It returns once the
  // first hub's configuration is in `image` and data_ready has been lowered again, so the pages
  // have taken it up.
  void Start(int hub_count) {
    hubs = sim::SimHubs::Demo(hub_count);
    SetHidPort(hubs);
    link = std::make_unique<CKelvane>(&image);
    window = std::make_unique<Kelvane>(QStringList{}, DrivenOptions(link.get()));
    window->show();
    ASSERT_TRUE(PassUntil(*window, [&] { return image.car != 0 && !window->data_ready.load(); }));
  }
  void TearDown() override {
    // The window uses the link and the link writes into `image`, so they go in that order, before
    // the port is removed.
    window.reset();
    link.reset();
    SetHidPort(nullptr);
  }
  HubPicker& picker() { return window->hub_picker; }
  // Refreshes until the hubs not open have been looked at (a thread of the picker's).
  bool RefreshUntil(const std::function<bool()>& done) {
    // Each round runs a window pass, refreshes the picker and lets Qt deliver events before it
    // asks `done`. The ten-second limit turns a hub that never shows up into a failed assertion
    // instead of a hang.
    for (const auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      window->RunPass();
      picker().Refresh();
      QApplication::processEvents();
      if (done()) return true;
    }
    return false;
  }
  // Reads the window's own image, not the simulated hub, so it tells what the pages would show.
  std::string UserName() const { return reinterpret_cast<const char*>(image.factory.user_name); }
  // Counts the frames hub i received whose second byte is 18, the write group; reads and other
  // requests don't count.
  int WriteFrames(int i) {
    int n = 0;
    for (const auto& r : hubs->hub(i).Received()) n += r[1] == 18 ? 1 : 0;
    return n;
  }

  std::shared_ptr<sim::SimHubs> hubs;
  SKelvane_Flash image;
  std::unique_ptr<CKelvane> link;
  std::unique_ptr<Kelvane> window;
};

TEST_F(HubPickerTest, OneHubShowsNoChipAndTheTitleAsEver) {
  Start(1);
  picker().Refresh();
  EXPECT_FALSE(picker().ChipShown());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("KELVANE"));
  EXPECT_TRUE(window->panel_home.l[8]->isVisible()) << "the racing-only note stays";
}

TEST_F(HubPickerTest, TheChipNamesTheOpenHubAndTheListOffersTheOther) {
  Start(2);
  // Two rows alone are not enough: the second can be listed before its hub has been looked at, so
  // its name is awaited too.
  ASSERT_TRUE(RefreshUntil([&] { return picker().Rows().size() == 2 && picker().Rows()[1].contains("Car 12"); }));
  EXPECT_TRUE(picker().ChipShown());
  EXPECT_EQ(picker().ChipText(), QStringLiteral("Hub: Car 7 \u00b7 0001A2"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("KELVANE \u2014 Car 7 (serial 0001A2)"));
  EXPECT_EQ(picker().Rows(), (QStringList{QStringLiteral("Open: V3 \u00b7 Car 7 \u00b7 serial 0001A2 \u00b7 sim-hub-0"),
                                          QStringLiteral("V3 \u00b7 Car 12 \u00b7 serial 0001B9 \u00b7 sim-hub-1")}));
  // Opened and closed with the pointer.
  MyLabel* chip = window->background->findChild<MyLabel*>(QStringLiteral("hub_chip"));
  ASSERT_NE(chip, nullptr);
  QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(picker().IsOpen());
  MyLabel* row = window->background->findChild<MyLabel*>(QStringLiteral("hub_row_1"));
  ASSERT_NE(row, nullptr);

  // Car 12 chosen: the pages stay covered until it is read in full.
  for (int i = 0; i < 2; ++i) hubs->hub(i).ClearReceived();
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(picker().IsOpen());
  EXPECT_TRUE(window->Switching());
  bool shown_early = false;
  ASSERT_TRUE(PassUntil(*window, [&] {
    // Evaluated again and again while the switch runs, so it catches a moment when the cover is
    // gone and the image still holds another name, which a check at the end would miss.
    if (!window->panel_home.IntroductionShown() && UserName() != "Car 12") shown_early = true;
    return !window->Switching() && !window->panel_home.IntroductionShown();
  }));
  EXPECT_FALSE(shown_early) << "a page showed the hub before it was read";
  EXPECT_EQ(UserName(), "Car 12");
  picker().Refresh();
  EXPECT_EQ(picker().ChipText(), QStringLiteral("Hub: Car 12 \u00b7 0001B9"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("KELVANE \u2014 Car 12 (serial 0001B9)"));

  // An edit goes to the open hub only.
  image.led_brightness = 99;
  link->SetBrightness(1);
  ASSERT_TRUE(link->FlushWrites());
  EXPECT_EQ(hubs->hub(1).Configuration().led_brightness, 99);
  EXPECT_EQ(WriteFrames(0), 0);
}

TEST_F(HubPickerTest, TheOpenHubUnpluggedIsWaitedForAndTheOtherNeverOpened) {
  Start(2);
  hubs->hub(0).Unplug();
  ASSERT_TRUE(PassUntil(*window, [&] { return window->panel_home.IntroductionShown(); }));
  // Thirty more passes give the window ample opportunity to open the other hub, which it must not
  // do by itself.
  for (int i = 0; i < 30; ++i) window->RunPass();
  EXPECT_EQ(link->connected.load(), 0);
  // Not connected, yet OpenHub() still gives the unplugged hub's path: that is how the link knows
  // which hub to wait for.
  EXPECT_EQ(link->OpenHub().path, "sim-hub-0");
  ASSERT_TRUE(RefreshUntil([&] { return picker().Rows().size() == 2; }));
  EXPECT_TRUE(picker().ChipShown()) << "the other hub is offered on the connect screen";
  EXPECT_EQ(picker().ChipText(), QStringLiteral("Hub: Car 7 \u00b7 0001A2 \u00b7 unplugged"));
  EXPECT_TRUE(picker().Rows()[0].startsWith(QStringLiteral("Unplugged: ")));
  // No row is clicked here: plugging the hub back in is enough for the window to read it again and
  // uncover the pages.
  hubs->hub(0).Plug();
  ASSERT_TRUE(PassUntil(*window, [&] { return !window->panel_home.IntroductionShown(); }));
  EXPECT_EQ(link->OpenHub().path, "sim-hub-0");
  EXPECT_EQ(UserName(), "Car 7");
}

}  // namespace
