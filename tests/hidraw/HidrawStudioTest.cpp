// The studio's window through the real hidapi to the simulated hub behind
// an emulated hidraw node.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>

#include "device/CKelvane.h"
#include "shell/Chome_panel.h"
#include "shell/Kelvane.h"
#include "device/HubLock.h"
#include "tests/support/CliRun.h"
#include "tests/hidraw/HidrawHub.h"
#include "tests/support/WidgetTests.h"

using namespace std::chrono;

namespace {

// Drives the studio's window in this process against emulated hubs and checks what it shows, what
// it writes and how it shares a hub with the command-line tool. The tests start the window without
// its worker, so PassUntil stands in for it: it runs one link pass, lets Qt handle its events,
// then looks at the condition, for up to ten seconds. The window works on the global link and
// image, kelvane and flash, which outlive a test, so both tests close the handle at their end.
bool PassUntil(Kelvane& window, const std::function<bool()>& done) {
  for (const auto end = steady_clock::now() + seconds(10); steady_clock::now() < end;) {
    window.RunPass();
    QCoreApplication::processEvents();
    if (done()) return true;
  }
  return false;
}

TEST(HidrawStudio, ConnectsReadsTheHubAndSeesItGo) {
  HidrawHub testbed;
  testbed.hub().FillDemoConfiguration();
  testbed.hub().SetStatusRate(kStreamRate);
  SetHidPort(nullptr);  // hidapi itself
  KelvaneOptions options;
  options.start_worker = false;
  Kelvane window({}, std::move(options));
  window.show();
  Chome_panel& home = window.panel_home;

  // Waits for the full read as well as for the introduction to go, since the comparisons below
  // need a complete image.
  ASSERT_TRUE(PassUntil(window, [&] { return !home.IntroductionShown() && kelvane.needs_full_read.load() == 0; }));
  EXPECT_EQ(home.Version(), QStringLiteral("V3"));
  const SKelvane_Flash want = testbed.hub().Configuration();
  EXPECT_EQ(std::memcmp(flash.bytes() + img::kNames, want.bytes() + img::kNames, 28 * 50), 0);
  EXPECT_EQ(std::memcmp(flash.bytes() + img::kRpmMap, want.bytes() + img::kRpmMap, 360), 0);

  // An edit goes out through hidraw.
  flash.at(img::kKeilReset) = want.at(img::kKeilReset) ? 0 : 1;
  // The byte was flipped against the hub's own value, so the equality below can come only from
  // this write.
  kelvane.SetKeilReset();
  ASSERT_TRUE(kelvane.FlushWrites());
  EXPECT_EQ(testbed.hub().Configuration().at(img::kKeilReset), flash.at(img::kKeilReset));

  testbed.Unplug();
  EXPECT_TRUE(PassUntil(window, [&] { return home.IntroductionShown(); }));
  testbed.Plug();
  EXPECT_TRUE(PassUntil(window, [&] { return !home.IntroductionShown(); }));
  kelvane.CloseHandle();
}

// Two emulated hubs: the studio opens the first and names it; kelvane-cli
// may not send a frame to it meanwhile, but has the other.
TEST(HidrawStudio, TwoHubsTheChipAndTheCliBesideTheStudio) {
  HidrawHub testbed(sim::kFirmwareRelease, 2);
  for (int i = 0; i < 2; ++i) {
    testbed.hub(i).MutateConfiguration([i](SKelvane_Flash& f) { sim::FillDemoConfiguration(f, i + 1); });
    testbed.hub(i).SetStatusRate(kStreamRate);
  }
  SetHidPort(nullptr);
  SetHubLockOwner("the studio");
  KelvaneOptions options;
  options.start_worker = false;
  Kelvane window({}, std::move(options));
  window.show();
  ASSERT_TRUE(PassUntil(window, [&] { return !window.panel_home.IntroductionShown() && !window.data_ready.load(); }));
  window.hub_picker.Refresh();
  EXPECT_EQ(window.hub_picker.ChipText(), QStringLiteral("Hub: Car 7 \u00b7 0001A2"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("KELVANE \u2014 Car 7 (serial 0001A2)"));

  testbed.hub(0).ClearReceived();
  const CliRun busy = RunCli({"--hub", "0001A2", "show"});
  EXPECT_EQ(busy.status, 1);
  EXPECT_NE(busy.err.find("in use by the studio"), std::string::npos) << busy.err;
  EXPECT_EQ(RunCli({"--hub", "/dev/hidraw1", "info"}).out, "V3\n");
  // Sends whatever the studio still has queued, so that a stray write would show up in the list
  // checked next.
  kelvane.FlushWrites();
  for (const auto& r : testbed.hub(0).Received()) EXPECT_NE(r[1], 18) << "no write beside the studio's";
  kelvane.CloseHandle();
  SetHubLockOwner("another program");
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before argv is used for anything else, so a program started again gets its arguments as
  // they were given.
  EnsureUmockdevPreload(argv);
  return RunWidgetTests(argc, argv);
}
