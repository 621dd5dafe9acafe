// The settings page and the five input-kind panels against the simulated
// hub: what a selection loads and marks, what every choice stores in the
// image and sends, the range rule's corrections, the page refresh, the live
// readings, and bad values from the hub.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

#include "device/CKelvane.h"
#include "editor/Cclutch_panel.h"
#include "editor/Cencoder_panel.h"
#include "editor/Ckeil_panel.h"
#include "editor/Crespond_led.h"
#include "editor/Csetting_panel.h"
#include "editor/Ct80a_panel.h"
#include "editor/Hotspots.h"
#include "editor/widgets/Ccombobox.h"
#include "editor/widgets/Look.h"
#include "lights/color/Cled_panel.h"
#include "lights/rules/ColorModel.h"
#include "shell/widgets/CCommon.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/HubFrames.h"

namespace {

// Drives the settings page with mouse events and compares the results in three places: the bytes
// of the global flash image, the frames the simulated hub received, and what the widgets show. The
// fixture connects to a fresh hub, builds the input panels and the page in one window, then drops
// the frames of the setup, so a test sees its own traffic. Tests usually seed image bytes, call
// Select, and click on. Selecting an input can itself send corrections, so tests of a later click
// clear the hub's record after Select.
constexpr uint8_t kWrite = 18;
constexpr uint8_t kLedSub = 1, kFunctionSub = 2, kBrightnessSub = 3, kCanSub = 6;

// One function frame in the order the cases list it: the value chosen, the input it belongs to,
// and the field of that input. FunctionsSent fills it from data[1], param and data[0].
struct Sent {
  int function, index, code;
  friend bool operator==(const Sent&, const Sent&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Sent& s) {
    return o << "(" << s.function << ", " << s.index << ", " << s.code << ")";
  }
};

// The three colour editors are static members of their panels, so they outlive a test along with
// whatever set and effect was last chosen in them.
std::array<Cled_panel*, 3> Editors() {
  return {&Ckeil_panel::led_panel, &Ct80a_panel::led_panel, &Crespond_led::led_panel};
}

// A colour takes four bytes: a 16-bit hue, then saturation, then value. Value is therefore at `at`
// + 3, which is the byte the on/off switch tests look at.
void SetColor(std::size_t at, uint16_t h, uint8_t s, uint8_t v) {
  flash.set_u16(at, h);
  flash.at(at + 2) = s;
  flash.at(at + 3) = v;
}

// The colour a marker should have for a stored H, S and V, worked out with the same conversion
// from the colour model.
QColor Preview(uint16_t h, uint8_t s, uint8_t v) { return ToQColor(HSVtoRGB(h, s, v)); }

// Members are destroyed in reverse order, so `dir` goes last; TearDown has moved the current
// directory out of it by then.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());  // the colour-slot file is looked for here
    // The image is global. Starting from a fresh one keeps bytes stored by an earlier test out of
    // this one.
    flash = SKelvane_Flash();
    hub = std::make_shared<sim::SimHub>();
    SetHidPort(hub);
    ASSERT_TRUE(kelvane.GetKelvaneHandle());
    // Both flags sit in static editors and would carry over from the last test. With is_input true
    // a selection loads the trigger colour, which is what tests expect unless they set it to
    // false.
    for (Cled_panel* e : Editors()) {
      e->is_input = true;
      e->is_blink = true;
    }
    combobox_id = 0;

    window = std::make_unique<QWidget>();
    window->resize(1200, 700);
    background = new MyLabel(window.get());
    background->setGeometry(0, 0, 1200, 700);
    // The slots are emptied first, so that none still points at a panel of an earlier fixture
    // while Add fills them one by one.
    CCommon::PanelPtrs.fill(nullptr);
    Add(CCommon::kClutch, clutch);
    Add(CCommon::kKeil, keil);
    Add(CCommon::kT80a, t80a);
    Add(CCommon::kEncoder, encoder);
    Add(CCommon::kRespondLed, respond);
    page = std::make_unique<Csetting_panel>();
    Add(CCommon::kSetting, *page);
    window->show();
    window->activateWindow();
    // A widget has keyboard focus only in an active window, and the choice tests check that focus
    // went back to the page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    hub->ClearReceived();
  }

  void TearDown() override {
    // The page goes before the window that holds its widgets. The other panels are plain members
    // and live until after TearDown, so the slots are cleared here, before their targets
    // disappear.
    page.reset();
    window.reset();
    kelvane.CloseHandle();
    CCommon::PanelPtrs.fill(nullptr);
    QDir::setCurrent(cwd);
  }

  // The slot and the parent are set ahead of Set(), which builds the widgets under that parent.
  void Add(CCommon::Slot slot, CPanel& panel) {
    CCommon::PanelPtrs[slot] = &panel;
    panel.parent = background;
    panel.Set();
  }

  // Sends a press and a release at the centre of the plate. A null plate fails the test but
  // returns only from this helper, so the calling test runs on.
  void Click(MyLabel* plate) {
    ASSERT_NE(plate, nullptr);
    QTest::mouseClick(plate, Qt::LeftButton, {}, plate->rect().center());
  }
  // Page plates are numbered like the inputs here, so Select(20) clicks the plate of toggle 20.
  void Select(int n) { Click(page->l[static_cast<std::size_t>(n)]); }
  // Opens the list through its closed plate and clicks the entry at position p, counted from 0.
  // The bounds check comes first, since Entries() is indexed without one.
  void Choose(Ccombobox& box, int p) {
    Click(box.item1.l[0]);
    ASSERT_TRUE(box.IsOpen());
    ASSERT_LT(p, static_cast<int>(box.Entries().size()));
    Click(box.Entries()[static_cast<std::size_t>(p)]->l[1]);
  }

  std::vector<::Sent> FunctionsSent() const {
    return SentValues(*hub, kWrite, kFunctionSub,
                      [](const HidData_t& f) { return ::Sent{f.data[1], f.param, f.data[0]}; });
  }
  // Picks the number that tells frames of a kind apart: the CAN frame carries its choice in
  // data[0], while the colour and brightness frames are told apart by param.
  std::vector<int> Frames(uint8_t sub) const {
    return SentValues(*hub, kWrite, sub,
                      [sub](const HidData_t& f) { return sub == kCanSub ? int{f.data[0]} : int{f.param}; });
  }
  static QString Shown(const Ccombobox& box) { return box.item1.l[1]->text(); }
  static bool Forward(const MyLabel* panel) { return panel && !panel->isHidden(); }

  QTemporaryDir dir;
  QString cwd;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<QWidget> window;
  MyLabel* background = nullptr;
  Cclutch_panel clutch;
  Ckeil_panel keil;
  Ct80a_panel t80a;
  Cencoder_panel encoder;
  Crespond_led respond;
  std::unique_ptr<Csetting_panel> page;
};

