// The names page on its own: boxes, placeholders, keys, Clear and Restore,
// and the name fields it writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <functional>
#include <ostream>

#include "device/CKelvane.h"
#include "device/Protocol.h"
#include "editor/Ckeil_panel.h"
#include "editor/Csetting_panel.h"
#include "lights/names/Cname_panel.h"
#include "lights/names/NameStrings.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/Kelvane.h"
#include "shell/Wiring.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/HubFrames.h"
#include "tests/support/Questions.h"
#include "tests/support/StudioWindow.h"

namespace {

// Builds n copies of s in a row, nothing for n of zero or less. With "方" and 20 it makes 20
// characters, which take 40 bytes in code page 936.
QString Repeat(const QString& s, int n) {
  QString out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Writes straight into the global flash image, past the page and its boxes, so a test must call
// names.Update() or names.Load() before the page can show it. The field is zeroed first, so a
// short name leaves no tail of an earlier one. Longer input is cut at the field length, and input
// of exactly 50 bytes leaves no closing zero, which some cases here need.
void PutField(int i, const std::string& bytes) {
  uint8_t* field = flash.bytes() + img::NameOffset(i);
  std::memset(field, 0, img::kTextLength);
  std::memcpy(field, bytes.data(), std::min(bytes.size(), img::kTextLength));
}

// Returns the whole field by explicit length, not up to the first zero, so a comparison also
// covers the padding. Expected strings therefore have to be filled up to 50 bytes.
std::string Field(int i) {
  const uint8_t* field = flash.bytes() + img::NameOffset(i);
  return std::string(reinterpret_cast<const char*>(field), img::kTextLength);
}

// What a Chinese input method delivers when a word is chosen.
void Commit(QWidget* w, const QString& text) {
  // sendEvent delivers at once and leaves the event with the caller, so the event can live on the
  // stack and the box has handled the text when Commit returns.
  QInputMethodEvent e;
  e.setCommitString(text);
  QApplication::sendEvent(w, &e);
}

// ---- captions and display strings ----

TEST(NameStrings, CaptionsAndListTexts) {
  // One index runs through captions, boxes, stored fields and SetName reports: 0 to 11 are OUT1 to
  // OUT12, 12 to 23 are IN1 to IN12, 24 and 25 are AN1 and AN2, 26 and 27 the two groups of eight.
  // The checks sit on both ends of each range, where an offset error would show.
  EXPECT_EQ(NameCaption(0), QStringLiteral("OUT1"));
  EXPECT_EQ(NameCaption(11), QStringLiteral("OUT12"));
  EXPECT_EQ(NameCaption(12), QStringLiteral("IN1"));
  EXPECT_EQ(NameCaption(23), QStringLiteral("IN12"));
  EXPECT_EQ(NameCaption(24), QStringLiteral("AN1"));
  EXPECT_EQ(NameCaption(25), QStringLiteral("AN2"));
  EXPECT_EQ(NameCaption(26), QStringLiteral("OUT13-20"));
  EXPECT_EQ(NameCaption(27), QStringLiteral("OUT21-28"));

  // At least one name is set in each range and the rest stay empty. That tests the shift from the
  // common index to the list index: name 12 must land in input[0], name 25 in an[1], name 27 in
  // di[1].
  NameTexts names;
  names[0] = QStringLiteral("Radio");
  names[12] = QStringLiteral("方向盘");
  names[25] = QStringLiteral("Brake bias");
  names[27] = QStringLiteral("Map");
  const NameLists lists = BuildNameLists(names);
  ASSERT_EQ(lists.output.size(), 12);
  ASSERT_EQ(lists.input.size(), 12);
  EXPECT_EQ(lists.output[0], QStringLiteral("OUT1 Radio"));
  EXPECT_EQ(lists.output[1], QStringLiteral("OUT2 "));  // empty: caption and one space
  EXPECT_EQ(lists.input[0], QStringLiteral("IN1 方向盘"));
  EXPECT_EQ(lists.an, (QStringList{"AN1 ", "AN2 Brake bias"}));
  EXPECT_EQ(lists.di, (QStringList{"OUT13-20 ", "OUT21-28 Map"}));

  // Off and the ECU conditions of the input list stay.
  QStringList output(12, QStringLiteral("OUT x"));
  // The input list starts with "Off", so IN n sits at index n, while OUT n sits at index n - 1 of
  // the output list. The list has 1 + 12 + 2 = 15 entries, and it must still have 15 afterwards:
  // names replace entries 1 to 12 and nothing is appended.
  QStringList input{QStringLiteral("Off")};
  for (int i = 1; i <= 12; ++i) input << QStringLiteral("IN %1").arg(i);
  input << QStringLiteral("Launch Control Enabled") << QStringLiteral("6th Gear");
  QStringList an, di;  // not built yet: filled up
  ApplyNameLists(lists, output, input, an, di);
  EXPECT_EQ(output, lists.output);
  EXPECT_EQ(input.size(), 15);
  EXPECT_EQ(input[0], QStringLiteral("Off"));
  EXPECT_EQ(input[1], QStringLiteral("IN1 方向盘"));
  EXPECT_EQ(input[12], QStringLiteral("IN12 "));
  EXPECT_EQ(input[13], QStringLiteral("Launch Control Enabled"));
  EXPECT_EQ(input[14], QStringLiteral("6th Gear"));
  EXPECT_EQ(an, lists.an);
  EXPECT_EQ(di, lists.di);
}

// ---- the page ----

class NamesPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // flash is global, so names left by an earlier test would show up in the boxes without this
    // reset.
    flash = SKelvane_Flash();
    ansi::SetAnsiCodePage(936);
    window.resize(1200, 700);
    names.parent = &window;
    names.Set();
    names.base->show();
    window.show();
    window.activateWindow();
    // Keyboard focus works only in the active window, so the hasFocus() checks and the
    // focus-driven placeholder depend on this wait. A failed ASSERT in SetUp also keeps the test
    // body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    names.base->setFocus();  // not the first box, which the window would pick
  }
  // The code page outlives the fixture, and several tests change it, so it goes back to 0 for
  // whatever runs next.
  void TearDown() override { ansi::SetAnsiCodePage(0); }

