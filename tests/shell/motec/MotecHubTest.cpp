// The protocol-mode box against the simulated hub.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <array>
#include <chrono>

#include "device/CKelvane.h"
#include "editor/Cmotec_hub.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "shell/motec/Cmotec_panel.h"
#include "sim/SimHub.h"
#include "tests/support/HubFrames.h"
#include "tests/support/Questions.h"
#include "tests/support/StudioWindow.h"

namespace {

// Tests the protocol-mode box and the MOTEC data-stream panel against a simulated hub, without the
// whole studio window except in the last test. The fixture connects the global device object to
// the hub, places the box on a bare page and lets tests compare three things: the global flash
// image, the frames the hub received and the configuration it holds. A derived fixture adds the
// panel and an array of live values. Box and panel share the image's CAN ID and mode byte, which
// travel in one frame, so a change of either must carry the other along.
class MotecHubTest : public ::testing::Test {
 protected:
  // The port is installed before ReadInput, which makes the connection through it. The page is
  // shown at the end because isVisible, used throughout, is false for any child of a page that is
  // not shown.
  void SetUp() override {
    flash = SKelvane_Flash();
    hub = std::make_shared<sim::SimHub>();
    SetHidPort(hub);
    // The device object is global, so the state an earlier test left is cleared and ReadInput has
    // to connect anew.
    kelvane.connected.store(0);
    kelvane.ReadInput();  // connects
    // Fatal: without a connection the checks on frames would fail for a reason unrelated to the
    // box, and gtest skips the test body after a fatal failure here.
    ASSERT_TRUE(kelvane.connected.load());
    // Drops what connecting itself sent, so the tests count their own frames only.
    hub->ClearReceived();
    page.resize(1200, 700);
    box.parent = &page;
    box.Set();
    page.show();
  }
  // The handle is closed while its port is still installed, then the global state is cleared for
  // the next test.
  void TearDown() override {
    kelvane.CloseHandle();
    kelvane.connected.store(0);
    SetHidPort(nullptr);
  }
  // The SetMotec frames the hub received: CAN ID and mode byte.
  std::vector<std::pair<int, int>> MotecFrames() const {
    // The CAN ID is put together low byte first: bytes 0 and 2 give 0 | (2 << 8) = 512. The third
    // byte is the mode.
    return SentValues(*hub, 18, 19, [](const HidData_t& f) {
      return std::pair<int, int>{f.data[0] | (f.data[1] << 8), int{f.data[2]}};
    });
  }
  // Sends the press without a release, so these tests also fix that the controls act on the press.
  void Press(MyLabel* l) { QTest::mousePress(l, Qt::LeftButton, {}, QPoint(2, 2)); }