// ---- function choices ----

struct ChoiceCase {
  // The list is reached through a function because cases are built before a fixture exists; the
  // call is made only once the test runs. `before` may be empty, and `entry` is both the position
  // clicked and the byte expected at `offset`.
  const char* what;
  std::function<void()> before;
  int select;
  std::function<Ccombobox&()> box;
  int entry;
  std::size_t offset;
  ::Sent sent;
  const char* shown;
  friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.what; }
};

class FunctionChoiceTest : public SettingsTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(FunctionChoiceTest, StoresTheEntryAndSendsItsFieldCode) {
  const ChoiceCase& c = GetParam();
  if (c.before) c.before();
  Select(c.select);
  // Drops what the selection itself may have sent, so the one frame expected below can come only
  // from the choice.
  hub->ClearReceived();
  Ccombobox& box = c.box();
  Choose(box, c.entry);
  EXPECT_EQ(flash.at(c.offset), c.entry) << c.what;
  // The frame is checked twice: first that it arrives with no flush asked for, then through
  // FunctionsSent that it is the only one.
  EXPECT_EQ(ArrivedValues(*hub, kWrite, kFunctionSub, 1,
                          [](const HidData_t& f) { return ::Sent{f.data[1], f.param, f.data[0]}; }),
            std::vector<::Sent>{c.sent})
      << c.what << " (without a flush)";
  EXPECT_EQ(FunctionsSent(), std::vector<::Sent>{c.sent}) << c.what;
  EXPECT_EQ(Shown(box), c.shown) << c.what;
  EXPECT_FALSE(box.IsOpen()) << c.what << ": the focus went to the page";
  EXPECT_TRUE(page->base->hasFocus()) << c.what;
}

// Toggle 20 keeps its fields from offset 204, in the order of its codes 0, 1 and 2. Entry 5 of its
// upper list stores 5 at 204, sends {5, 20, 0} and shows "OUT 6", as output lists count from 0; in
// reaction lists entry 12 is "IN 12". Buttons take 12 bytes each from 120, so button 14 starts at
// 132. The paddle lists store in their own bytes, left 260 and right 261, and send codes 0 and 1,
// but the frame names the paddle that was selected.
INSTANTIATE_TEST_SUITE_P(
    Lists, FunctionChoiceTest,
    testing::Values(
        ChoiceCase{"toggle 20 upper list", {}, 20, [] () -> Ccombobox& { return Ct80a_panel::combobox_up; }, 5,
                   204, {5, 20, 0}, "OUT 6"},
        ChoiceCase{"toggle 20 lower list", {}, 20, [] () -> Ccombobox& { return Ct80a_panel::combobox_down; }, 11,
                   205, {11, 20, 1}, "OUT 12"},
        ChoiceCase{"toggle 20 reaction", {}, 20, [] () -> Ccombobox& { return Ct80a_panel::led_combobox; }, 35,
                   206, {35, 20, 2}, "1st Gear"},
        ChoiceCase{"button 14 output", {}, 14, [] () -> Ccombobox& { return Ckeil_panel::combobox; }, 11, 132,
                   {11, 14, 0}, "OUT 12"},
        ChoiceCase{"button 13 reaction", {}, 13, [] () -> Ccombobox& { return Ckeil_panel::led_combobox; }, 40,
                   121, {40, 13, 1}, "6th Gear"},
        ChoiceCase{"trigger LED 33", {}, 33, [] () -> Ccombobox& { return Crespond_led::led_combobox; }, 12, 236,
                   {12, 33, 0}, "IN 12"},
        ChoiceCase{"knob 24 analog", {}, 24, [] () -> Ccombobox& { return Cencoder_panel::combobox_an; }, 1, 258,
                   {1, 24, 0}, "AN2"},
        ChoiceCase{"knob 23 switch list sends code 0", [] { flash.at(257) = 1; }, 23,
                   [] () -> Ccombobox& { return Cencoder_panel::combobox_di; }, 1, 256, {1, 23, 0}, "OUT21-28"},
        ChoiceCase{"left list opened from the right paddle", {}, 22,
                   [] () -> Ccombobox& { return Cclutch_panel::clutch_left; }, 3, 260, {3, 22, 0}, "OUT 4"},
        ChoiceCase{"right list opened from the left paddle", {}, 21,
                   [] () -> Ccombobox& { return Cclutch_panel::clutch_right; }, 7, 261, {7, 21, 1}, "OUT 8"}));