  // The control a click in the middle of frame i reaches.
  QWidget* OnTop(int i) const {
    // childAt finds the visible child in front at that point, so the result tells whether the box
    // or its placeholder is on top. The point is in the frame's own coordinates.
    return names.basel[i]->childAt(names.basel[i]->rect().center());
  }

  QWidget window;
  Cname_panel names;
};

TEST_F(NamesPageTest, BuiltAsTheLayoutSays) {
  EXPECT_EQ(names.base->geometry(), QRect(0, 50, 1200, 650));
  EXPECT_EQ(names.basel[0]->geometry(), QRect(63, 60, 140, 30));
  // Six frames make a row, 197 px apart, and the second row of a block lies 52 px lower. Index 11
  // is the sixth frame of the second row: x = 63 + 985 = 1048, y = 60 + 52 = 112.
  EXPECT_EQ(names.basel[11]->geometry(), QRect(63 + 197 * 5, 112, 140, 30));
  EXPECT_EQ(names.basel[12]->geometry(), QRect(63, 321, 140, 30));
  EXPECT_EQ(names.basel[23]->geometry(), QRect(63 + 197 * 5, 373, 140, 30));
  EXPECT_EQ(names.basel[24]->pos(), QPoint(143, 212));
  EXPECT_EQ(names.basel[25]->pos(), QPoint(340, 212));
  EXPECT_EQ(names.basel[26]->pos(), QPoint(805, 212));
  EXPECT_EQ(names.basel[27]->pos(), QPoint(1048, 212));
  for (int i = 0; i < kNameCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(names.textbox[i]->geometry(), QRect(6, 4, 130, 24));
    EXPECT_EQ(names.textbox[i]->objectName(), QString::number(i));
    EXPECT_EQ(names.noticel[i]->name(), QString::number(i));
    EXPECT_EQ(names.textl[i]->text(), NameCaption(i));
    // Each caption stands left of its frame.
    EXPECT_LT(names.textl[i]->geometry().right(), names.basel[i]->x());
    // A caption must start to the right of the frame before it. The first frame of a row has no
    // such neighbour and the middle row is not spaced like the others, so those are only checked
    // against the page's left edge: caption 6 against 0, caption 7 against frame 6.
    EXPECT_GT(names.textl[i]->x(), i % 6 == 0 || i >= 24 ? 0 : names.basel[i - 1]->geometry().right());
    EXPECT_EQ(OnTop(i), names.noticel[i]);  // empty: the placeholder in front
  }
  // Headings keep clear of the middle row's captions.
  EXPECT_LT(names.textl[31]->geometry().right(), names.textl[24]->x());
  EXPECT_LT(names.textl[32]->geometry().right(), names.textl[26]->x());
  // Buttons: 50 px wider than their captions, captions centred, 10 px apart.
  for (int k = 0; k < 3; ++k) {
    // Entries 0 to 2 are the buttons and 3 to 5 their captions, in the same order. An x of 25 is
    // half of the 50 spare pixels, which centres the caption.
    EXPECT_EQ(names.buttonl[k]->width(), names.buttonl[3 + k]->width() + 50);
    EXPECT_EQ(names.buttonl[3 + k]->x(), 25);
  }
  // QRect::right() is the last pixel inside the rectangle, so the + 1 gives the first pixel after
  // the button, and the 10 px gap counts from there.
  EXPECT_EQ(names.buttonl[1]->x(), names.buttonl[0]->geometry().right() + 1 + 10);
  EXPECT_EQ(names.buttonl[2]->geometry().right() + 1, names.basel[11]->geometry().right() + 1);
}

