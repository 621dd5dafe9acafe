// The settings page from the keyboard: Tab follows the layout, Space and
// Enter press the focused control, and only keyboard focus draws the mark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "device/CKelvane.h"
#include "editor/Cclutch_panel.h"
#include "editor/Cencoder_panel.h"
#include "editor/Ckeil_panel.h"
#include "editor/Crespond_led.h"
#include "editor/Ct80a_panel.h"
#include "lights/rules/ColorModel.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/QtInput.h"
#include "tests/support/StudioOnHub.h"

namespace {

// A write frame as bytes, to compare frames whole.
using Frame = std::vector<uint8_t>;

class KeyboardTest : public StudioOnHubTest {
 protected:
  // Keys go to the active window only.
  void Shown() override {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  static QWidget* Focus() { return QApplication::focusWidget(); }
  static void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = Focus();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, static_cast<Qt::Key>(key), mods);
  }
  // The frames the hub received while `act` ran.
  std::vector<Frame> FramesOf(const std::function<void()>& act) {
    kelvane.FlushWrites(1000);
    hub->ClearReceived();
    act();
    kelvane.FlushWrites(1000);
    std::vector<Frame> out;
    for (const HidData_t& f : hub->ReceivedFrames()) {
      const auto* b = reinterpret_cast<const uint8_t*>(&f);
      out.emplace_back(b, b + sizeof f);
    }
    return out;
  }
  // Focus on `plate` as Tab puts it there, then Space.
  static void PressFromKeyboard(MyLabel* plate) {
    plate->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plate, Qt::Key_Space);
  }
  // The controls Tab visits from the focus until it leaves `page`.
  static std::vector<QWidget*> WalkInside(QWidget* page) {
    std::vector<QWidget*> seen{Focus()};
    for (int i = 0; i < 100; ++i) {
      Key(Qt::Key_Tab);
      if (!page->isAncestorOf(Focus()) || Focus() == seen.front()) break;
      seen.push_back(Focus());
    }
    return seen;
  }
};

TEST_F(KeyboardTest, TabFollowsTheLayout) {
  std::vector<MyLabel*> order = window->SettingsTabOrder();
  std::erase_if(order, [](const MyLabel* l) { return !l->isVisible(); });  // the mode box's other view
  ASSERT_GT(order.size(), 25u);
  order[0]->setFocus(Qt::TabFocusReason);
  for (std::size_t i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
  }
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), order[i - 1]) << i;
  }
}

TEST_F(KeyboardTest, SpaceAndEnterPressTheFocusedControl) {
  Csetting_panel& page = window->setting_panel;
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    window->lock_panel.base->hide();
    page.l[51]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.l[51], key);
    EXPECT_TRUE(window->lock_panel.base->isVisible()) << key;  // the gear opened its panel
  }
  page.l[13]->setFocus(Qt::TabFocusReason);  // push button 1
  QTest::keyClick(page.l[13], Qt::Key_Space);
  EXPECT_TRUE(Ckeil_panel::base && Ckeil_panel::base->isVisible());
}

TEST_F(KeyboardTest, OnlyKeyboardFocusDrawsTheMark) {
  MyLabel* help = window->setting_panel.l[3];
  const QImage plain = help->grab().toImage();
  help->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(help->grab().toImage(), plain);  // the look without keyboard use is unchanged
  window->setting_panel.l[4]->setFocus(Qt::MouseFocusReason);
  help->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(help->keyboardFocused());
  EXPECT_NE(help->grab().toImage(), plain);
  window->setting_panel.l[4]->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(help->grab().toImage(), plain);
}