// A choice needs the release on the entry too. The press lands inside it and the release 500
// pixels down, so byte 192, the upper output of toggle 19, stays 0 and no frame goes out.
TEST_F(SettingsTest, ReleasingAwayFromAnEntryChoosesNothing) {
  Select(19);
  hub->ClearReceived();
  Ccombobox& box = Ct80a_panel::combobox_up;
  Click(box.item1.l[0]);
  MyLabel* entry = box.Entries()[4]->l[0];
  QTest::mousePress(entry, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(entry, Qt::LeftButton, {}, QPoint(5, 500));
  EXPECT_EQ(flash.at(192), 0);
  EXPECT_TRUE(FunctionsSent().empty());
}

// Buttons 13 and 14 share one static list. Left open across the change, it would offer its entries
// for an input other than the one it was opened for.
TEST_F(SettingsTest, SelectingAnotherInputClosesAnOpenList) {
  Select(13);
  Click(Ckeil_panel::led_combobox.item1.l[0]);
  ASSERT_TRUE(Ckeil_panel::led_combobox.IsOpen());
  Select(14);
  EXPECT_FALSE(Ckeil_panel::led_combobox.IsOpen());
  EXPECT_TRUE(FunctionsSent().empty());
}

// Unlike the input lists, this one leaves the image alone: entry 2 goes out in data[0] and the
// byte stays 0. combobox_id must be back at 0 once the list has closed.
TEST_F(SettingsTest, CanBitRateIsSentButNotStored) {
  flash.at(img::kCanRate) = 0;
  Choose(page->combobox1, 2);
  EXPECT_EQ(Shown(page->combobox1), "250k");
  EXPECT_EQ(Frames(kCanSub), std::vector<int>{2});
  EXPECT_EQ(flash.at(img::kCanRate), 0);
  EXPECT_FALSE(page->combobox1.IsOpen());
  EXPECT_EQ(combobox_id, 0);
}

// ---- the range rule on selection ----

struct RangeCase {
  // `stored` seeds the image as (offset, value) pairs, and `corrected` lists the bytes to check
  // after the selection, including ones that must stay. `sent` is compared in order, and an empty
  // list means that nothing may be sent.
  const char* what;
  std::vector<std::pair<std::size_t, uint8_t>> stored;
  int select;
  std::function<Ccombobox&()> box;
  const char* shown;
  std::vector<std::pair<std::size_t, uint8_t>> corrected;
  std::vector<::Sent> sent;
  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.what; }
};

class RangeOnSelectTest : public SettingsTest, public testing::WithParamInterface<RangeCase> {};

// The hub's record is not cleared after Select here, because the frames sent by the selection are
// the ones under test.
TEST_P(RangeOnSelectTest, CorrectsWhatItShows) {
  const RangeCase& c = GetParam();
  for (auto [at, v] : c.stored) flash.at(at) = v;
  Select(c.select);
  EXPECT_EQ(Shown(c.box()), c.shown) << c.what;
  for (auto [at, v] : c.corrected) EXPECT_EQ(flash.at(at), v) << c.what << " at " << at;
  EXPECT_EQ(FunctionsSent(), c.sent) << c.what;
}

// A byte past the end of its list becomes the last entry: 11 for outputs, 40 for reactions, 1 for
// the knob mode. Toggle 20 with 3, 12 and 41 keeps the 3 and sends just {11, 20, 1} and {40, 20,
// 2}. Selecting the left paddle corrects both paddles, and each correction names its own paddle
// with code 0, unlike a choice from the right list, which sends code 1. A reaction of 40 is still
// in range, so LED 31 sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Refreshes, RangeOnSelectTest,
    testing::Values(
        RangeCase{"button 3 reaction 200", {{145, 200}}, 15,
                  [] () -> Ccombobox& { return Ckeil_panel::led_combobox; }, "6th Gear", {{145, 40}}, {{40, 15, 1}}},
        RangeCase{"toggle 20 with 3, 12, 41", {{204, 3}, {205, 12}, {206, 41}}, 20,
                  [] () -> Ccombobox& { return Ct80a_panel::combobox_up; }, "OUT 4", {{204, 3}, {205, 11}, {206, 40}},
                  {{11, 20, 1}, {40, 20, 2}}},
        RangeCase{"both paddles from the left one", {{260, 12}, {261, 255}}, 21,
                  [] () -> Ccombobox& { return Cclutch_panel::clutch_right; }, "OUT 12", {{260, 11}, {261, 11}},
                  {{11, 21, 0}, {11, 22, 0}}},
        RangeCase{"knob 24 mode 7", {{258, 1}, {259, 7}}, 24,
                  [] () -> Ccombobox& { return Cencoder_panel::combobox_di; }, "OUT21-28", {{259, 1}}, {{1, 24, 1}}},
        RangeCase{"trigger LED 31 in range", {{216, 40}}, 31,
                  [] () -> Ccombobox& { return Crespond_led::led_combobox; }, "6th Gear", {{216, 40}}, {}}));

// ---- LED behaviour ----

struct ChoiceMarkCase {
  // `option` is either the text or the round mark of a choice, since a click on either must count.
  // It is a function so that the plate is looked up after Set() has built it.
  const char* what;
  int select;
  std::function<MyLabel*()> option;
  std::size_t offset;
  uint8_t stored;
  ::Sent sent;
  friend void PrintTo(const ChoiceMarkCase& c, std::ostream* os) { *os << c.what; }
};

class BehaviourTest : public SettingsTest, public testing::WithParamInterface<ChoiceMarkCase> {};

// The cases that expect 0 rest mainly on the frame, because the image may hold 0 there before the
// click.
TEST_P(BehaviourTest, StoresAndSendsTheOption) {
  const ChoiceMarkCase& c = GetParam();
  Select(c.select);
  hub->ClearReceived();
  Click(c.option());
  EXPECT_EQ(flash.at(c.offset), c.stored) << c.what;
  EXPECT_EQ(FunctionsSent(), std::vector<::Sent>{c.sent}) << c.what;
}