TEST_F(NamesPageTest, TwentyDoubleByteCharactersFillFortyBytes) {
  names.textbox[3]->setFocus();
  // 25 characters would need 50 bytes in code page 936. The box keeps 20 of them, 40 bytes.
  Commit(names.textbox[3], Repeat(QStringLiteral("方"), 25));  // the box takes 20
  EXPECT_EQ(names.textbox[3]->text(), Repeat(QStringLiteral("方"), 20));
  names.WriteBoxes();
  std::string want;
  // In code page 936 the character is the two bytes b7 bd, so 20 of them give 40 bytes and ten
  // zeros fill the field to 50.
  for (int k = 0; k < 20; ++k) want += "\xb7\xbd";
  want.append(10, '\0');
  EXPECT_EQ(Field(3), want);
  EXPECT_EQ(Field(4), std::string(50, '\0'));  // an empty box: 50 zeros
}

TEST_F(NamesPageTest, ClearThenRestoreBringsEveryNameBack) {
  for (int i = 0; i < kNameCount; ++i) PutField(i, "Name " + std::to_string(i));
  names.Update();
  // A copy of the whole image, not just the names, taken before any button is clicked. Comparing
  // it after Clear shows that Clear empties the boxes and leaves the stored data alone until the
  // names are written.
  const std::string image(reinterpret_cast<const char*>(flash.bytes()), img::kSize);
  // This edit never reaches the image, so Restore has to bring back "Name 5" and not "edited".
  names.textbox[5]->setText(QStringLiteral("edited"));
  EXPECT_EQ(OnTop(5), names.textbox[5]);

  QTest::mouseClick(names.buttonl[3], Qt::LeftButton);  // the caption counts as the button
  for (int i = 0; i < kNameCount; ++i) {
    EXPECT_TRUE(names.textbox[i]->text().isEmpty()) << i;
    EXPECT_EQ(OnTop(i), names.noticel[i]) << i;
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(flash.bytes()), img::kSize), image);

  QTest::mouseClick(names.buttonl[1], Qt::LeftButton);
  for (int i = 0; i < kNameCount; ++i) {
    EXPECT_EQ(names.textbox[i]->text(), QStringLiteral("Name %1").arg(i)) << i;
    EXPECT_EQ(OnTop(i), names.textbox[i]) << i;
  }
}

TEST_F(NamesPageTest, PlaceholderGivesWayToTheBox) {
  // The press alone must hand over the focus; no release is sent before the check.
  QTest::mousePress(names.noticel[7], Qt::LeftButton);
  EXPECT_TRUE(names.textbox[7]->hasFocus());
  EXPECT_EQ(OnTop(7), names.textbox[7]);
  names.base->setFocus();  // left empty: the placeholder returns
  EXPECT_EQ(OnTop(7), names.noticel[7]);

  // The same loss of focus as above, but now with text in the box, so the box has to stay in
  // front.
  names.textbox[7]->setFocus();
  QTest::keyClicks(names.textbox[7], QStringLiteral("Wipers"));
  names.base->setFocus();
  EXPECT_EQ(OnTop(7), names.textbox[7]);
}

