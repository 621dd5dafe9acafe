// The colour editors as the main window wires them: selecting an input on
// the settings page and dragging on its editor's wheel reaches the hub, and
// a colour slot acts in all four editors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "device/CKelvane.h"
#include "editor/Ckeil_panel.h"
#include "editor/Crespond_led.h"
#include "editor/Ct80a_panel.h"
#include "lights/color/ColorSlots.h"
#include "lights/rules/ColorModel.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/HubFrames.h"
#include "tests/support/QtInput.h"
#include "tests/support/StudioWindow.h"

namespace {

void Click(QWidget* w) {
  Press(w, {5, 5});
  Release(w, {5, 5});
}

class ColourWindowTest : public ::testing::Test {
 protected:
  // The order matters: the simulated hub must be the HID port before the link opens, and the link
  // must be open before the window is built on it. The built-in slots replace whatever an earlier
  // test left in slot_data. Start-up frames are dropped last, so a test counts just its own.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());  // files/color_slots goes here
    saved = flash;
    slot_data = BuiltInSlots();
    hub = std::make_shared<sim::SimHub>();
    SetHidPort(hub);
    ASSERT_TRUE(kelvane.GetKelvaneHandle());
    window = std::make_unique<Kelvane>(QStringList{}, DrivenOptions());
    window->show();
    hub->ClearReceived();
  }
  // The window goes first, while the link and port are still there. The old working directory
  // comes back before the fixture's members are destroyed, because QTemporaryDir deletes its
  // directory then.
  void TearDown() override {
    window.reset();
    kelvane.CloseHandle();
    SetHidPort(nullptr);
    flash = saved;
    QDir::setCurrent(cwd);
  }
  // Lists the param of each 18/1 write in the order the hub received it. Here that is the LED
  // number, counted from zero: button 3 gives 2, button 1 gives 0.
  std::vector<int> LedsSent() const {
    return SentValues(*hub, 18, 1, [](const HidData_t& f) { return int{f.param}; });
  }

  QTemporaryDir dir;
  QString cwd;
  SKelvane_Flash saved;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<Kelvane> window;
};

TEST_F(ColourWindowTest, DragOnButton3sTriggerColourReachesTheHub) {
  flash.at(155) = 100;
  Csetting_panel& page = window->setting_panel;
  // The editor is static and outlives a window, so is_input may hold either value from earlier
  // use. It picks which of the button's two colours is edited; true leads to the one at byte 152.
  Ckeil_panel::led_panel.is_input = true;
  Click(page.l[15]);
  ASSERT_EQ(page.Selection().index, 15);
  const QImage marker_before = page.l[15]->image();

  MyLabel* wheel = Ckeil_panel::led_panel.l[6];
  Mouse(wheel, QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
  Mouse(wheel, QEvent::MouseMove, {30, 120}, Qt::NoButton, Qt::LeftButton);
  Mouse(wheel, QEvent::MouseButtonRelease, {30, 120}, Qt::LeftButton, Qt::NoButton);

  // The cursor is placed by its corner, 10 left of and 10 above the pointer. The drag ends at (30,
  // 120), so the corner is (20, 110), and the expected hue and saturation are worked out from
  // that.
  double x = 20, y = 110, h = 0, s = 0;
  Location2HSV(x, y, h, s);
  EXPECT_EQ(flash.u16(152), static_cast<uint16_t>(h));
  EXPECT_EQ(flash.at(154), static_cast<uint8_t>(s));
  EXPECT_EQ(flash.at(155), 100);
  EXPECT_EQ(LedsSent(), std::vector<int>{2});
  EXPECT_DOUBLE_EQ(page.Selection().H, h);
  const Rgb rgb = ToRgb(page.Selection().H, page.Selection().S, page.Selection().V);
  EXPECT_EQ(page.Selection().color, QColor(rgb.r, rgb.g, rgb.b));
  EXPECT_NE(page.l[15]->image(), marker_before);  // the marker follows
}

TEST_F(ColourWindowTest, ASlotActsInAllFourEditors) {
  Csetting_panel& page = window->setting_panel;
  Click(page.l[32]);
  ASSERT_EQ(page.Selection().index, 32);
  // Cursor and colour are set separately and need not match each other: the slot stores both, so
  // the place (100, 30) and the colour 222/66 are checked on their own.
  Crespond_led::led_panel.PlaceCursor({100, 30});
  page.Selection().H = 222;
  page.Selection().S = 66;
  page.Selection().V = 100;
  Click(Crespond_led::led_panel.color_slot[4].base);  // fill slot 4
  ASSERT_EQ(slot_data[4].empty, 0);
  EXPECT_EQ(int{slot_data[4].H}, 222);
  EXPECT_EQ(int{slot_data[4].left}, 100);
  EXPECT_EQ(int{slot_data[4].top}, 30);
  for (Cled_panel* e : {&Ct80a_panel::led_panel, &Ckeil_panel::led_panel, &Crespond_led::led_panel,
                        &window->rpm_panel.led_panel}) {
    EXPECT_FALSE(e->color_slot[4].slot->isHidden());
    EXPECT_TRUE(e->color_slot[4].ShowsSelected());
  }

  // Apply it to button 1: its colour changes and goes to LED 0; every
  // editor's cursor stands where the slot was filled.
  Click(page.l[13]);
  hub->ClearReceived();
  Click(Ckeil_panel::led_panel.color_slot[4].slot);
  // Button 1 has one colour at byte 124 and the other at 128; the slot goes to the one is_input
  // selects.
  const std::size_t c = Ckeil_panel::led_panel.is_input ? 128 : 124;
  EXPECT_EQ(flash.u16(c), 222);
  EXPECT_EQ(flash.at(c + 2), 66);
  EXPECT_EQ(LedsSent().back(), 0);
  for (Cled_panel* e : {&Ct80a_panel::led_panel, &Ckeil_panel::led_panel, &Crespond_led::led_panel,
                        &window->rpm_panel.led_panel})
    EXPECT_EQ(e->CursorAt(), (CursorCorner{100, 30}));
}

}  // namespace