  std::shared_ptr<sim::SimHub> hub;
  QWidget page;
  Cmotec_hub box;
};

// An empty result stands for no view at all, which lets Update keep the current one for an unknown
// byte.
TEST(MotecModeByte, OnlyZeroAndOneAreModes) {
  EXPECT_EQ(ViewForModeByte(0), MotecMode::kGeneral);
  EXPECT_EQ(ViewForModeByte(1), MotecMode::kMotec);
  EXPECT_EQ(ViewForModeByte(2), std::nullopt);
  EXPECT_EQ(ViewForModeByte(255), std::nullopt);
}

TEST_F(MotecHubTest, StartsOnTheGeneralViewAndFollowsTheImage) {
  EXPECT_EQ(box.base->geometry(), QRect(820, 574, 360, 75));
  EXPECT_EQ(box.shown(), MotecMode::kGeneral);
  EXPECT_TRUE(box.general_base->isVisible());
  EXPECT_FALSE(box.motec_base->isVisible());

  // Writing the image changes nothing on screen by itself; the box reads the byte in Update.
  flash.at(img::kMotecMode) = 1;
  box.Update();
  EXPECT_EQ(box.shown(), MotecMode::kMotec);
  EXPECT_TRUE(box.motec_base->isVisible());
  EXPECT_FALSE(box.general_base->isVisible());

  // A byte that is neither mode leaves the view as it is; the user can still switch.
  flash.at(img::kMotecMode) = 7;
  box.Update();
  EXPECT_EQ(box.shown(), MotecMode::kMotec);
  // Following the image must not send anything back, otherwise every read would cause a write.
  EXPECT_TRUE(MotecFrames().empty());
}

TEST_F(MotecHubTest, SwitchSendsTheModeWithTheUnchangedCanId) {
  flash.at(img::kMotecMode) = 1;
  flash.set_u16(img::kMotecCanId, 512);
  box.Update();

  // The button is made of a picture and two texts lying on it. Each must react, since a click
  // lands on whichever is under the pointer.
  for (MyLabel* part : {box.limage[5], box.ltext[5], box.ltext[6]}) {
    // The previous round ended in General mode, so the starting mode is restored each time.
    flash.at(img::kMotecMode) = 1;
    box.Update();
    hub->ClearReceived();
    // Armed before the press, because the question is asked and answered while Press is still
    // running.
    const auto question = AnswerNextQuestion(true);
    Press(part);
    EXPECT_TRUE(question->asked);
    EXPECT_EQ(question->title, QStringLiteral("Switch to General?"));
    EXPECT_EQ(flash.at(img::kMotecMode), 0);
    EXPECT_EQ(flash.u16(img::kMotecCanId), 512);
    // The full list is compared, so a second frame fails as well. The ID 512 goes along unchanged
    // with the new mode 0.
    EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{512, 0}}));
    EXPECT_EQ(box.shown(), MotecMode::kGeneral);
  }
  // The image is the program's copy and this is the hub's own; both must have taken the switch.
  EXPECT_EQ(hub->Configuration().at(img::kMotecMode), 0);
  EXPECT_EQ(hub->Configuration().u16(img::kMotecCanId), 512);

  hub->ClearReceived();
  const auto question = AnswerNextQuestion(true);
  Press(box.ltext[11]);
  EXPECT_TRUE(question->title.contains(QStringLiteral("MOTEC")));
  // The blanks are no-break spaces, and a plain space in the question would not match.
  EXPECT_TRUE(question->text.contains(QStringLiteral("CAN\u00a0ID\u00a0512")));
  EXPECT_EQ(flash.at(img::kMotecMode), 1);
  EXPECT_EQ(ArrivedValues(*hub, 18, 19, 1, [](const HidData_t& f) { return int{f.data[2]}; }), (std::vector<int>{1}))
      << "without a flush";
  EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{512, 1}}));
  EXPECT_EQ(box.shown(), MotecMode::kMotec);
  EXPECT_EQ(hub->Configuration().at(img::kMotecMode), 1);
}

TEST_F(MotecHubTest, CancellingTheQuestionSendsNothing) {
  for (MyLabel* part : {box.limage[6], box.ltext[10], box.ltext[11]}) {
    const auto question = AnswerNextQuestion(false);
    Press(part);
    EXPECT_TRUE(question->asked);
    EXPECT_EQ(flash.at(img::kMotecMode), 0);
    EXPECT_EQ(box.shown(), MotecMode::kGeneral);
  }
  // Escape is Cancel too.
  QTimer::singleShot(0, [] {
    // The press below stays in the question until it is closed, so this must already be queued: it
    // runs in the event loop of the open dialog. The check for null keeps it harmless if no dialog
    // came up.
    if (QWidget* form = QApplication::activeModalWidget()) QTest::keyClick(form, Qt::Key_Escape);
  });
  Press(box.ltext[11]);
  EXPECT_EQ(flash.at(img::kMotecMode), 0);
  EXPECT_TRUE(MotecFrames().empty());
  EXPECT_EQ(hub->Configuration().at(img::kMotecMode), 0);
}

// No answer is prepared here, since the right button must not even ask.
TEST_F(MotecHubTest, RightButtonSwitchesNothing) {
  QTest::mousePress(box.limage[6], Qt::RightButton, {}, QPoint(2, 2));
  EXPECT_EQ(flash.at(img::kMotecMode), 0);
  EXPECT_TRUE(MotecFrames().empty());
}

TEST_F(MotecHubTest, TitleBarsOfBothViewsOpenThePanel) {
  int opened = 0;
  // Stands in for the code that opens the panel, so the box can be tested without one.
  box.show_motec = [&] { ++opened; };
  for (MyLabel* opener : {box.limage[1], box.limage[2], box.ltext[2], box.limage[3],
                          box.limage[4], box.ltext[7]})
    Press(opener);
  // Six openers and six calls: each part reacts once, and no press is counted twice by a part
  // lying on another.
  EXPECT_EQ(opened, 6);
  EXPECT_TRUE(MotecFrames().empty());
}