// One typed text under one code page. The label becomes part of the test's name, so it may hold
// only letters and digits and must be unique among the cases. The typed text is UTF-8, and tip is
// a part of the expected tooltip, not the whole of it.
struct LossCase {
  const char* label;
  int code_page;
  const char* typed;
  const char* tip;  // nullptr: no warning
};
// GoogleTest uses this to print the parameter; without it a failing case would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& o, const LossCase& c) { return o << c.label; }

class NameWarning : public NamesPageTest, public ::testing::WithParamInterface<LossCase> {};

// The frame's top edge, in the middle.
QColor FrameEdge(const MyLabel* frame) { return frame->image().pixelColor(frame->width() / 2, 0); }

TEST_P(NameWarning, WhileTypingARedFrameAndATipSayWhatWillBeLost) {
  const LossCase& c = GetParam();
  // Replaces the 936 set by the fixture, and has to come before the typing, because the warning is
  // judged against the code page in force when the text changes.
  ansi::SetAnsiCodePage(c.code_page);
  const QColor plain = FrameEdge(names.basel[5]);
  names.textbox[5]->setFocus();
  Commit(names.textbox[5], QString::fromUtf8(c.typed));
  EXPECT_EQ(names.ShowsLoss(5), c.tip != nullptr);
  if (c.tip) {
    EXPECT_TRUE(names.textbox[5]->toolTip().contains(QString::fromUtf8(c.tip))) << names.textbox[5]->toolTip().toStdString();
    EXPECT_EQ(names.basel[5]->toolTip(), names.textbox[5]->toolTip());
    // Bounds on red and green, not an exact colour, so the shade of red can change without
    // breaking the test.
    EXPECT_GT(FrameEdge(names.basel[5]).red(), 200);
    EXPECT_LT(FrameEdge(names.basel[5]).green(), 100);
  } else {
    EXPECT_TRUE(names.textbox[5]->toolTip().isEmpty());
    EXPECT_EQ(FrameEdge(names.basel[5]), plain);
  }
  // Taking the characters out again takes the warning away.
  names.textbox[5]->clear();
  EXPECT_FALSE(names.ShowsLoss(5));
  EXPECT_TRUE(names.textbox[5]->toolTip().isEmpty());
  EXPECT_EQ(FrameEdge(names.basel[5]), plain);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameWarning,
    ::testing::Values(LossCase{"HanInWestern", 1252, "变速 2", "cannot hold 变 速. Stored as \"?? 2\"."},
                      LossCase{"OneCharacter", 1252, "Map 方", "(1252) cannot hold 方."},
                      LossCase{"CyrillicInWestern", 1252, "Пуск", "П у с к"},
                      LossCase{"HanInGbk", 936, "变速", nullptr},
                      LossCase{"WesternInWestern", 1252, "Gänge €", nullptr},
                      LossCase{"CyrillicInCyrillic", 1251, "Пуск", nullptr},
                      LossCase{"Ascii", 932, "Pit Limiter", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(NamesPageTest, ANameFromTheHubTooLongToKeepSaysWhatIsCut) {
  ansi::SetAnsiCodePage(1252);
  // 40 + 10 = 50 bytes fill the field completely. Writing back keeps 49 and a closing zero, so the
  // one character lost is the final "9", although the box still shows all 50.
  PutField(7, std::string(40, 'x') + "0123456789");  // 50 bytes, no zero
  names.Update();
  EXPECT_EQ(names.textbox[7]->text().size(), 50);
  EXPECT_TRUE(names.ShowsLoss(7));
  EXPECT_TRUE(names.textbox[7]->toolTip().contains(QStringLiteral("\"9\" at the end is cut off")));
  EXPECT_FALSE(names.ShowsLoss(6));
}

TEST_F(NamesPageTest, EnterMovesOnAndTheLastGoesToThePage) {
  names.textbox[5]->setFocus();
  QTest::keyClicks(names.textbox[5], QStringLiteral("Pit"));
  // Key_Return is the main key and Key_Enter the one on the keypad. The two halves of this test
  // use one each, and in both the text typed must survive the key.
  QTest::keyClick(names.textbox[5], Qt::Key_Return);
  EXPECT_TRUE(names.textbox[6]->hasFocus());
  EXPECT_EQ(names.textbox[5]->text(), QStringLiteral("Pit"));

  names.textbox[27]->setFocus();
  QTest::keyClicks(names.textbox[27], QStringLiteral("Last"));
  // Box 27 is the last, so there is no next box and the focus goes to the page itself.
  QTest::keyClick(names.textbox[27], Qt::Key_Enter);
  EXPECT_TRUE(names.base->hasFocus());
  EXPECT_EQ(names.textbox[27]->text(), QStringLiteral("Last"));
}

struct LoadCase {
  const char* label;
  std::string stored;  // up to 50 bytes, zero-filled
  int code_page;
  QString shown;
  std::string written;  // the field after the round trip, zero-filled
};
std::ostream& operator<<(std::ostream& o, const LoadCase& c) { return o << c.label; }

class NamesLoad : public NamesPageTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(NamesLoad, ShownAndWrittenBackNormalised) {
  const LoadCase& c = GetParam();
  ansi::SetAnsiCodePage(c.code_page);
  PutField(9, c.stored);
  QStringList output, input, an, di;
  // Load does both halves of the round trip: it fills the boxes and the four lists, and it writes
  // the normalised names back to flash. The test makes no call of its own to WriteBoxes, so the
  // bytes checked below come from Load.
  names.Load(output, input, an, di);
  EXPECT_EQ(names.textbox[9]->text(), c.shown);
  std::string want = c.written;
  // Pads the expected bytes to the full field. For the 50-byte case this turns 49 "z" into 49 "z"
  // and a zero.
  want.resize(50, '\0');
  EXPECT_EQ(Field(9), want);
  EXPECT_EQ(output[9], QStringLiteral("OUT10 ") + c.shown);
  // The list started empty, so 13 entries are the leading one plus the twelve IN names.
  EXPECT_EQ(input.size(), 13);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NamesLoad,
    ::testing::Values(
        LoadCase{"Gbk", "\xb7\xbd\xcf\xf2\xc5\xcc", 936, QStringLiteral("方向盘"), "\xb7\xbd\xcf\xf2\xc5\xcc"},
        LoadCase{"Western", "Caf\xe9", 1252, QStringLiteral("Café"), "Caf\xe9"},
        // Fifty bytes without a zero: shown whole, written back cut to 49.
        LoadCase{"NoZeroByte", std::string(50, 'z'), 1252, QString(50, u'z'), std::string(49, 'z')},
        // A lead byte without its trail reads as "?" and is written back so.
        LoadCase{"InvalidBytes", "ab\x81", 936, QStringLiteral("ab?"), "ab?"},
        // The same bytes read in another code page come out garbled, as on the PC.
        LoadCase{"OtherCodePage", "\xb7\xbd", 1252, QStringLiteral("·½"), "\xb7\xbd"}),
    [](const auto& info) { return std::string(info.param.label); });


// ---- with the settings page and the hub ----

// The studio's window over the program's link and a simulated hub.
class NamesWithHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    flash = SKelvane_Flash();
    ansi::SetAnsiCodePage(936);
    hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    // Puts a double-byte name into field 2 (OUT3) so that the load from the hub has one to decode.
    // The memset removes the rest of the demo name that was there.
    hub->MutateConfiguration([](SKelvane_Flash& c) {
      const std::string gbk = "\xb7\xbd\xcf\xf2\xc5\xcc";  // 方向盘
      std::memset(c.bytes() + img::NameOffset(2), 0, img::kTextLength);
      std::memcpy(c.bytes() + img::NameOffset(2), gbk.data(), gbk.size());
    });
    hub->SetStatusRate(1000);
    PlugProgramLink(hub);
    window = std::make_unique<Kelvane>(QStringList{}, DrivenOptions());
    WireNamesPage(window->name_panel, window->setting_panel);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The configuration arrives through the event loop, so the first name in the list is the sign
    // that it has been read. Only then is the record of received reports cleared, so that tests
    // count just what they cause themselves.
    ASSERT_TRUE(PassUntil([&] { return page().output_str.value(0) == QStringLiteral("OUT1 Radio"); }));
    hub->ClearReceived();
  }
  void TearDown() override {
    // The window goes first, while the link it works over is still plugged in.
    window.reset();
    UnplugProgramLink();
    ansi::SetAnsiCodePage(0);
  }
  // The leading :: is needed: inside the class the member hides the free function of the same
  // name.
  bool PassUntil(const std::function<bool()>& done) { return ::PassUntil(*window, done); }
  Csetting_panel& page() { return window->setting_panel; }
  Cname_panel& names() { return window->name_panel; }
  void Click(MyLabel* l) { QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(5, 5)); }
  // Field indices of the SetName reports the hub received, in order.
  std::vector<int> NamesSent() const {
    return SentValues(*hub, proto::kWriteGroup, proto::kName, [](const HidData_t& f) { return int32_t{f.value_b}; });
  }
  // The indices 0 to 27 in rising order. Comparing a list of sent reports with this checks the
  // order too, and that no field is missing or sent twice.
  static std::vector<int> AllFields() {
    std::vector<int> v(kNameCount);
    for (int i = 0; i < kNameCount; ++i) v[i] = i;
    return v;
  }

  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<Kelvane> window;
};