// The same kind of option has a different field code per input: On/Flash is code 3 for a toggle, 2
// for a button and 1 for a trigger LED, while code 3 of a button is Press/Lock. The offsets follow
// the records: button 13 starts at 120 with its effect at 123, and button 15 starts at 144 with
// its hold byte at 146.
INSTANTIATE_TEST_SUITE_P(
    Options, BehaviourTest,
    testing::Values(
        ChoiceMarkCase{"Flash for toggle 19", 19, [] { return Ct80a_panel::led_panel.l[9]; }, 195, 1, {1, 19, 3}},
        ChoiceMarkCase{"Flash mark for trigger LED 32", 32, [] { return Crespond_led::led_panel.l[11]; }, 227, 1,
                       {1, 32, 1}},
        ChoiceMarkCase{"On for button 13", 13, [] { return Ckeil_panel::led_panel.l[8]; }, 123, 0, {0, 13, 2}},
        ChoiceMarkCase{"Lock for button 15", 15, [] { return Ckeil_panel::buttonl[3]; }, 146, 1, {1, 15, 3}},
        ChoiceMarkCase{"Press mark for button 18", 18, [] { return Ckeil_panel::buttonl[0]; }, 182, 0, {0, 18, 3}},
        ChoiceMarkCase{"8 Position Switch for knob 23", 23, [] { return Cencoder_panel::l[8]; }, 257, 1,
                       {1, 23, 1}}));

// The hold mode decides what the second colour set means, so switching to Lock and back must
// change the heading and the reaction list together, with no new selection.
TEST_F(SettingsTest, LockModeRenamesTheSecondSetAndHidesTheReactionList) {
  Select(15);
  Ckeil_panel::led_panel.is_input = true;
  Click(Ckeil_panel::buttonl[3]);  // "Lock"
  EXPECT_EQ(Ckeil_panel::led_panel.l[2]->text(), "Enable Reaction");
  EXPECT_FALSE(Ckeil_panel::led_combobox.IsShown());
  EXPECT_FALSE(Ckeil_panel::led_panel.l[9]->isHidden());  // "Flash" still chooses how it shows
  EXPECT_EQ(Ckeil_panel::buttonl[2]->width(), 16);        // the chosen mark
  EXPECT_EQ(Ckeil_panel::buttonl[0]->width(), 12);
  Click(Ckeil_panel::buttonl[1]);  // "Press"
  EXPECT_EQ(Ckeil_panel::led_panel.l[2]->text(), "Trigger Reaction");
  EXPECT_TRUE(Ckeil_panel::led_combobox.IsShown());
}

// Both lists show the same byte, 258. Its value 1 reads as "AN2" in analog mode and as "OUT21-28"
// in switch mode, so changing the mode must not touch it.
TEST_F(SettingsTest, KnobModeSwitchKeepsTheChannelPosition) {
  flash.at(258) = 1;
  Select(24);
  EXPECT_EQ(Cencoder_panel::l[9]->width(), 16);  // "AN" chosen
  EXPECT_TRUE(Cencoder_panel::combobox_an.IsShown());
  EXPECT_FALSE(Cencoder_panel::combobox_di.IsShown());
  EXPECT_EQ(Shown(Cencoder_panel::combobox_an), "AN2");
  Click(Cencoder_panel::l[10]);  // "8 Position Switch" mark
  EXPECT_TRUE(Cencoder_panel::combobox_di.IsShown());
  EXPECT_FALSE(Cencoder_panel::combobox_an.IsShown());
  EXPECT_EQ(Shown(Cencoder_panel::combobox_di), "OUT21-28");
  // The two lists lie on the same spot, which works only as long as exactly one of them is shown.
  EXPECT_EQ(Cencoder_panel::combobox_di.item1.l[0]->geometry(), Cencoder_panel::combobox_an.item1.l[0]->geometry());
}

// Off is stored as value 0 in the colour itself, so the earlier brightness is lost: 37 becomes 0,
// and the next click gives 100. Hue and saturation stay at 120 and 80, and both clicks send a
// colour frame with param 2.
TEST_F(SettingsTest, SwitchTurnsTheActiveColourOffAndBackOnAtFullValue) {
  SetColor(152, 120, 80, 37);  // button 3's trigger colour, V at 155
  Select(15);
  EXPECT_TRUE(Ckeil_panel::led_panel.SwitchShowsOn());
  hub->ClearReceived();
  Click(Ckeil_panel::led_panel.l[5]);
  EXPECT_EQ(flash.at(155), 0);
  EXPECT_EQ(page->Selection().V, 0);
  EXPECT_FALSE(Ckeil_panel::led_panel.SwitchShowsOn());
  Click(Ckeil_panel::led_panel.l[5]);
  EXPECT_EQ(flash.at(155), 100);
  EXPECT_EQ(page->Selection().V, 100);
  EXPECT_TRUE(Ckeil_panel::led_panel.SwitchShowsOn());
  EXPECT_EQ(Frames(kLedSub), (std::vector<int>{2, 2}));
  EXPECT_EQ(page->Selection().color, Preview(120, 80, 100));
  // The page's own copy and the marker must follow the switch, not just the image.
  EXPECT_EQ(page->l[15]->image(), hotspots::ButtonMarker(36, true, page->Selection().color));
}

// With is_input false the switch must change the lighting colour at 228 to 231, whose value byte
// is 231, and leave the trigger colour that follows it.
TEST_F(SettingsTest, SwitchActsOnTheLightingColourOfATriggerLed) {
  SetColor(228, 300, 50, 0);  // LED 32's lighting colour, off
  Crespond_led::led_panel.is_input = false;
  Select(32);
  EXPECT_FALSE(Crespond_led::led_panel.SwitchShowsOn());
  Click(Crespond_led::led_panel.l[5]);
  EXPECT_EQ(flash.at(231), 100);
  EXPECT_EQ(Frames(kLedSub), std::vector<int>{19});
  // The coloured plate of a trigger LED is four below its input number, so LED 32 is drawn on
  // l[28].
  EXPECT_EQ(page->l[28]->backColor(), Preview(300, 50, 100));
}

