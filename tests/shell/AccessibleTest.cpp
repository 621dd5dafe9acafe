// The plates as assistive technologies see them: every control of every page
// a role and a name, the controls' values and states, press acts as a click,
// decorations left out of the tree.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "device/CKelvane.h"
#include "device/SKelvane_Flash.h"
#include "editor/Ckeil_panel.h"
#include "editor/widgets/Ccombobox.h"
#include "editor/widgets/Cconfirm_form.h"
#include "shell/Kelvane.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/StudioOnHub.h"

namespace {

QAccessibleInterface* Of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

void Press(QAccessibleInterface* a) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->actionInterface(), nullptr) << a->text(QAccessible::Name).toStdString();
  a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QCoreApplication::processEvents();
}

bool IsControl(QAccessible::Role r) {
  switch (r) {
    case QAccessible::Button: case QAccessible::CheckBox: case QAccessible::RadioButton:
    case QAccessible::ComboBox: case QAccessible::List: case QAccessible::ListItem:
    case QAccessible::Slider: case QAccessible::EditableText: case QAccessible::PageTab:
    case QAccessible::Cell: case QAccessible::ColorChooser:
      return true;
    default:
      return false;
  }
}

// The shown part of the tree, depth first, reaching each node through its
// parent's children (as an assistive technology walks it).
void Walk(QAccessibleInterface* a, const std::function<void(QAccessibleInterface*)>& visit) {
  if (!a || a->state().invisible) return;
  visit(a);
  for (int i = 0; i < a->childCount(); ++i) {
    QAccessibleInterface* c = a->child(i);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->indexOfChild(c), i);
    Walk(c, visit);
  }
}

// First shown node of `role` named `name`.
QAccessibleInterface* Find(QAccessibleInterface* root, QAccessible::Role role, const QString& name) {
  QAccessibleInterface* found = nullptr;
  Walk(root, [&](QAccessibleInterface* a) {
    if (!found && a->role() == role && a->text(QAccessible::Name) == name) found = a;
  });
  return found;
}

class AccessibleTest : public StudioOnHubTest {
 protected:
  void SetUp() override {
    accessible::Install();
    StudioOnHubTest::SetUp();
  }
  QAccessibleInterface* Root() { return Of(window.get()); }
  // What the hub holds now (the link's writes flushed).
  SKelvane_Flash HubImage() { return hub->Configuration(); }
};