TEST_F(NamesWithHubTest, ListsShowTheNamesAfterAFullRead) {
  EXPECT_EQ(page().output_str[1], QStringLiteral("OUT2 Pit Limiter"));
  EXPECT_EQ(page().output_str[2], QStringLiteral("OUT3 方向盘"));
  EXPECT_EQ(page().output_str[11], QStringLiteral("OUT12 "));
  EXPECT_EQ(page().motec_str[0], QStringLiteral("Off"));
  EXPECT_EQ(page().motec_str[1], QStringLiteral("IN1 Oil Pressure"));
  EXPECT_EQ(page().motec_str[12], QStringLiteral("IN12 "));
  EXPECT_EQ(page().motec_str[13], QStringLiteral("Launch Control Enabled"));
  // "Off", the twelve inputs and 28 further conditions: 1 + 12 + 28 = 41. The names must replace
  // entries 1 to 12 without changing the length.
  EXPECT_EQ(page().motec_str.size(), 41);
  EXPECT_EQ(page().en_an_str, (QStringList{"AN1 Brake Bias", "AN2 Traction"}));
  EXPECT_EQ(page().en_di_str, (QStringList{"OUT13-20 TC Map", "OUT21-28 Engine Map"}));
  // The drop-downs got them too.
  ASSERT_EQ(Ckeil_panel::combobox.Entries().size(), 12u);
  EXPECT_EQ(Ckeil_panel::combobox.Entries()[2]->text, QStringLiteral("OUT3 方向盘"));
  EXPECT_EQ(Ckeil_panel::led_combobox.Entries()[1]->text, QStringLiteral("IN1 Oil Pressure"));
  // The page shows them; loading sends nothing.
  EXPECT_EQ(names().textbox[2]->text(), QStringLiteral("方向盘"));
  EXPECT_TRUE(NamesSent().empty());
}