// Space on each kind of input opens its panel with the focus on the panel's
// first control; Tab then goes through the panel as it is laid out, row by
// row, every stop showing the mark; Escape closes it and the input has the
// focus again.
TEST_F(KeyboardTest, EachInputsPanelFromTheKeyboard) {
  struct Case {
    int input;
    MyLabel* (*panel)();
    std::size_t stops;  // at least
  };
  const Case cases[] = {
      {13, [] { return Ckeil_panel::base; }, 24},     // back, list, Press, Lock, the LED editor, Save
      {19, [] { return Ct80a_panel::base; }, 23},     // back, two lists, the LED editor, Save
      {21, [] { return Cclutch_panel::base; }, 4},    // back, both paddles' lists, Save
      {23, [] { return Cencoder_panel::base; }, 5},   // back, AN, 8 Position Switch, the list, Save
      {31, [] { return Crespond_led::base; }, 21},    // back, the LED editor, Save
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    MyLabel* input = window->setting_panel.l[c.input];
    PressFromKeyboard(input);
    MyLabel* panel = c.panel();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(panel->isAncestorOf(Focus()));
    const std::vector<QWidget*> stops = WalkInside(panel);
    EXPECT_GE(stops.size(), c.stops);
    for (std::size_t i = 1; i < stops.size(); ++i) {
      const QPoint a = stops[i - 1]->mapTo(panel, QPoint(0, 0)), b = stops[i]->mapTo(panel, QPoint(0, 0));
      const bool next_row = b.y() > a.y() + 12, same_row = std::abs(b.y() - a.y()) <= 12 && b.x() > a.x();
      EXPECT_TRUE(next_row || same_row) << i << ": (" << a.x() << "," << a.y() << ") then (" << b.x() << "," << b.y() << ")";
    }
    for (QWidget* w : stops)
      if (auto* plate = qobject_cast<MyLabel*>(w)) {
        plate->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(plate->keyboardFocused());
      }
    Key(Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Focus(), input);
    EXPECT_TRUE(input->keyboardFocused());
  }
}

// The pages over the settings page: opened from the keyboard the focus goes
// in, Tab stays inside, Escape closes the page as its own back button does
// and gives the focus back.
TEST_F(KeyboardTest, EachPageKeepsTabAndClosesOnEscape) {
  Csetting_panel& page = window->setting_panel;
  // The mode box's title bar, of the view shown.
  MyLabel* mode_box = page.motec_hub.limage[3]->isVisible() ? page.motec_hub.limage[3] : page.motec_hub.limage[1];
  struct Case {
    const char* what;
    MyLabel* opener;
    MyLabel* page;
  };
  const Case cases[] = {
      {"names", page.l[4], window->name_panel.base},
      {"rpm", page.l[46], window->rpm_panel.base},
      {"gear", page.l[51], window->lock_panel.base},
      {"motec", mode_box, window->motec_panel.base},
      {"bench test", window->bench_button, window->bench_page.base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PressFromKeyboard(c.opener);
    ASSERT_TRUE(c.page->isVisible());
    ASSERT_TRUE(c.page->isAncestorOf(Focus()));
    QWidget* first = Focus();
    const std::vector<QWidget*> stops = WalkInside(c.page);
    EXPECT_EQ(Focus(), first) << "Tab left the page";
    EXPECT_GE(stops.size(), 3u);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(c.page->isVisible());
    EXPECT_EQ(Focus(), c.opener);
  }
}

// A closed drop-down opens with Space or Alt+Down; in the open list Escape
// closes without a change and Enter chooses with the very frames a click on
// that entry sends. The focus comes back to the drop-down either way.
TEST_F(KeyboardTest, ADropDownFromTheKeyboard) {
  PressFromKeyboard(window->setting_panel.l[13]);
  Ccombobox& list = Ckeil_panel::combobox;
  MyLabel* stop = list.KeyboardStop();
  const int chosen = list.Chosen();
  for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
    stop->setFocus(Qt::TabFocusReason);
    std::vector<Frame> sent = FramesOf([&] {
      Key(mods == Qt::AltModifier ? Qt::Key_Down : Qt::Key_Space, mods);
      ASSERT_TRUE(list.IsOpen());
      Key(Qt::Key_Down);
      Key(Qt::Key_Escape);
    });
    EXPECT_FALSE(list.IsOpen());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(list.Chosen(), chosen);
    EXPECT_EQ(Focus(), stop);
    EXPECT_TRUE(stop->keyboardFocused());
  }
  const int next = chosen + 1;
  const std::vector<Frame> by_mouse = FramesOf([&] {
    list.OnShowBase(nullptr, nullptr);
    MyLabel* entry = list.Entries()[static_cast<std::size_t>(next)]->l[0];
    Press(entry);
    Release(entry);
  });
  list.OnShowBase(nullptr, nullptr);
  MyLabel* back = list.Entries()[static_cast<std::size_t>(chosen)]->l[0];
  Press(back);
  Release(back);
  stop->setFocus(Qt::TabFocusReason);
  const std::vector<Frame> by_keys = FramesOf([&] {
    Key(Qt::Key_Space);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
  });
  EXPECT_FALSE(by_mouse.empty());
  EXPECT_EQ(by_keys, by_mouse);
  EXPECT_EQ(list.Chosen(), next);
  EXPECT_EQ(Focus(), stop);
}

