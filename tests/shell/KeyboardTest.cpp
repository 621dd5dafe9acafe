// The settings page from the keyboard: Tab follows the layout, Space and
// Enter press the focused control, and only keyboard focus draws the mark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "device/CKelvane.h"
#include "editor/Ckeil_panel.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/QtInput.h"
#include "tests/support/StudioOnHub.h"

namespace {

class KeyboardTest : public StudioOnHubTest {
 protected:
  // Keys go to the active window only.
  void Shown() override {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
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

}  // namespace