TEST_F(SettingsTest, BrightnessSlidersStoreAndSend) {
  flash.at(img::kLedBrightness) = 100;
  flash.at(img::kButtonBrightness) = 255;
  // The sliders step from the value they show, so the seeded bytes must be loaded into them before
  // the first click.
  page->UpdateSettings();
  hub->ClearReceived();
  Click(page->led_brightness.add);
  EXPECT_EQ(flash.at(img::kLedBrightness), 101);
  Click(page->button_brightness.minus);
  EXPECT_EQ(flash.at(img::kButtonBrightness), 254);
  Click(page->button_brightness.add);
  Click(page->button_brightness.add);  // at 255: nothing
  EXPECT_EQ(flash.at(img::kButtonBrightness), 255);
  // Four clicks give three frames, since the last one finds the slider at its maximum. Param 1 is
  // the LED slider and 0 the button slider.
  EXPECT_EQ(Frames(kBrightnessSub), (std::vector<int>{1, 0, 0}));
  // Setting mouse_down puts the slider in the middle of a drag without a press. Position 1000 lies
  // past the end and must give 255.
  page->led_brightness.mouse_down = true;
  page->led_brightness.DragTo(1000);
  EXPECT_EQ(flash.at(img::kLedBrightness), 255);
  EXPECT_EQ(Frames(kBrightnessSub).back(), 1);
}

// ---- selection and markers ----

TEST_F(SettingsTest, SelectionLoadsTheColourOfTheEditorsSet) {
  // The two sets of button 13 get colours that differ in hue, saturation and value, so loading the
  // wrong one shows in the checks.
  SetColor(124, 200, 60, 0);   // button 13 lighting, off
  SetColor(128, 30, 90, 75);   // button 13 trigger
  // Set ahead of Select, because the selection reads the colour of whichever set the editor has
  // active.
  Ckeil_panel::led_panel.is_input = false;
  Select(13);
  EXPECT_EQ(page->Selection().index, 13);
  EXPECT_EQ(page->Selection().H, 200);
  EXPECT_EQ(page->Selection().S, 60);
  EXPECT_EQ(page->Selection().V, 0);
  EXPECT_FALSE(Ckeil_panel::led_panel.SwitchShowsOn());
  EXPECT_TRUE(Forward(Ckeil_panel::base));
  EXPECT_FALSE(Ckeil_panel::led_combobox.IsShown());  // "Lighting": no reaction list
  EXPECT_TRUE(Ckeil_panel::led_panel.l[8]->isHidden());

  hub->ClearReceived();
  Click(Ckeil_panel::led_panel.l[2]);  // "Trigger Reaction"
  EXPECT_TRUE(Ckeil_panel::led_panel.is_input);
  EXPECT_EQ(page->Selection().H, 30);
  EXPECT_EQ(page->Selection().V, 75);
  EXPECT_TRUE(Ckeil_panel::led_panel.SwitchShowsOn());
  EXPECT_TRUE(Ckeil_panel::led_combobox.IsShown());
  EXPECT_FALSE(Ckeil_panel::led_panel.l[8]->isHidden());
  EXPECT_EQ(page->l[13]->image(), hotspots::ButtonMarker(36, true, Preview(30, 90, 75)));
  // The cursor's place comes from hue and saturation alone; value has no part in it.
  const CursorCorner at = CornerOf(30, 90);
  EXPECT_EQ(Ckeil_panel::led_panel.CursorAt(), at);
  EXPECT_TRUE(hub->ReceivedFrames().empty());  // switching sets sends nothing
}

// The toggle and trigger-LED editors redraw themselves when their set
// changes; the newly active colour still reaches the page, the marker and
// the switch.
struct FlipCase {
  // `lighting` is the offset of the lighting colour, with the trigger colour four bytes after it.
  // `marked` checks the page's marker for an expected colour, as toggles are drawn as an image and
  // trigger LEDs as a plate colour.
  const char* what;
  int select;
  std::size_t lighting;
  std::function<Cled_panel&()> editor;
  std::function<void(const Csetting_panel&, const QColor&)> marked;
  friend void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.what; }
};

class FlipInputTest : public SettingsTest, public testing::WithParamInterface<FlipCase> {};

// Goes from trigger to lighting and back in one selection. Lighting is stored with value 0 and
// trigger with 75, so the switch must read off, then on, and the image is only read: neither flip
// may send a frame.
TEST_P(FlipInputTest, LoadsTheOtherSetsColour) {
  const FlipCase& c = GetParam();
  SetColor(c.lighting, 200, 60, 0);      // lighting, off
  SetColor(c.lighting + 4, 30, 90, 75);  // trigger
  Cled_panel& editor = c.editor();
  Select(c.select);
  EXPECT_EQ(page->Selection().H, 30) << c.what;
  EXPECT_TRUE(editor.SwitchShowsOn()) << c.what;
  hub->ClearReceived();

  Click(editor.l[1]);  // "Lighting"
  EXPECT_FALSE(editor.is_input) << c.what;
  EXPECT_EQ(page->Selection().H, 200) << c.what;
  EXPECT_EQ(page->Selection().S, 60) << c.what;
  EXPECT_EQ(page->Selection().V, 0) << c.what;
  EXPECT_FALSE(editor.SwitchShowsOn()) << c.what;
  EXPECT_TRUE(editor.l[8]->isHidden()) << c.what << ": no On/Flash for the lighting set";
  EXPECT_FALSE(editor.combobox->IsShown()) << c.what;
  const CursorCorner at = CornerOf(200, 60);
  EXPECT_EQ(editor.CursorAt(), at) << c.what;
  c.marked(*page, Preview(200, 60, 0));

  Click(editor.l[2]);  // "Trigger Reaction"
  EXPECT_TRUE(editor.is_input) << c.what;
  EXPECT_EQ(page->Selection().V, 75) << c.what;
  EXPECT_TRUE(editor.SwitchShowsOn()) << c.what;
  EXPECT_TRUE(editor.combobox->IsShown()) << c.what;
  c.marked(*page, Preview(30, 90, 75));
  EXPECT_TRUE(hub->ReceivedFrames().empty()) << c.what;
}

