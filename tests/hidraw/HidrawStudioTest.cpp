// The studio's window through the real hidapi to the simulated hub behind
// an emulated hidraw node.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>

#include "device/CKelvane.h"
#include "shell/Chome_panel.h"
#include "shell/Kelvane.h"
#include "tests/hidraw/HidrawHub.h"
#include "tests/support/WidgetTests.h"

using namespace std::chrono;

namespace {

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

  ASSERT_TRUE(PassUntil(window, [&] { return !home.IntroductionShown() && kelvane.needs_full_read.load() == 0; }));
  EXPECT_EQ(home.Version(), QStringLiteral("V3"));
  const SKelvane_Flash want = testbed.hub().Configuration();
  EXPECT_EQ(std::memcmp(flash.bytes() + img::kNames, want.bytes() + img::kNames, 28 * 50), 0);
  EXPECT_EQ(std::memcmp(flash.bytes() + img::kRpmMap, want.bytes() + img::kRpmMap, 360), 0);

  // An edit goes out through hidraw.
  flash.at(img::kKeilReset) = want.at(img::kKeilReset) ? 0 : 1;
  kelvane.SetKeilReset();
  ASSERT_TRUE(kelvane.FlushWrites());
  EXPECT_EQ(testbed.hub().Configuration().at(img::kKeilReset), flash.at(img::kKeilReset));

  testbed.Unplug();
  EXPECT_TRUE(PassUntil(window, [&] { return home.IntroductionShown(); }));
  testbed.Plug();
  EXPECT_TRUE(PassUntil(window, [&] { return !home.IntroductionShown(); }));
  kelvane.CloseHandle();
}

}  // namespace

int main(int argc, char** argv) {
  EnsureUmockdevPreload(argv);
  return RunWidgetTests(argc, argv);
}