// Keys on a slider send what the pointer's same move sends: an arrow as the
// add and minus icons, Page Up as one drag step to ten more.
TEST_F(KeyboardTest, SliderKeysSendWhatThePointerSends) {
  Ctrackbar& bar = window->setting_panel.led_brightness;
  bar.value = 100;
  bar.Update();
  bar.add->setFocus(Qt::TabFocusReason);
  const std::vector<Frame> add_click = FramesOf([&] { Press(bar.add); Release(bar.add); });
  Press(bar.minus);
  Release(bar.minus);
  bar.add->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(FramesOf([&] { Key(Qt::Key_Right); }), add_click);
  EXPECT_EQ(bar.value, 101);
  const std::vector<Frame> minus_click = FramesOf([&] { Press(bar.minus); Release(bar.minus); });
  Press(bar.add);
  Release(bar.add);
  EXPECT_EQ(FramesOf([&] { Key(Qt::Key_Left); }), minus_click);

  // A drag of the knob straight to ten more is one move, one frame: Page Up's.
  const int from = bar.value;
  int x = 0;
  while (x < trackbar::kTravel && trackbar::DragValue(x, bar.min, bar.max) != from + 10) ++x;
  ASSERT_EQ(trackbar::DragValue(x, bar.min, bar.max), from + 10);
  MyLabel* knob = bar.back_slider;
  const std::vector<Frame> dragged = FramesOf([&] {
    Press(knob, {0, 0});
    Move(knob, {static_cast<double>(x - knob->x()), 0});
    Release(knob, {0, 0});
  });
  bar.JumpTo(from);
  bar.add->setFocus(Qt::TabFocusReason);
  const std::vector<Frame> paged = FramesOf([&] { Key(Qt::Key_PageUp); });
  EXPECT_EQ(bar.value, from + 10);
  EXPECT_EQ(paged.size(), 1u);
  EXPECT_EQ(paged, dragged);
}

// Arrows on the colour wheel move the cursor as a drag of it by the pointer
// does, frame for frame.
TEST_F(KeyboardTest, WheelKeysSendWhatADragSends) {
  PressFromKeyboard(window->setting_panel.l[13]);
  Cled_panel& editor = Ckeil_panel::led_panel;
  MyLabel* wheel = editor.l[6];
  MyLabel* cursor = editor.l[7];
  const CursorCorner at = editor.CursorAt();
  const auto drag_to = [&](QPoint corner) {
    Press(cursor, {0, 0});
    Move(cursor, cursor->mapFrom(wheel, corner));
    Release(cursor, cursor->mapFrom(wheel, corner));
  };
  drag_to({at.x, at.y});  // lit first: both start from the same colour
  const std::vector<Frame> by_mouse = FramesOf([&] { drag_to({at.x + 1, at.y}); });
  ASSERT_FALSE(by_mouse.empty());
  drag_to({at.x, at.y});
  wheel->setFocus(Qt::TabFocusReason);
  const std::vector<Frame> by_keys = FramesOf([&] { Key(Qt::Key_Right); });
  EXPECT_EQ(by_keys, by_mouse);
  EXPECT_EQ(editor.CursorAt().x, at.x + 1);
  EXPECT_EQ(Focus(), wheel);
}

// The RPM grid: arrows move the selection, Shift stretches it from its
// anchor, the grid keeps the focus and nothing goes to the hub before "Done".
TEST_F(KeyboardTest, TheRpmGridFromTheKeyboard) {
  PressFromKeyboard(window->setting_panel.l[46]);
  Crpm_panel& rpm = window->rpm_panel;
  MyLabel* grid = rpm.map.base;
  grid->setFocus(Qt::TabFocusReason);
  const std::vector<Frame> sent = FramesOf([&] {
    Key(Qt::Key_Space);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
  });
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ((std::array{rpm.x1, rpm.y1, rpm.x2, rpm.y2}), (std::array{1, 1, 2, 2}));
  EXPECT_EQ(Focus(), grid);
  EXPECT_TRUE(rpm.led_panel.l[0]->isVisible());  // the colour block is open for the selection
  // Tab goes on into the block; the wheel's keys colour the selection.
  const SLedData before = rpm.map.Stored(2, 2);
  rpm.led_panel.l[6]->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_TRUE(rpm.led_panel.l[0]->isVisible());
  const SLedData after = rpm.map.Stored(2, 2);
  EXPECT_NE(after.H, before.H);
  EXPECT_EQ(rpm.map.Stored(1, 1).H, after.H);
}

}  // namespace