TEST_F(NamesWithHubTest, ClearThenDoneErasesAllTwentyEightInTheHub) {
  Click(page().l[4]);  // "Edit Function Menu"
  ASSERT_TRUE(names().base->isVisible());
  // Clear only empties the boxes; it is the click on Done that follows which stores the empty
  // names and sends them.
  Click(names().buttonl[0]);
  Click(names().buttonl[2]);
  EXPECT_FALSE(names().base->isVisible());
  EXPECT_EQ(ArrivedValues(*hub, proto::kWriteGroup, proto::kName, AllFields().size(),
                          [](const HidData_t& f) { return int32_t{f.value_b}; }),
            AllFields())
      << "without a flush";
  EXPECT_EQ(NamesSent(), AllFields());
  const SKelvane_Flash hub_config = hub->Configuration();
  for (int i = 0; i < kNameCount; ++i) {
    SCOPED_TRACE(i);
    // Checks all 50 bytes of each field, in the hub and in the local image, so a name that only
    // lost its first character would not pass.
    for (std::size_t b = 0; b < img::kTextLength; ++b) {
      ASSERT_EQ(hub_config.at(img::NameOffset(i) + b), 0);
      ASSERT_EQ(flash.at(img::NameOffset(i) + b), 0);
    }
  }
  EXPECT_EQ(page().output_str[0], QStringLiteral("OUT1 "));
  EXPECT_EQ(page().motec_str[1], QStringLiteral("IN1 "));
  EXPECT_EQ(page().en_di_str[1], QStringLiteral("OUT21-28 "));
  EXPECT_EQ(Ckeil_panel::combobox.Entries()[0]->text, QStringLiteral("OUT1 "));
}