TEST_F(MotecHubTest, LayoutFollowsTheTexts) {
  // The three numbers are indexes of the bar and icon in limage and of the title in ltext; the two
  // views are numbered differently.
  for (const auto& [bar, icon, title] : {std::tuple{1, 2, 2}, std::tuple{3, 4, 7}}) {
    // Icon and title centred together in the bar.
    const int left = box.limage[icon]->x();
    const int right = box.ltext[title]->x() + box.ltext[title]->width();
    // One pixel of difference is rounding: in a bar of 180 px, an icon starting at 40 and a title
    // ending at 141 leave margins of 40 and 39.
    EXPECT_LE(std::abs(left - (box.limage[bar]->width() - right)), 1) << bar;
    EXPECT_GT(box.ltext[title]->x(), left + box.limage[icon]->width());
  }
  // From the caption's index, + 1 is the current mode and + 2 and + 3 are the texts on the button.
  // Caption 3 thus goes with texts 5 and 6 on button 5, and caption 8 with 10 and 11 on button 6.
  for (const auto& [button, caption] : {std::pair{5, 3}, std::pair{6, 8}}) {
    MyLabel* b = box.limage[button];
    // As wide as its two texts plus margins, right-aligned in the box.
    EXPECT_EQ(b->x() + b->width(), Cmotec_hub::kWidth - 10);
    EXPECT_GE(b->width(), box.ltext[caption + 2]->width() + box.ltext[caption + 3]->width() + 10);
    EXPECT_EQ(b->height(), 24);
    // Current mode right after its caption, left of the button.
    MyLabel* mode = box.ltext[caption + 1];
    EXPECT_GT(mode->x(), box.ltext[caption]->x() + box.ltext[caption]->width() - 1);
    EXPECT_LT(mode->x() + mode->width(), b->x());
  }
  box.ltext[6]->setText(QStringLiteral("A much longer target"));
  // The new text is already set, but the button keeps its old width until Layout runs; anyone
  // changing a text has to call it.
  const int before = box.limage[5]->width();
  box.Layout();
  EXPECT_GT(box.limage[5]->width(), before);
}


// ---- the data-stream panel ----

TEST(MotecStates, RowsOfTheStateTable) {
  // Indexed by state, with the row as value and -1 for a state that has no row. Several states can
  // share a row: 12 to 16 use row 8, and 20 to 27 use row 11.
  const int rows[motec::kStates] = {10, -1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8,
                                    8,  8,  8,  -1, 9, 9, 11, 11, 11, 11, 11, 11, 11, 11};
  for (int s = 0; s < motec::kStates; ++s) EXPECT_EQ(motec::RowOfState(s), rows[s]) << s;
  std::array<int32_t, motec::kStates> v{};
  // With every value at zero no state of the row is active, and -1 means that the default text
  // stays.
  EXPECT_EQ(motec::ShownState(11, v), -1);
  v[25] = 3;
  v[22] = -1;  // any non-zero value is active
  // States 22 and 25 are both active in row 11. The lowest index wins, whatever the values are.
  EXPECT_EQ(motec::ShownState(11, v), 22);
  v[17] = 1;  // no row: anti lag stays inactive
  EXPECT_EQ(motec::ShownState(9, v), -1);
}

struct CanIdCase {
  const char* text;
  // Empty means that the text is refused and nothing is to be stored.
  std::optional<uint16_t> stored;
};
class CanIdText : public ::testing::TestWithParam<CanIdCase> {};
TEST_P(CanIdText, StoresOnlyANumberThatFits) {
  EXPECT_EQ(motec::CanIdFromText(QString::fromLatin1(GetParam().text)), GetParam().stored);
}
// The bound is that of uint16_t: 65535 passes and 65536 is refused. The lower limit of 32767
// applies while typing and not here, so a larger ID read from the hub can still be written back.
INSTANTIATE_TEST_SUITE_P(
    Texts, CanIdText,
    ::testing::Values(CanIdCase{"", std::nullopt}, CanIdCase{"7", 7}, CanIdCase{"007", 7},
                      CanIdCase{"32767", 32767},
                      CanIdCase{"40000", 40000},  // as the hub reported it, unedited
                      CanIdCase{"65535", 65535}, CanIdCase{"65536", std::nullopt},
                      CanIdCase{"123456", std::nullopt}, CanIdCase{"-1", std::nullopt},
                      CanIdCase{"1 2", std::nullopt}));