// Toggle 19 starts at 192 with its lighting colour at 196. Trigger LED records are 10 bytes, so
// LED 33 starts at 236 and its lighting colour is at 238.
INSTANTIATE_TEST_SUITE_P(
    Editors, FlipInputTest,
    testing::Values(
        FlipCase{"toggle 19", 19, 196, [] () -> Cled_panel& { return Ct80a_panel::led_panel; },
                 [](const Csetting_panel& p, const QColor& c) {
                   EXPECT_EQ(p.l[19]->image(), hotspots::ToggleMarker(24, true, c));
                 }},
        FlipCase{"trigger LED 33", 33, 238, [] () -> Cled_panel& { return Crespond_led::led_panel; },
                 [](const Csetting_panel& p, const QColor& c) {
                   EXPECT_EQ(p.l[29]->backColor(), c);
                   EXPECT_EQ(p.l[33]->picture(), look::Picture("selected_3.png"));
                 }}));

// A selected input is marked in the colour of the active set, here the trigger one, and any other
// in its lighting colour. Toggle 20 therefore goes from hue 250 to hue 10 when button 13 takes
// over the selection.
TEST_F(SettingsTest, MarkersFollowTheSelection) {
  SetColor(208, 10, 100, 100);  // toggle 20 lighting
  SetColor(212, 250, 100, 100);
  SetColor(128, 90, 40, 100);   // button 13 trigger
  Select(20);
  EXPECT_EQ(page->l[20]->image(), hotspots::ToggleMarker(24, true, Preview(250, 100, 100)));
  Select(13);
  EXPECT_EQ(page->l[20]->image(), hotspots::ToggleMarker(24, false, Preview(10, 100, 100)));
  EXPECT_EQ(page->l[13]->image(), hotspots::ButtonMarker(36, true, Preview(90, 40, 100)));
  EXPECT_FALSE(Forward(Ct80a_panel::base));

  Select(24);
  EXPECT_FALSE(page->l[26]->isHidden());
  // Knobs have no coloured marker but a ring, l[26]; button 13 must fall back to its lighting
  // colour at 124 all the same.
  EXPECT_EQ(page->l[13]->image(), hotspots::ButtonMarker(36, false, hotspots::ColorAt(flash, 124)));
  Select(22);  // a paddle: the ring goes, no marker comes
  EXPECT_TRUE(page->l[26]->isHidden());
  EXPECT_TRUE(Forward(Cclutch_panel::base));

  SetColor(232, 60, 100, 100);  // LED 32 trigger
  Select(32);
  EXPECT_EQ(page->l[28]->backColor(), Preview(60, 100, 100));
  // The frame around a trigger LED is a separate plate that carries the input's own number, l[32]
  // for LED 32.
  EXPECT_EQ(page->l[32]->picture(), look::Picture("selected_2.png"));
  Select(31);
  EXPECT_EQ(page->l[28]->backColor(), hotspots::ColorAt(flash, 228));
  EXPECT_EQ(page->l[32]->picture(), look::Picture("unselected_2.png"));
}

// Closing a panel only uncovers the column beneath it. The input stays selected and marked, so the
// page still knows which one is being edited.
TEST_F(SettingsTest, ClosingAPanelKeepsTheSelection) {
  Select(16);
  const QImage marked = page->l[16]->image();
  EXPECT_TRUE(page->l[5]->isHidden());  // the column under the panel
  Click(Ckeil_panel::l[5]);  // "Save"
  EXPECT_FALSE(Forward(Ckeil_panel::base));
  EXPECT_FALSE(page->l[5]->isHidden());
  EXPECT_FALSE(page->output_board.l[0]->isHidden());
  EXPECT_EQ(page->Selection().index, 16);
  EXPECT_EQ(page->l[16]->image(), marked);
  Select(17);
  Click(Ckeil_panel::l[1]);  // back icon
  EXPECT_EQ(page->l[16]->image(), hotspots::ButtonMarker(36, false, hotspots::ColorAt(flash, 172)));
  EXPECT_TRUE(hub->ReceivedFrames().empty());
}

// Entry 46 is not an input with a panel of its own here, but it takes over the selection like one:
// button 14 returns to its lighting colour at 136 and the button panel closes.
TEST_F(SettingsTest, OpeningTheRpmEditorUnmarksTheInput) {
  Select(14);
  Select(46);
  EXPECT_EQ(page->Selection().index, 46);
  EXPECT_EQ(page->l[14]->image(), hotspots::ButtonMarker(36, false, hotspots::ColorAt(flash, 136)));
  EXPECT_FALSE(Forward(Ckeil_panel::base));
}

// Both plates lead to the same callback, so two clicks count 2.
TEST_F(SettingsTest, GearOpensTheLockPanel) {
  int shown = 0;
  page->show_lock = [&] { ++shown; };
  Click(page->l[52]);
  Click(page->l[51]);
  EXPECT_EQ(shown, 2);
}