// Each page as a user opens it: every control it shows has a name; the roles
// its controls need are there.
TEST_F(AccessibleTest, EveryControlOfEveryPageHasARoleAndAName) {
  Csetting_panel& page = window->setting_panel;
  struct Case {
    const char* page;
    std::function<void()> open;
    std::vector<QAccessible::Role> roles;  // each found at least once
  };
  const std::vector<Case> cases = {
      {"settings", [] {}, {QAccessible::Button, QAccessible::Slider, QAccessible::ComboBox}},
      {"push button", [&] { Press(Of(page.l[13])); },
       {QAccessible::ComboBox, QAccessible::RadioButton, QAccessible::PageTab, QAccessible::CheckBox,
        QAccessible::ColorChooser}},
      {"toggle switch", [&] { Press(Of(page.l[19])); }, {QAccessible::ComboBox, QAccessible::ColorChooser}},
      {"paddle", [&] { Press(Of(page.l[21])); }, {QAccessible::ComboBox}},
      {"knob", [&] { Press(Of(page.l[23])); }, {QAccessible::ComboBox, QAccessible::RadioButton}},
      {"trigger LED", [&] { Press(Of(page.l[31])); }, {QAccessible::ComboBox, QAccessible::ColorChooser}},
      {"RPM", [&] { Press(Of(page.l[46])); },
       {QAccessible::Cell, QAccessible::Slider, QAccessible::EditableText}},
      {"names", [&] { Press(Of(page.l[4])); }, {QAccessible::EditableText, QAccessible::Button}},
      {"gear", [&] { Press(Of(page.l[51])); }, {QAccessible::RadioButton}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    c.open();
    std::set<QAccessible::Role> seen;
    int controls = 0;
    Walk(Root(), [&](QAccessibleInterface* a) {
      seen.insert(a->role());
      if (!IsControl(a->role())) return;
      ++controls;
      const QRect r = a->rect();
      EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
          << "unnamed control, role " << a->role() << " at " << r.x() << "," << r.y() << " " << r.width() << "x"
          << r.height();
    });
    EXPECT_GT(controls, 20);
    for (QAccessible::Role r : c.roles) EXPECT_TRUE(seen.count(r)) << "no control of role " << r;
    // Decorations and the parts a control stands for are not in the tree.
    EXPECT_FALSE(seen.count(QAccessible::Graphic));
  }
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

TEST_F(AccessibleTest, PressActsAsAClickAndDecorationsAreLeftOut) {
  Csetting_panel& page = window->setting_panel;
  ASSERT_FALSE(window->lock_panel.base->isVisible());
  Press(Of(page.l[51]));
  EXPECT_TRUE(window->lock_panel.base->isVisible());
  // A plate that only paints: not among its parent's children, invisible.
  auto* decoration = new MyLabel(window->background);
  EXPECT_EQ(accessible::KindOf(decoration), accessible::Kind::kDecoration);
  EXPECT_TRUE(Of(decoration)->state().invisible);
  EXPECT_EQ(Of(window->background)->indexOfChild(Of(decoration)), -1);
}

// A slider reads the stored value and its bounds; a value set through it
// reaches the hub as a drag to it would, kept within the bounds.
TEST_F(AccessibleTest, SlidersReadAndTakeTheirValue) {
  QAccessibleInterface* slider = Find(Root(), QAccessible::Slider, QStringLiteral("LED Brightness"));
  ASSERT_NE(slider, nullptr);
  QAccessibleValueInterface* v = slider->valueInterface();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->currentValue().toInt(), window->model().Image().at(img::kLedBrightness));
  EXPECT_EQ(v->minimumValue().toInt(), 50);
  EXPECT_EQ(v->maximumValue().toInt(), 255);
  for (auto [asked, stored] : {std::pair{120.0, 120}, std::pair{999.0, 255}, std::pair{-4.0, 50}}) {
    v->setCurrentValue(asked);
    EXPECT_EQ(v->currentValue().toInt(), stored) << asked;
    EXPECT_EQ(HubImage().at(img::kLedBrightness), stored) << asked;
    EXPECT_EQ(slider->text(QAccessible::Value), QString::number(stored));
  }
  slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(HubImage().at(img::kLedBrightness), 51);
}

// A drop-down: a combo box whose value is the chosen entry; pressed, it
// expands into its list, whose chosen entry is selected; pressing an entry
// chooses it (sent to the hub) and closes the list.
TEST_F(AccessibleTest, ADropDownIsAComboBoxWithItsList) {
  Press(Of(window->setting_panel.l[13]));  // push button 1
  EXPECT_EQ(Of(Ckeil_panel::base)->text(QAccessible::Name), QStringLiteral("Selected Button Setting"));
  Ccombobox& list = Ckeil_panel::combobox;
  QAccessibleInterface* combo = Of(list.item1.l[0]);
  ASSERT_EQ(combo->role(), QAccessible::ComboBox);
  EXPECT_EQ(combo->text(QAccessible::Name), QStringLiteral("Output channel"));
  EXPECT_EQ(combo->text(QAccessible::Value), list.str[list.Chosen()].trimmed());
  EXPECT_TRUE(combo->state().expandable);
  EXPECT_FALSE(combo->state().expanded);

  Press(combo);
  ASSERT_TRUE(list.IsOpen());
  EXPECT_TRUE(combo->state().expanded);
  QAccessibleInterface* popup = nullptr;
  for (int i = 0; i < combo->childCount(); ++i)
    if (combo->child(i)->role() == QAccessible::List) popup = combo->child(i);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->parent()->object(), combo->object());
  ASSERT_EQ(popup->childCount(), list.str.size());  // the entries, nothing else
  const int target = list.Chosen() == 3 ? 4 : 3;
  for (int i = 0; i < popup->childCount(); ++i) {
    QAccessibleInterface* item = popup->child(i);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), list.str[i].trimmed());
    EXPECT_EQ(item->state().selected, i == list.Chosen()) << i;
    EXPECT_EQ(item->parent()->object(), popup->object());
  }
  Press(popup->child(target));
  EXPECT_FALSE(list.IsOpen());
  EXPECT_EQ(list.Chosen(), target);
  EXPECT_EQ(combo->text(QAccessible::Value), list.str[target].trimmed());
  EXPECT_EQ(HubImage().keys[0].function[0], target);
}