// Counts show and hide events of the watched labels.
class VisibilityCounter : public QObject {
 public:
  // ShowToParent and HideToParent are sent for a child even while its parent is hidden, unlike
  // Show and Hide. That lets a test notice work done on a closed page. Returning false passes the
  // event on to the label.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) ++changes;
    return false;
  }
  int changes = 0;
};

class MotecPanelTest : public MotecHubTest {
 protected:
  void SetUp() override {
    MotecHubTest::SetUp();
    // This global array holds the last values seen. A leftover value would make a later change
    // look like no change.
    motec_temp.fill(0);
    panel.parent = &page;
    panel.Set();
    panel.base->show();
    // Focus events need an active window, and the entry commits when it loses focus.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  }
  void Apply() { panel.UpdateData(live.data()); }
  // States are numbered from zero, while the live array has them from kFirstLiveEntry on. Values
  // set earlier stay, so calls add up within a test.
  void SetState(int state, int32_t v) {
    live[motec::kFirstLiveEntry + state] = v;
    Apply();
  }
  // isVisible also depends on the parents, so this list is empty while the panel is closed. Ask
  // for it after the panel is shown.
  std::vector<int> ShownStates() const {
    std::vector<int> out;
    for (int s = 0; s < motec::kStates; ++s)
      if (panel.lresult[s]->isVisible()) out.push_back(s);
    return out;
  }
  // The default of row r is ltext[16 + r]: row 0 uses 16 and row 11 uses 27. On a closed panel
  // every row would be listed.
  std::vector<int> HiddenDefaults() const {
    std::vector<int> out;
    for (int r = 0; r < motec::kRows; ++r)
      if (!panel.ltext[16 + r]->isVisible()) out.push_back(r);
    return out;
  }

  Cmotec_panel panel;
  std::array<int32_t, kLiveEntries> live{};
};

TEST_F(MotecPanelTest, BuiltAsTheLayoutSays) {
  EXPECT_EQ(panel.base->geometry(), QRect(20, 60, 1160, 615));
  EXPECT_EQ(panel.limage[1]->geometry(), QRect(1110, 10, 30, 30));
  EXPECT_EQ(panel.textboxbase->geometry(), QRect(195, 130, 140, 32));
  EXPECT_EQ(panel.textbox->geometry(), QRect(5, 4, 130, 24));
  EXPECT_EQ(panel.limage[2]->geometry(), QRect(30, 225, 540, 32));   // fuel pressure
  EXPECT_EQ(panel.limage[3]->geometry(), QRect(588, 225, 540, 32));  // crankcase
  EXPECT_EQ(panel.limage[13]->geometry(), QRect(588, 435, 540, 32)); // gear
  // One state from each of five rows, namely rows 10, 0, 8, 9 and 11.
  for (int s : {0, 4, 12, 19, 27}) {
    MyLabel* t = panel.lresult[s];
    // The bars start at limage[2]. State 4 has row 0 and lies on limage[2]; state 27 has row 11
    // and lies on limage[13].
    EXPECT_EQ(t->parentWidget(), panel.limage[2 + motec::RowOfState(s)]) << s;
    EXPECT_EQ(t->x() + t->width(), 535) << s;  // right-aligned 5 px from the bar's end
  }
  EXPECT_EQ(panel.ltext[16]->x() + panel.ltext[16]->width(), 535);
  EXPECT_TRUE(ShownStates().empty());
}

TEST_F(MotecPanelTest, RowsReactOnlyToChanges) {
  Apply();  // all zero: nothing changes
  EXPECT_TRUE(ShownStates().empty());
  EXPECT_TRUE(HiddenDefaults().empty());

  VisibilityCounter counter;
  panel.lresult[4]->installEventFilter(&counter);
  SetState(4, 1);
  EXPECT_EQ(ShownStates(), std::vector<int>{4});
  EXPECT_EQ(HiddenDefaults(), std::vector<int>{0});  // "Error" covers "Normal"
  EXPECT_EQ(counter.changes, 1);
  SetState(4, 2);  // non-zero to non-zero: the text stays, untouched
  EXPECT_EQ(ShownStates(), std::vector<int>{4});
  EXPECT_EQ(counter.changes, 1);
  // The new value is remembered although nothing was redrawn, so the next comparison starts from
  // 2.
  EXPECT_EQ(motec_temp[4], 2);
  SetState(4, 0);
  EXPECT_TRUE(ShownStates().empty());
  EXPECT_TRUE(HiddenDefaults().empty());
  EXPECT_EQ(counter.changes, 2);

  // States without a row change nothing visible.
  for (int s : {1, 2, 3, 17}) SetState(s, 1);
  EXPECT_TRUE(ShownStates().empty());
  EXPECT_TRUE(HiddenDefaults().empty());
  // Values without a row are remembered as well.
  EXPECT_EQ(motec_temp[1], 1);

  // Two states of one row: the lower one shows, the other when it goes.
  SetState(23, 1);
  SetState(22, 1);
  // State 23 was active first and is still set, but 22 has the lower index and takes its place.
  EXPECT_EQ(ShownStates(), std::vector<int>{22});
  SetState(22, 0);
  EXPECT_EQ(ShownStates(), std::vector<int>{23});
  EXPECT_EQ(HiddenDefaults(), std::vector<int>{11});
}

// A hidden page is not touched by live changes; opening it shows the latest.
TEST_F(MotecPanelTest, AHiddenPageCatchesUpWhenShown) {
  panel.base->hide();
  VisibilityCounter counter;
  panel.lresult[4]->installEventFilter(&counter);
  panel.ltext[16]->installEventFilter(&counter);
  SetState(4, 1);
  SetState(21, 1);
  SetState(21, 0);
  SetState(27, 1);
  // State 21 came and went and state 4 stayed on, yet neither label was touched while the page was
  // closed.
  EXPECT_EQ(counter.changes, 0);
  // The remembered values do keep up with the hub; they are what the page is filled from when it
  // opens.
  EXPECT_EQ(motec_temp[4], 1);
  panel.base->show();
  EXPECT_EQ(ShownStates(), (std::vector<int>{4, 27}));
  EXPECT_EQ(HiddenDefaults(), (std::vector<int>{0, 11}));  // the state texts cover the defaults
  // One event for the shown lresult[4] and one for the hidden ltext[16]. Opening the page applies
  // the outcome and does not replay each change.
  EXPECT_EQ(counter.changes, 2);
  SetState(4, 0);  // shown again: changes apply at once
  EXPECT_EQ(ShownStates(), std::vector<int>{27});
}

TEST_F(MotecPanelTest, RowsKeepTheirDisplayWhileTheHubIsAway) {
  SetState(0, 1);
  SetState(19, 1);
  EXPECT_EQ(ShownStates(), (std::vector<int>{0, 19}));
  // A new panel (as after a restart of the page) starts from motec_temp.
  panel.UpdateData(nullptr);
  // Null stands for no live data: the rows keep what they show and do not fall back to their
  // defaults.
  EXPECT_EQ(ShownStates(), (std::vector<int>{0, 19}));
}

TEST_F(MotecPanelTest, CanIdStoredAndSentOnEveryLossOfFocus) {
  flash.at(img::kMotecMode) = 1;
  panel.textbox->setFocus();
  panel.textbox->clear();
  QTest::keyClicks(panel.textbox, QStringLiteral("007"));
  // The leading zeros go while typing, before anything is stored.
  EXPECT_EQ(panel.textbox->text(), QStringLiteral("7"));
  EXPECT_TRUE(MotecFrames().empty());
  // Moving the focus away is the commit. It writes the image and sends the ID with the mode byte 1
  // set above.
  panel.base->setFocus();
  EXPECT_EQ(flash.u16(img::kMotecCanId), 7);
  EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{7, 1}}));
  EXPECT_EQ(hub->Configuration().u16(img::kMotecCanId), 7);

  // Enter commits too, also when nothing changed.
  hub->ClearReceived();
  panel.textbox->setFocus();
  QTest::keyClick(panel.textbox, Qt::Key_Return);
  // Enter gives up the focus, and the loss of focus does the sending. The single frame below shows
  // that Enter does not send a second time itself.
  EXPECT_FALSE(panel.textbox->hasFocus());
  EXPECT_EQ(panel.textbox->text(), QStringLiteral("7"));
  EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{7, 1}}));
}