TEST_F(SettingsTest, HelpPageOpensALocalFileOrSaysItIsMissing) {
  QUrl opened;
  // Replaces the call that would start a browser and keeps the address for the checks.
  page->open_url = [&](const QUrl& url) {
    opened = url;
    return true;
  };
  // The space in the name makes sure the path is turned into a file URL properly and not pasted
  // into one.
  const QString help = dir.filePath("guide page.htm");
  page->help_page = help;
  Click(page->l[3]);
  EXPECT_TRUE(opened.isEmpty());
  auto boxes = window->findChildren<QMessageBox*>();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0]->text().contains("missing")) << boxes[0]->text().toStdString();
  EXPECT_TRUE(boxes[0]->isVisible());  // shown without blocking this test
  // Removed by hand so that the last check finds no box, neither this one nor a new one.
  delete boxes[0];

  QFile f(help);
  // An empty file is enough, since only its existence decides between opening the page and the
  // message.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  Click(page->l[8]);
  EXPECT_EQ(opened, QUrl::fromLocalFile(help));
  EXPECT_TRUE(opened.isLocalFile());
  EXPECT_TRUE(window->findChildren<QMessageBox*>().isEmpty());
}

// ---- the page refresh ----

TEST_F(SettingsTest, RefreshCorrectsTheBitRateAndShowsTheUser) {
  flash.at(img::kCanRate) = 7;
  const char name[] = "Team Nord";
  // sizeof includes the closing zero, which ends the name inside the image's field.
  std::memcpy(flash.bytes() + img::kUserName, name, sizeof name);
  flash.at(img::kLedBrightness) = 153;
  SetColor(124, 0, 100, 100);
  page->UpdateSettings();
  EXPECT_EQ(flash.at(img::kCanRate), 4);
  EXPECT_EQ(Shown(page->combobox1), "100k");
  EXPECT_EQ(page->l[1]->text(), "User ID: Team Nord");
  EXPECT_EQ(page->led_brightness.value, 153);
  EXPECT_EQ(page->l[13]->image(), hotspots::ButtonMarker(36, false, Preview(0, 100, 100)));
  EXPECT_TRUE(hub->ReceivedFrames().empty());
}

// The bytes change behind the page's back, as after a new read from the hub. The refresh must
// reload the open panel: byte 192 with 7 shows "OUT 8", and the trigger colour at 200 gives hue
// 45.
TEST_F(SettingsTest, RefreshWhileSelectedShowsWhatWasRead) {
  Select(19);
  flash.at(192) = 7;
  SetColor(200, 45, 100, 100);
  page->UpdateSettings();
  EXPECT_EQ(Shown(Ct80a_panel::combobox_up), "OUT 8");
  EXPECT_EQ(page->Selection().H, 45);
  EXPECT_EQ(page->l[19]->image(), hotspots::ToggleMarker(24, true, Preview(45, 100, 100)));
  EXPECT_TRUE(Forward(Ct80a_panel::base));

  Click(Ct80a_panel::l[1]);  // closed panels stay closed
  // The input is still selected and its marker is still redrawn, but a refresh must not bring back
  // a panel the user has closed.
  page->UpdateSettings();
  EXPECT_FALSE(Forward(Ct80a_panel::base));
  EXPECT_EQ(page->l[19]->image(), hotspots::ToggleMarker(24, true, Preview(45, 100, 100)));
}

// ---- live readings ----

struct KnobCase {
  // `level` is the raw reading, and `volts` the text expected for it with two decimals.
  int32_t level;
  const char* volts;
  friend void PrintTo(const KnobCase& c, std::ostream* os) { *os << c.level; }
};

class KnobVoltageTest : public SettingsTest, public testing::WithParamInterface<KnobCase> {};

// The shown voltage is level * 5 / 128, so 64 gives 2.50V, and 255 gives 9.961, shown as 9.96V.
// Channel byte 256 at 0 picks the first pair of readings, entries 12 and 13.
TEST_P(KnobVoltageTest, FiveVoltsPer128) {
  std::array<int32_t, kLiveEntries> live{};
  live[12] = 7;
  live[13] = GetParam().level;
  flash.at(256) = 0;
  page->UpdateData(live.data());
  EXPECT_EQ(page->l[42]->text(), GetParam().volts);
  EXPECT_EQ(page->l[41]->text(), "7");
}

INSTANTIATE_TEST_SUITE_P(Levels, KnobVoltageTest,
                         testing::Values(KnobCase{128, "5.00V"}, KnobCase{64, "2.50V"}, KnobCase{255, "9.96V"},
                                         KnobCase{1, "0.04V"}, KnobCase{0, "0.00V"}));

// The left knob has channel 0 and reads entries 12 and 13; the right one has channel 1 and reads
// 14 and 15. Engine speed comes in two parts, entry 57 times 256 plus entry 56: 2 * 256 + 88 =
// 600.
TEST_F(SettingsTest, KnobsReadTheirGroupAndEngineSpeedIsRightAligned) {
  std::array<int32_t, kLiveEntries> live{};
  live[12] = 3;
  live[13] = 64;
  live[14] = 9;
  live[15] = 128;
  live[56] = 88;
  live[57] = 2;
  flash.at(256) = 0;
  flash.at(258) = 1;
  page->UpdateData(live.data());
  EXPECT_EQ(page->l[41]->text(), "3");
  EXPECT_EQ(page->l[42]->text(), "2.50V");
  EXPECT_EQ(page->l[43]->text(), "9");
  EXPECT_EQ(page->l[44]->text(), "5.00V");
  EXPECT_EQ(page->l[45]->text(), "600");
  // The right edge stays at 1180 whatever the number of digits, so the plate has to move when its
  // width changes.
  EXPECT_EQ(page->l[45]->x() + page->l[45]->width(), 1180);

  // Values beyond a byte are shown as they come, without overflowing.
  live[13] = INT32_MAX;
  live[57] = INT32_MAX;
  live[56] = INT32_MAX;
  flash.at(256) = 0;
  page->UpdateData(live.data());
  EXPECT_EQ(page->l[42]->text(), QString::number(INT32_MAX * 5.0 / 128, 'f', 2) + "V");
  // With both parts at INT32_MAX the sum is INT32_MAX * 256 + INT32_MAX, which needs 64-bit
  // arithmetic.
  EXPECT_EQ(page->l[45]->text(), QString::number(int64_t{INT32_MAX} * 257));
}