// Colours read as "H 120, S 100, V 60": the wheel the colour being edited,
// each RPM cell its own; choices and tabs say which is chosen.
TEST_F(AccessibleTest, ColoursAndChoicesAreRead) {
  Csetting_panel& page = window->setting_panel;
  Press(Of(page.l[13]));
  QAccessibleInterface* wheel = Find(Root(), QAccessible::ColorChooser, QStringLiteral("Colour"));
  ASSERT_NE(wheel, nullptr);
  const SLedData edited = window->model().Image().keys[0].trigger;  // the tab shown first
  EXPECT_EQ(wheel->text(QAccessible::Value), accessible::ColorText(edited));
  EXPECT_EQ(accessible::ColorText(SLedData{120, 100, 60}), QStringLiteral("H 120, S 100, V 60"));

  QAccessibleInterface* press = Find(Root(), QAccessible::RadioButton, QStringLiteral("Press"));
  QAccessibleInterface* lock = Find(Root(), QAccessible::RadioButton, QStringLiteral("Lock"));
  ASSERT_TRUE(press && lock);
  EXPECT_NE(press->state().checked, lock->state().checked);
  Press(press->state().checked ? lock : press);
  EXPECT_NE(press->state().checked, lock->state().checked);
  EXPECT_EQ(lock->state().checked, window->model().Image().keys[0].function[2] != 0);

  Press(Of(page.l[46]));  // the RPM page
  auto& map = window->rpm_panel.map;
  QAccessibleInterface* cell = Of(map.lbase[9 * 2 + 4]);
  EXPECT_EQ(cell->role(), QAccessible::Cell);
  EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Row 3, light 5"));
  EXPECT_EQ(cell->text(QAccessible::Value), accessible::ColorText(map.Stored(4, 2)));
  EXPECT_TRUE(cell->text(QAccessible::Description).contains(accessible::ColorText(map.Stored(4, 2))));
  EXPECT_FALSE(cell->state().selected);
  map.Select(3, 1, 5, 2);
  EXPECT_TRUE(cell->state().selected);
}

// A question: its buttons named by their captions, the default one focused.
TEST_F(AccessibleTest, AQuestionsButtonsAreNamedAndTheDefaultIsFocused) {
  Cconfirm_form form(window.get(), QStringLiteral("Switch?"), QStringLiteral("It changes the protocol."),
                     QStringLiteral("Switch to MOTEC"));
  form.show();
  form.activateWindow();
  QCoreApplication::processEvents();
  QAccessibleInterface* cancel = Find(Of(&form), QAccessible::Button, QStringLiteral("Cancel"));
  QAccessibleInterface* step = Find(Of(&form), QAccessible::Button, QStringLiteral("Switch to MOTEC"));
  ASSERT_TRUE(cancel && step);
  EXPECT_TRUE(cancel->state().focused);
  EXPECT_FALSE(step->state().focused);
}

// In Chinese the names are the Chinese texts.
TEST_F(AccessibleTest, NamesFollowTheLanguage) {
  ASSERT_TRUE(window->SetLanguage(QStringLiteral("zh_CN")));
  QCoreApplication::processEvents();
  Press(Of(window->setting_panel.l[13]));
  QAccessibleInterface* combo = Of(Ckeil_panel::combobox.item1.l[0]);
  EXPECT_EQ(combo->text(QAccessible::Name), QCoreApplication::translate("accessible", "Output channel"));
  EXPECT_NE(combo->text(QAccessible::Name), QStringLiteral("Output channel"));
  EXPECT_TRUE(accessible::ColorText(SLedData{120, 100, 60}).contains(QStringLiteral("120")));
  EXPECT_NE(accessible::ColorText(SLedData{120, 100, 60}), QStringLiteral("H 120, S 100, V 60"));
  ASSERT_TRUE(window->SetLanguage(QStringLiteral("en")));
}

}  // namespace
