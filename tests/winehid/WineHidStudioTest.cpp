// The studio's window through hidapi's Windows backend and wine's HID stack
// to the simulated hub behind an emulated hidraw node (winehid_bridge):
// it connects, reads the hub and sends an edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cstring>

#include "device/CKelvane.h"
#include "shell/Chome_panel.h"
#include "shell/Kelvane.h"
#include "tests/support/WidgetTests.h"
#include "tests/winehid/WineHubControl.h"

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

TEST(WineHidStudio, ConnectsReadsTheHubAndSendsAnEdit) {
  SetHidPort(nullptr);  // hidapi itself
  KelvaneOptions options;
  options.start_worker = false;
  Kelvane window({}, std::move(options));
  window.show();
  Chome_panel& home = window.panel_home;

  ASSERT_TRUE(PassUntil(window, [&] { return !home.IntroductionShown() && kelvane.needs_full_read.load() == 0; }));
  EXPECT_EQ(home.Version(), QStringLiteral("V3"));
  const SKelvane_Flash want = winehid::HubImage();
  EXPECT_EQ(std::memcmp(flash.bytes() + img::kNames, want.bytes() + img::kNames, 28 * 50), 0);
  EXPECT_EQ(std::memcmp(flash.bytes() + img::kRpmMap, want.bytes() + img::kRpmMap, 360), 0);

  flash.at(img::kKeilReset) = want.at(img::kKeilReset) ? 0 : 1;
  kelvane.SetKeilReset();
  ASSERT_TRUE(kelvane.FlushWrites());
  EXPECT_EQ(winehid::HubImage().at(img::kKeilReset), flash.at(img::kKeilReset));
  kelvane.CloseHandle();
}

}  // namespace

int main(int argc, char** argv) { return RunWidgetTests(argc, argv); }
