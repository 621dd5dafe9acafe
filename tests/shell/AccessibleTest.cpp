// The plates as assistive technologies see them: every control a role and a
// name, the wheel's inputs named, decorations hidden, press acts as a click.
#include <gtest/gtest.h>

#include <QAccessible>
#include <memory>

#include "device/CKelvane.h"
#include "shell/Kelvane.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/StudioOnHub.h"

namespace {

class AccessibleTest : public StudioOnHubTest {
 protected:
  void SetUp() override {
    accessible::Install();
    StudioOnHubTest::SetUp();
  }
  static QAccessibleInterface* Of(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

};

// The settings page, the header and the connect screen; the RPM grid's
// cells and the colour editors' parts are not named yet.
TEST_F(AccessibleTest, EveryControlOfTheSettingsPageHasARoleAndAName) {
  int buttons = 0;
  for (MyLabel* l : window->setting_panel.base->findChildren<MyLabel*>()) {
    QAccessibleInterface* a = Of(l);
    ASSERT_NE(a, nullptr);
    if (a->role() != QAccessible::Button) continue;
    ++buttons;
    EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
        << "unnamed button at " << l->mapTo(window.get(), QPoint()).x() << "," << l->mapTo(window.get(), QPoint()).y()
        << " " << l->width() << "x" << l->height();
  }
  EXPECT_GT(buttons, 20);
}

TEST_F(AccessibleTest, TheWheelsInputsAreNamedButtons) {
  Csetting_panel& page = window->setting_panel;
  const char* const names[] = {"Push Button 1", "Push Button 2", "Push Button 3", "Push Button 4",
                               "Push Button 5", "Push Button 6", "Toggle Switch 1", "Toggle Switch 2",
                               "Left Paddle Shifter", "Right Paddle Shifter", "Left Knob", "Right Knob"};
  for (int n = 13; n <= 24; ++n) {
    QAccessibleInterface* a = Of(page.l[n]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button) << n;
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(names[n - 13]));
    ASSERT_NE(a->actionInterface(), nullptr);
    EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  }
}

TEST_F(AccessibleTest, PressActsAsAClickAndDecorationsAreHidden) {
  Csetting_panel& page = window->setting_panel;
  ASSERT_FALSE(window->lock_panel.base->isVisible());
  QAccessibleInterface* gear = Of(page.l[51]);
  ASSERT_NE(gear->actionInterface(), nullptr);
  gear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(window->lock_panel.base->isVisible());
  // A plate that only paints: no name, no role of its own, not shown to the tree.
  auto* decoration = new MyLabel(window->background);
  EXPECT_EQ(accessible::KindOf(decoration), accessible::Kind::kDecoration);
  EXPECT_TRUE(Of(decoration)->state().invisible);
}

}  // namespace