TEST_F(NamesWithHubTest, DoubleByteNameReachesTheHubAndTheLists) {
  Click(page().l[4]);
  // Field 13 is the second input, which is why the result is looked up as IN2 at index 2 of the
  // input list.
  names().textbox[13]->setFocus();
  names().textbox[13]->clear();
  Commit(names().textbox[13], Repeat(QStringLiteral("方"), 20));
  QTest::keyClick(names().textbox[13], Qt::Key_Return);
  Click(names().buttonl[5]);  // the caption is part of the button
  EXPECT_EQ(NamesSent(), AllFields());
  std::string want;
  for (int k = 0; k < 20; ++k) want += "\xb7\xbd";
  want.append(10, '\0');
  const SKelvane_Flash hub_config = hub->Configuration();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hub_config.bytes()) + img::NameOffset(13), 50), want);
  EXPECT_EQ(page().motec_str[2], QStringLiteral("IN2 ") + Repeat(QStringLiteral("方"), 20));
  // Untouched names went out unchanged.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hub_config.bytes()) + img::NameOffset(0), 6),
            std::string("Radio\0", 6));
}

// In a code page without the characters typed, "Done" asks first; stored
// anyway, the page shows what the hub got.
TEST_F(NamesWithHubTest, NameTheCodePageCannotHoldIsAskedAboutThenShowsAsStored) {
  ansi::SetAnsiCodePage(1252);
  Click(page().l[4]);
  names().textbox[13]->setFocus();
  names().textbox[13]->clear();
  Commit(names().textbox[13], QStringLiteral("方向盘 A"));

  // Cancel: nothing stored or sent, the page stays with the name as typed.
  const auto cancelled = AnswerNextQuestion(false);
  Click(names().buttonl[2]);
  ASSERT_TRUE(cancelled->asked);
  // The text is searched, not compared whole, because OUT3's box also holds 方向盘 from the load.
  // Three characters give three question marks, and the blank and "A" are kept.
  EXPECT_TRUE(cancelled->text.contains(QStringLiteral("IN2 \"方向盘 A\" becomes \"??? A\"")));
  EXPECT_TRUE(NamesSent().empty());
  EXPECT_TRUE(names().base->isVisible());
  EXPECT_EQ(names().textbox[13]->text(), QStringLiteral("方向盘 A"));
  EXPECT_EQ(page().motec_str[2], QStringLiteral("IN2 Fuel Low"));
  EXPECT_EQ(flash.at(img::NameOffset(13)), hub->Configuration().at(img::NameOffset(13)));

  const auto agreed = AnswerNextQuestion(true);
  Click(names().buttonl[2]);
  ASSERT_TRUE(agreed->asked);
  // After agreement all 28 names go out, not just the one that was edited.
  EXPECT_EQ(NamesSent(), AllFields());
  const SKelvane_Flash hub_config = hub->Configuration();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hub_config.bytes()) + img::NameOffset(13), 6),
            std::string("??? A\0", 6));
  // The box no longer holds what was typed: it is brought in line with the stored bytes, as are
  // the list and the drop-down below.
  EXPECT_EQ(names().textbox[13]->text(), QStringLiteral("??? A"));
  EXPECT_EQ(page().motec_str[2], QStringLiteral("IN2 ??? A"));
  EXPECT_EQ(Ckeil_panel::led_combobox.Entries()[2]->text, QStringLiteral("IN2 ??? A"));
}

TEST_F(NamesWithHubTest, NamesTheCodePageHoldsAreStoredWithoutAQuestion) {
  ansi::SetAnsiCodePage(1252);
  Click(page().l[4]);
  names().textbox[13]->setFocus();
  names().textbox[13]->clear();
  Commit(names().textbox[13], QStringLiteral("Gänge"));
  names().textbox[2]->setText(QStringLiteral("Drink"));  // loaded in 936: not a 1252 name
  // Set to refuse on purpose: if a question did come up, the names would not be sent and the check
  // on NamesSent would fail as well.
  const auto question = AnswerNextQuestion(false);
  Click(names().buttonl[2]);
  EXPECT_FALSE(question->asked);
  EXPECT_EQ(NamesSent(), AllFields());
  EXPECT_EQ(names().textbox[13]->text(), QStringLiteral("Gänge"));
}

TEST_F(NamesWithHubTest, WiringTwiceSendsTheNamesOnce) {
  // SetUp has already wired these two panels. If the second call added another handler, Done would
  // send 56 reports instead of 28.
  WireNamesPage(names(), page());
  Click(page().l[4]);
  Click(names().buttonl[2]);
  EXPECT_EQ(NamesSent(), AllFields());
}

}  // namespace