TEST_F(MotecPanelTest, TypedIdReplacesBothBytes) {
  flash.set_u16(img::kMotecCanId, 1280);  // bytes 0x00, 0x05
  panel.Update(1280);
  panel.textbox->setFocus();
  panel.textbox->clear();
  QTest::keyClicks(panel.textbox, QStringLiteral("7"));
  panel.base->setFocus();
  // The ID lies low byte first at 2047 and 2048. Writing the low byte alone would turn 1280
  // (0x0500) into 0x0507, which is 1287.
  EXPECT_EQ(flash.at(2047), 7);
  EXPECT_EQ(flash.at(2048), 0) << "the high byte of 1280 must not stay";
  EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{7, 0}}));
  EXPECT_EQ(hub->Configuration().at(2048), 0);
}

TEST_F(MotecPanelTest, EscapeRestoresTheIdTheEntryHadAndLeavingSendsIt) {
  flash.set_u16(img::kMotecCanId, 300);
  panel.Update(300);
  // Takes the focus off the entry before the received frames are cleared, so a commit caused by
  // this cannot be counted below.
  panel.base->setFocus();
  hub->ClearReceived();
  panel.textbox->setFocus(Qt::MouseFocusReason);
  // Entering with the mouse selects the whole number, so typing 45 replaces 300 and does not add
  // to it.
  EXPECT_EQ(panel.textbox->selectedText(), QStringLiteral("300"));
  QTest::keyClicks(panel.textbox, QStringLiteral("45"));
  EXPECT_EQ(panel.textbox->text(), QStringLiteral("45"));
  QTest::keyClick(panel.textbox, Qt::Key_Escape);
  EXPECT_EQ(panel.textbox->text(), QStringLiteral("300"));
  // Escape itself only puts the text back; the restored ID is sent when the focus leaves.
  EXPECT_TRUE(MotecFrames().empty());
  panel.base->setFocus();
  EXPECT_EQ(flash.u16(img::kMotecCanId), 300);
  EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{300, 0}}));
}