namespace {

// Where each widget of a window was painted, in the window's coordinates.
struct PaintRecorder : QObject {
  // Watches the window and the children it has at this moment; a widget created later would go
  // unnoticed, so the page has to be complete first.
  explicit PaintRecorder(QWidget* window) : window_(window) {
    window->installEventFilter(this);
    for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      auto* w = static_cast<QWidget*>(o);
      // A paint event gives its region in the widget's own coordinates. Moving it into the
      // window's lets regions of different widgets be added up and compared.
      const QRegion r = static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(window_, QPoint()));
      painted += r;
      if (auto* plate = qobject_cast<MyLabel*>(w)) plates.insert(plate);
    }
    // The event is passed on, so the widgets paint as usual.
    return false;
  }
  QWidget* window_;
  QRegion painted;
  std::set<MyLabel*> plates;
};

// The full rectangle of a widget in the same window coordinates that PaintRecorder collects.
QRect InWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint()), w->size()); }

}  // namespace

// A reading or lamp that changes repaints its own plate and nothing else of
// the page: no other reading, lamp or picture of the column.
TEST_F(SettingsTest, LiveChangesRepaintOnlyThePlatesThatChanged) {
  std::array<int32_t, kLiveEntries> live{};
  live[12] = 3;
  live[13] = 64;
  live[56] = 88;
  live[57] = 20;  // 5208 rpm
  flash.at(256) = 0;
  flash.at(258) = 1;  // the right knob reads the second group, which stays
  page->UpdateData(live.data());
  // The lamps take entries 0 to 11 and the readings start at 12, so one array serves both.
  page->output_board.Update(live.data(), 12);
  // Lets the first drawing finish before recording starts; its paints would otherwise count as
  // changes.
  QTest::qWait(50);

  PaintRecorder recorder(window.get());
  live[12] = 4;   // 3 -> 4
  live[13] = 65;  // 2.50V -> 2.54V
  live[56] = 89;  // 5208 -> 5209 rpm
  live[2] = 1;    // output lamp 3 lights
  page->UpdateData(live.data());
  page->output_board.Update(live.data(), 12);
  QTRY_VERIFY(!recorder.painted.isEmpty());
  // Waits a little longer after the first paint, so that a late repaint of some other plate is
  // still caught.
  QTest::qWait(20);

  const std::vector<QWidget*> changed = {page->l[41], page->l[42], page->l[45], page->output_board.l[2]};
  QRegion allowed;
  for (QWidget* w : changed) {
    // Each changed plate must have been painted itself; the region check below would also pass if
    // one had been missed.
    EXPECT_TRUE(recorder.plates.count(static_cast<MyLabel*>(w))) << qPrintable(static_cast<MyLabel*>(w)->text());
    allowed += InWindow(w);
  }
  // Whatever remains after taking away the four plates was painted without need, including any
  // background around them.
  EXPECT_EQ(recorder.painted - allowed, QRegion()) << "painted beyond the changed plates: "
                                                    << (recorder.painted - allowed).boundingRect().width() << " x "
                                                    << (recorder.painted - allowed).boundingRect().height();
  // The right knob's readings and lamp 2 kept their values, so their plates must not have received
  // a paint event at all.
  for (MyLabel* reading : {page->l[43], page->l[44], page->output_board.l[1]})
    EXPECT_FALSE(recorder.plates.count(reading)) << qPrintable(reading->text());
}

// ---- bad values and an absent hub ----

TEST_F(SettingsTest, HoldAndEffectBytesBeyondOneShowAsLockAndFlash) {
  flash.at(120 + 12 * 4 + 2) = 7;    // button 17 hold
  flash.at(120 + 12 * 4 + 3) = 200;  // button 17 effect
  SetColor(120 + 12 * 4 + 8, 500, 150, 250);  // hue, saturation and value beyond their ranges
  Select(17);
  EXPECT_EQ(Ckeil_panel::buttonl[2]->width(), 16);  // "Lock"
  EXPECT_EQ(Ckeil_panel::led_panel.l[11]->width(), 16);  // "Flash"
  EXPECT_EQ(flash.at(170), 7);
  EXPECT_EQ(flash.at(171), 200);
  EXPECT_TRUE(FunctionsSent().empty());
  flash.at(img::kLedBrightness) = 10;  // below the slider's minimum
  page->UpdateSettings();
  // The slider shows the stored 10 as it is and does not raise it to its minimum.
  EXPECT_EQ(page->led_brightness.value, 10);
}

TEST_F(SettingsTest, NothingBreaksWhileTheHubIsAbsent) {
  // Unplugging and closing the handle leave every later send without a hub, while the edits below
  // go through one control of nearly each kind.
  hub->Unplug();
  kelvane.CloseHandle();
  Select(20);
  Choose(Ct80a_panel::combobox_up, 3);
  Click(Ct80a_panel::led_panel.l[9]);
  Click(Ct80a_panel::led_panel.l[5]);
  Select(15);
  Click(Ckeil_panel::buttonl[3]);
  Select(23);
  Choose(Cencoder_panel::combobox_an, 1);
  Click(Cencoder_panel::l[2]);  // "Save" uncovers the column
  Choose(page->combobox1, 1);
  Click(page->led_brightness.add);
  page->UpdateSettings();
  // The image keeps every edit; the next connection's full read replaces it.
  EXPECT_EQ(flash.at(204), 3);
  // Byte 207 is the effect of toggle 20, at 204 + 3, and was set to 1 by the click on "Flash"; 146
  // is the hold byte of button 15 and 256 the channel of knob 23.
  EXPECT_EQ(flash.at(207), 1);
  EXPECT_EQ(flash.at(146), 1);
  EXPECT_EQ(flash.at(256), 1);
  EXPECT_TRUE(hub->ReceivedFrames().empty());
}

}  // namespace
