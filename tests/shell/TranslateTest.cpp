// The interface texts in English (no translation installed), and the
// layout that follows them, in the studio's window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <memory>
#include <utility>
#include <vector>

#include "device/CKelvane.h"
#include "editor/Cclutch_panel.h"
#include "editor/Ckeil_panel.h"
#include "editor/Csetting_panel.h"
#include "editor/Ct80a_panel.h"
#include "shell/Kelvane.h"
#include "shell/Translate.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/StudioWindow.h"

namespace {

// Builds the studio's window without a translation and checks its texts, tooltips and places. The
// first test runs texts::Apply alone, on rows it makes itself. The others share a fixture that
// resets the flash image, installs an unplugged simulated hub as the HID port and then builds the
// window, so what the labels show comes from the window's own set-up. Panel labels are read
// directly, some through static members of their panel class, so a test that needs a second window
// destroys the first one before building it.
TEST(TranslateApply, SetsEachTextOnceAndSkipsWhatIsNotBuilt) {
  std::vector<QString> seen;
  const auto record = [&](const QString& s) { seen.push_back(s); };
  texts::Apply({{record, "English"},
                {{}, "Missing"},  // a control that was not built
                {record, "Only"}});
  EXPECT_EQ(seen, (std::vector<QString>{"English", "Only"}));
  EXPECT_FALSE(texts::Label(nullptr));
  EXPECT_FALSE(texts::Action(nullptr));
}

class TranslateTest : public ::testing::Test {
 protected:
  // The order matters: the image is reset and the hub unplugged and installed before the window is
  // built, because the window must find no device and no values left by another test.
  void SetUp() override {
    flash = SKelvane_Flash();
    hub = std::make_shared<sim::SimHub>();
    hub->Unplug();  // nothing is read: the texts are the window's own
    SetHidPort(hub);
    window = std::make_unique<Kelvane>(QStringList{}, DrivenOptions());
  }
  // The window goes first, while the port it was built with is still installed.
  void TearDown() override {
    window.reset();
    SetHidPort(nullptr);
  }
  // A null label gives a marker text instead of a crash, so a control that is missing fails its
  // comparison with a readable message and the remaining rows are still checked.
  static QString T(const MyLabel* l) { return l ? l->text() : QStringLiteral("<not built>"); }

  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<Kelvane> window;
};

TEST_F(TranslateTest, EnglishTextsStay) {
  Kelvane& w = *window;
  // Rows given in English only.
  for (MyLabel* hint : w.name_panel.noticel) EXPECT_EQ(T(hint), QStringLiteral("Edit Label Here"));
  EXPECT_EQ(T(Cclutch_panel::l[6]), QStringLiteral("Save"));
  EXPECT_EQ(T(Ct80a_panel::l[5]), QStringLiteral("Save"));
  for (Ccolor_slot& s : Ckeil_panel::led_panel.color_slot) {
    // Fatal on purpose: the next two lines dereference both pointers.
    ASSERT_TRUE(s.item_delete && s.item_add);
    EXPECT_EQ(s.item_delete->text(), QStringLiteral("Delete"));
    EXPECT_EQ(s.item_add->text(), QStringLiteral("Add"));
  }
  EXPECT_EQ(T(w.motec_panel.lresult[4]), QStringLiteral("Error"));
  EXPECT_EQ(T(w.motec_panel.lresult[21]), QStringLiteral("Neutral Gear"));
  EXPECT_EQ(T(w.motec_panel.ltext[13]), QStringLiteral("Anti Lag"));
  // Rows with both forms.
  EXPECT_EQ(T(w.setting_panel.l[9]), QStringLiteral("Edit Function Menu"));  // its Chinese is empty
  EXPECT_EQ(T(w.setting_panel.l[8]), QStringLiteral("Help"));
  EXPECT_EQ(T(Ckeil_panel::buttonl[1]), QStringLiteral("Press"));
  EXPECT_EQ(T(Ckeil_panel::led_panel.l[2]), QStringLiteral("Trigger Reaction"));
  EXPECT_EQ(T(w.name_panel.textl[32]), QStringLiteral("8 Position Switch Output"));
  EXPECT_EQ(T(w.name_panel.buttonl[4]), QStringLiteral("Restore to Previous Settings"));
  EXPECT_EQ(T(w.motec_panel.ltext[0]), QStringLiteral("MOTEC CAN Data Steam Setting"));
  EXPECT_EQ(T(w.motec_panel.ltext[2]), QStringLiteral("Sending CAN ID(decimal)"));
  EXPECT_EQ(T(w.motec_panel.ltext[25]), QStringLiteral("Disabled"));  // anti lag
  EXPECT_EQ(T(w.motec_panel.ltext[26]), QStringLiteral("Disabled"));  // launch control
  // Eight default texts in a row; the index is printed because the expected text is the same for
  // each of them.
  for (int r = 16; r <= 23; ++r) EXPECT_EQ(T(w.motec_panel.ltext[r]), QStringLiteral("Normal")) << r;
  // The leading blanks belong to the text. The comparison is exact, so trimming them anywhere
  // would fail here.
  EXPECT_EQ(T(w.motec_panel.lresult[0]), QStringLiteral("     Enable"));
  EXPECT_EQ(T(w.motec_panel.lresult[22]), QStringLiteral("1st Gear"));
  EXPECT_EQ(T(w.motec_panel.lresult[27]), QStringLiteral("6th Gear"));
  EXPECT_EQ(T(w.motec_panel.lresult[12]), QStringLiteral("     On"));  // English from the set-up
  EXPECT_EQ(w.motec_panel.combobox1.item1.text, QStringLiteral("M1 Series"));
  // The size is asserted before element 0 is read. The one entry must carry the same text as
  // item1, so the list and the item cannot drift apart.
  ASSERT_EQ(w.motec_panel.combobox1.Entries().size(), 1u);
  EXPECT_EQ(w.motec_panel.combobox1.Entries()[0]->text, QStringLiteral("M1 Series"));
  // The mode box: "Current Protocol Type:" "General", button "Switch to" "MOTEC".
  const auto& hub_text = w.setting_panel.motec_hub.ltext;
  EXPECT_EQ(T(hub_text[8]), QStringLiteral("Current Protocol Type:"));
  EXPECT_EQ(T(hub_text[9]), QStringLiteral("General"));
  EXPECT_EQ(T(hub_text[10]), QStringLiteral("Switch to"));
  EXPECT_EQ(T(hub_text[11]), QStringLiteral("MOTEC"));
  EXPECT_EQ(T(hub_text[3]), QStringLiteral("Current Protocol Type:"));  // no blank after the colon
  EXPECT_EQ(T(hub_text[4]), QStringLiteral("MOTEC"));
  EXPECT_EQ(T(hub_text[6]), QStringLiteral("General"));
  EXPECT_EQ(T(hub_text[7]), QStringLiteral("MOTEC Data Stream Setting"));
}

TEST_F(TranslateTest, NoChineseLeftOnAnyPlate) {
  // Every plate of the window, hidden panels included.
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  // findChildren searches the whole tree below the window and does not look at visibility, which
  // is how labels on closed panels are reached.
  for (const MyLabel* l : window->findChildren<MyLabel*>())
    if (l != window->lock_panel.language_text[2]) {  // Chinese named in itself
      // The text is printed on failure since the loop has no other name for the label.
      EXPECT_FALSE(l->text().contains(han)) << l->text().toStdString();
    }
}

// The Chinese texts are not measured while the window is built; every
// control still ends where measuring each text as it is set puts it.
TEST_F(TranslateTest, UnmeasuredChineseChangesNoPlace) {
  // Everything compared for one widget. The defaulted operator== covers the four fields, so a
  // field added here is compared without further code.
  struct Place {
    QString kind, text;
    QRect geometry;
    bool hidden;
    bool operator==(const Place&) const = default;
  };
  const auto places = [](const Kelvane& w) {
    std::vector<Place> out;
    // The list comes in the order of the widget tree. Two windows built by the same steps
    // therefore give matching indexes, which the comparison below depends on.
    for (const QWidget* c : w.findChildren<QWidget*>()) {
      const auto* l = qobject_cast<const MyLabel*>(c);
      // Only a MyLabel has a text here; other widgets get an empty string. The hidden state is
      // read with isHidden, because isVisible is false for every child as long as the window
      // itself is not shown.
      out.push_back({QString::fromLatin1(c->metaObject()->className()), l ? l->text() : QString(), c->geometry(),
                     c->isHidden()});
    }
    return out;
  };
  const std::vector<Place> postponed = places(*window);
  // The snapshot holds copies and no pointers, so it outlives this window. The window must go
  // before the next is built, as both would fill the same static panel members.
  window.reset();
  KelvaneOptions o = DrivenOptions();
  // The reference case: each text is measured at the moment it is set, instead of being left for
  // later.
  o.fit_texts_at_once = true;
  window = std::make_unique<Kelvane>(QStringList{}, std::move(o));
  const std::vector<Place> at_once = places(*window);
  // Fatal, because the loop uses one index for both lists and would run past the shorter one.
  ASSERT_EQ(postponed.size(), at_once.size());
  // A floor on the number of widgets, so that two nearly empty lists cannot pass as equal.
  ASSERT_GT(postponed.size(), 500u);
  for (std::size_t i = 0; i < postponed.size(); ++i)
    EXPECT_TRUE(postponed[i] == at_once[i]) << i << " " << postponed[i].kind.toStdString() << " \""
                                            << postponed[i].text.toStdString() << "\" "
                                            << postponed[i].geometry.x() << "," << postponed[i].geometry.y() << " "
                                            << postponed[i].geometry.width() << "x"
                                            << postponed[i].geometry.height() << " / " << at_once[i].geometry.x()
                                            << "," << at_once[i].geometry.y() << " " << at_once[i].geometry.width()
                                            << "x" << at_once[i].geometry.height();
}

TEST_F(TranslateTest, EveryControlThatIsOnlyAPictureHasAnEnglishTooltip) {
  Kelvane& w = *window;
  Csetting_panel& page = w.setting_panel;
  // Each pair is a control and its complete tooltip. The list is a plain local because its
  // pointers belong to this test's window; the pattern further down depends on no window and can
  // be static.
  const std::vector<std::pair<const QWidget*, const char*>> controls = {
      {w.panel_home.l[1], "Minimise"},
      {w.panel_home.l[2], "Close"},
      {page.l[51], "Wheel Settings"},
      {page.l[52], "Wheel Settings"},
      {page.led_brightness.minus, "Dimmer"},
      {page.led_brightness.add, "Brighter"},
      {page.button_brightness.minus, "Dimmer"},
      {page.button_brightness.add, "Brighter"},
      {Cclutch_panel::l[1], "Back"},
      {Ckeil_panel::l[1], "Back"},
      {w.rpm_panel.l[1], "Back"},
      {w.motec_panel.limage[1], "Back"},
      {w.lock_panel.limage[1], "Back"},
      {Ckeil_panel::led_panel.l[5], "LED on or off"},
      {w.rpm_panel.led_panel.l[5], "Selected lights on or off"},
      {Ct80a_panel::led_panel.color_slot[0].base, "Keep the current colour here (right click: Add)"},
      {w.rpm_panel.led_panel.color_slot[13].slot, "Use this colour (right click: Delete)"},
      // The inputs on the wheel picture.
      {page.l[13], "Push Button 1"},
      {page.l[20], "Toggle Switch 2"},
      {page.l[21], "Left Paddle Shifter"},
      {page.l[24], "Right Knob"},
      {page.l[34], "Trigger Reaction LED 4"},
      {page.l[46], "RPM Light Map"},
  };
  for (const auto& [control, tip] : controls) {
    // Stops at a control that was not built, before it is dereferenced, and names it by the
    // tooltip it should have had.
    ASSERT_NE(control, nullptr) << tip;
    EXPECT_EQ(control->toolTip(), QString::fromUtf8(tip));
  }
  // None is left in Chinese.
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  // Goes beyond the list above to every widget in the window. A widget without a tooltip passes,
  // as an empty string contains no match.
  for (const QWidget* c : w.findChildren<QWidget*>())
    EXPECT_FALSE(c->toolTip().contains(han)) << c->toolTip().toStdString();
}

TEST_F(TranslateTest, WidthsFollowTheEnglishTexts) {
  Kelvane& w = *window;
  // Names page: buttons 50 px wider than their captions, captions centred,
  // the second button 10 px after the first.
  const auto& b = w.name_panel.buttonl;
  // Button k has its caption at index 3 + k in the same array.
  for (int k = 0; k < 3; ++k) {
    // For a caption 80 px wide the button is 130 px, and the caption then starts at (130 - 80) / 2
    // = 25.
    EXPECT_EQ(b[k]->width(), b[3 + k]->width() + 50);
    EXPECT_EQ(b[3 + k]->x(), (b[k]->width() - b[3 + k]->width()) / 2);
  }
  EXPECT_EQ(b[1]->x(), b[0]->x() + b[0]->width() + 10);

  // Settings page: icon and caption centred together on the English caption.
  const auto& l = w.setting_panel.l;
  for (auto [button, icon, caption] : {std::tuple{l[3], l[53], l[8]}, std::tuple{l[4], l[54], l[9]}}) {
    // The halves are taken one by one, so rounding must happen in the same places as in the
    // layout. With a button of 200, a caption of 60 and an icon of 20 px, the icon starts at 100 -
    // 30 - 10 = 60 and the caption at 60 + 20 + 3 = 83.
    EXPECT_EQ(icon->x(), button->width() / 2 - caption->width() / 2 - icon->width() / 2);
    EXPECT_EQ(caption->x(), icon->x() + icon->width() + 3);
  }
  EXPECT_EQ(l[38]->x(), l[6]->x() + l[6]->width() + 5);
  EXPECT_EQ(l[39]->x(), l[7]->x() + l[7]->width() + 5);

  // Mode box: the switch button fits "Switch to" "MOTEC"; the mode follows its caption.
  const Cmotec_hub& hub_box = w.setting_panel.motec_hub;
  const auto& t = hub_box.ltext;
  // Together with the next line this allows 10 to 20 px beyond the two texts, so the button
  // neither cuts them nor keeps a width made for longer ones.
  EXPECT_GE(hub_box.limage[6]->width(), t[10]->width() + t[11]->width() + 10);
  EXPECT_LE(hub_box.limage[6]->width(), t[10]->width() + t[11]->width() + 20);
  // The - 1 lets the second text start exactly where the first one ends; an overlap of one pixel
  // already fails.
  EXPECT_GT(t[11]->x(), t[10]->x() + t[10]->width() - 1);
  EXPECT_EQ(hub_box.limage[6]->x() + hub_box.limage[6]->width(), Cmotec_hub::kWidth - 10);
  EXPECT_GT(t[9]->x(), t[8]->x() + t[8]->width() - 1);
  const int title_left = hub_box.limage[4]->x();
  const int title_right = t[7]->x() + t[7]->width();
  // Left and right margin may differ by one pixel, which is what halving an odd remainder leaves.
  EXPECT_LE(std::abs(title_left - (hub_box.limage[3]->width() - title_right)), 1);

  // MoTeC panel: default and state texts right-aligned on the English.
  for (MyLabel* r : {w.motec_panel.ltext[16], w.motec_panel.ltext[25], w.motec_panel.lresult[20]})
    EXPECT_EQ(r->x() + r->width(), 535) << r->text().toStdString();

  // "Save" centred in its button.
  EXPECT_EQ(Cclutch_panel::l[6]->x(), (Cclutch_panel::l[2]->width() - Cclutch_panel::l[6]->width()) / 2);
}

}  // namespace