TEST_F(MotecPanelTest, CanIdShownInHexWithTheBitRateAndWarnedBeyondElevenBits) {
  flash.at(img::kCanRate) = 1;
  panel.Update(512);
  EXPECT_EQ(panel.lcan[0]->text(), QStringLiteral("= 0x200"));
  EXPECT_EQ(panel.lcan[1]->text(), QStringLiteral("CAN bit rate: 500kbps"));
  EXPECT_FALSE(panel.lcan[2]->isVisible());
  // Typing follows at once; the ID beyond 0x7FF is warned about and still stored.
  panel.textbox->setFocus();
  panel.textbox->clear();
  // 2048 is 0x800, the first value beyond 0x7FF (2047), the largest 11-bit CAN ID. The Update with
  // 2047 at the end checks the other side of the limit.
  QTest::keyClicks(panel.textbox, QStringLiteral("2048"));
  EXPECT_EQ(panel.lcan[0]->text(), QStringLiteral("= 0x800"));
  EXPECT_TRUE(panel.lcan[2]->isVisible());
  EXPECT_TRUE(panel.lcan[2]->text().contains(QStringLiteral("0x7FF")));
  panel.base->setFocus();
  EXPECT_EQ(flash.u16(img::kMotecCanId), 2048);
  EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{2048, 0}}));
  panel.Update(2047);
  EXPECT_FALSE(panel.lcan[2]->isVisible());
}

TEST_F(MotecPanelTest, EmptyEntryStoresNothingAndShowsTheStoredValue) {
  flash.set_u16(img::kMotecCanId, 300);
  panel.Update(300);
  panel.textbox->setFocus();
  QTest::keyClick(panel.textbox, Qt::Key_End);
  // One Backspace for each digit of 300, starting from the end.
  for (int i = 0; i < 3; ++i) QTest::keyClick(panel.textbox, Qt::Key_Backspace);
  EXPECT_EQ(panel.textbox->text(), QString());
  panel.base->setFocus();
  EXPECT_EQ(panel.textbox->text(), QStringLiteral("300"));
  EXPECT_EQ(flash.u16(img::kMotecCanId), 300);
  // An empty text has no number to store, so the loss of focus sends nothing and the entry goes
  // back to the image's value.
  EXPECT_TRUE(MotecFrames().empty());
}

