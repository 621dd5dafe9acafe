// A window given its own link: every page reads and writes that link's image
// and sends through it; the program's image and link are left alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>

#include "device/CKelvane.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/Questions.h"
#include "tests/support/StudioWindow.h"

namespace {

// One page action: `before` is planted at `offset` in the link's image, `act` works the page, and
// `after` must then stand there. The two values must differ, or an action that leaves the image
// alone would pass that check.
struct PageCase {
  const char* what;
  std::size_t offset;
  uint8_t before, after;
  std::function<void(Kelvane&)> act;
};
// gtest finds this by argument-dependent lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class ContextTest : public testing::TestWithParam<PageCase> {
 protected:
  void SetUp() override {
    saved = flash;
    // A pattern that wraps at a byte: index 0 gives 3, 36 gives 255, and 37 gives 262 - 256 = 6.
    // Neighbouring bytes differ, so a stray write is unlikely to match what it replaces.
    for (std::size_t i = 0; i < sizeof(SKelvane_Flash); ++i) flash.at(i) = static_cast<uint8_t>(i * 7 + 3);
    program = flash;
    hub = std::make_shared<sim::SimHub>();
    SetHidPort(hub);
    link = std::make_unique<CKelvane>(&image);
    ASSERT_TRUE(link->GetKelvaneHandle());
    window = std::make_unique<Kelvane>(QStringList{}, DrivenOptions(link.get()));
    window->show();
    hub->ClearReceived();
  }
  void TearDown() override {
    // The window was given a bare pointer to the link, and the link one to `image`, so the window
    // is destroyed before the link and the link before the image.
    window.reset();
    link.reset();
    SetHidPort(nullptr);
    flash = saved;
  }

  SKelvane_Flash saved, program, image;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<CKelvane> link;
  std::unique_ptr<Kelvane> window;
};

TEST_P(ContextTest, APageWorksOnTheWindowsLink) {
  const PageCase& c = GetParam();
  image.at(c.offset) = c.before;
  c.act(*window);
  // Frames may still be queued when the action returns, so they are flushed before the hub's list
  // is read.
  ASSERT_TRUE(link->FlushWrites()) << c.what;
  EXPECT_EQ(image.at(c.offset), c.after) << c.what;
  EXPECT_FALSE(hub->ReceivedFrames().empty()) << c.what << ": nothing went out through the window's link";
  for (std::size_t i = 0; i < sizeof(SKelvane_Flash); ++i)
    ASSERT_EQ(flash.at(i), program.at(i)) << c.what << ": the program's image changed at " << i;
}

MyLabel* Named(QWidget* parent, const char* name) {
  auto* plate = new MyLabel(parent);
  plate->setName(QString::fromLatin1(name));
  return plate;
}

const PageCase kPages[] = {
    {"LED brightness", img::kLedBrightness, 10, 42,
     [](Kelvane& w) { w.setting_panel.OnLEDBrightnessMove(42); }},
    {"push-button hold (settings handler)", img::kKeys + 2, 0, 1,
     [](Kelvane& w) {
       // SetHold works on the selected input, so push button 1 has to be selected first.
       w.setting_panel.OnSet(w.setting_panel.l[13], nullptr);
       w.setting_panel.SetHold(Named(w.setting_panel.base, "1"), nullptr);
     }},
    {"paddle beyond its list (range rule)", img::kPaddles, 200, 11,
     [](Kelvane& w) { w.setting_panel.OnSet(w.setting_panel.l[21], nullptr); }},
    {"power-up lock", img::kKeilReset, 0, 1, [](Kelvane& w) { w.lock_panel.Reset(); }},
    {"protocol mode", img::kMotecMode, 0, 1,
     [](Kelvane& w) {
       const auto answer = AnswerNextQuestion(true);  // held while the question is open
       w.setting_panel.motec_hub.ToMotecMode(nullptr, nullptr);
     }},
    {"RPM map (Clear, Done)", img::RpmCellOffset(0, 0) + 3, 100, 0,
     [](Kelvane& w) {
       // Clear changes only the page's draft; Done is what sends it. Byte 3 of a cell is its V,
       // which drops from 100 to 0.
       w.rpm_panel.OnClear();
       w.rpm_panel.OnDone();
     }},
    {"channel name (Done)", img::kNames, 0, 'A',
     [](Kelvane& w) {
       w.name_panel.textbox[0]->setText(QStringLiteral("A"));
       w.name_panel.WriteBoxes();
       w.name_panel.SendNames();
     }},
};

INSTANTIATE_TEST_SUITE_P(Pages, ContextTest, testing::ValuesIn(kPages));

}  // namespace