TEST_F(MotecPanelTest, LargeIdFromTheHubIsKeptUnlessEdited) {
  flash.set_u16(img::kMotecCanId, 40000);
  panel.Update(40000);
  EXPECT_EQ(panel.textbox->text(), QStringLiteral("40000"));
  panel.textbox->setFocus();
  panel.base->setFocus();
  EXPECT_EQ(flash.u16(img::kMotecCanId), 40000);
  // Focus in and out without an edit sends the ID as it was, although 40000 could not be typed.
  EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{40000, 0}}));
  // Keys that edit nothing (moving the caret, tabbing in) keep it as it is.
  hub->ClearReceived();
  panel.textbox->setFocus();
  // Releases without a press, as the entry receives them when the key went down elsewhere; they
  // must not count as editing.
  for (Qt::Key k : {Qt::Key_Tab, Qt::Key_End, Qt::Key_Left, Qt::Key_Home})
    QTest::keyRelease(panel.textbox, k);
  QTest::keyClick(panel.textbox, Qt::Key_End);
  EXPECT_EQ(panel.textbox->text(), QStringLiteral("40000"));
  panel.base->setFocus();
  EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{40000, 0}}));
  // Typing in it is editing: the entry's own rule applies.
  panel.textbox->setFocus();
  QTest::keyClick(panel.textbox, Qt::Key_End);
  QTest::keyClick(panel.textbox, Qt::Key_Backspace);
  EXPECT_EQ(panel.textbox->text(), QStringLiteral("4000"));
  QTest::keyClick(panel.textbox, Qt::Key_1);
  // Removing a digit gave 4000, which is within the limit. The added 1 would make 40001, so the
  // entry falls back to 0, and that 0 is then stored.
  EXPECT_EQ(panel.textbox->text(), QStringLiteral("0"));  // 40001 is above 32767
  panel.base->setFocus();
  EXPECT_EQ(flash.u16(img::kMotecCanId), 0);
}

TEST_F(MotecPanelTest, BackButtonHidesThePanel) {
  Press(panel.limage[1]);
  EXPECT_FALSE(panel.base->isVisible());
}

// ---- after a full read, in the studio's window ----

TEST(MotecAfterFullRead, BoxAndEntryShowWhatTheHubHolds) {
  // This test has no fixture, so it resets the shared globals itself.
  flash = SKelvane_Flash();
  motec_temp.fill(0);
  auto hub = std::make_shared<sim::SimHub>();
  hub->FillDemoConfiguration();
  hub->MutateConfiguration([](SKelvane_Flash& c) {
    c.at(img::kMotecMode) = 1;
    c.set_u16(img::kMotecCanId, 512);
  });
  hub->SetStatusRate(1000);
  hub->SetLive(motec::kFirstLiveEntry + 21, 1);  // neutral gear
  PlugProgramLink(hub);
  {
    // The inner block destroys the window before the handle is closed and the port removed below.
    Kelvane window(QStringList{}, DrivenOptions());
    window.show();
    Cmotec_hub& box = window.setting_panel.motec_hub;
    EXPECT_EQ(box.shown(), MotecMode::kGeneral);  // before the read
    PassUntil(window, [&] { return window.motec_panel.textbox->text() == QStringLiteral("512"); });
    // Repeats the condition waited for, so a wait that ended without it fails with the text
    // actually shown.
    EXPECT_EQ(window.motec_panel.textbox->text(), QStringLiteral("512"));
    EXPECT_EQ(box.shown(), MotecMode::kMotec);
    EXPECT_TRUE(box.motec_base->isVisible());
    // The live states arrive with the status reports; the closed panel
    // shows them when the title bar opens it in front.
    for (int k = 0; k < 20 && motec_temp[21] == 0; ++k) window.RunPass();
    // The value arrived while the panel was closed; opening it below must bring out the label for
    // state 21.
    EXPECT_EQ(motec_temp[21], 1);
    QTest::mousePress(box.limage[1], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(window.motec_panel.base->isVisible());
    EXPECT_FALSE(window.motec_panel.lresult[21]->isHidden());
  }
  kelvane.CloseHandle();
  kelvane.connected.store(0);
  SetHidPort(nullptr);
}

}  // namespace
