// The RPM step boxes and the shift indicator, on a window of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include "device/SKelvane_Flash.h"
#include "lights/rpm/Crpm_interval.h"
#include "lights/rpm/Csparkle.h"
#include "shell/widgets/MyControls.h"

// Readable failures for texts.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

void SetStep(int y, uint16_t v) { flash.set_u16(img::kRpmSteps + 2 * y, v); }
uint16_t Step(int y) { return flash.u16(img::kRpmSteps + 2 * y); }

// Steps 9000, 8000, ... 0 top to bottom: a table in order.
void OrderedSteps() {
  for (int y = 0; y < rpm::kSteps; ++y) SetStep(y, static_cast<uint16_t>(9000 - 1000 * y));
}

class StepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(flash.bytes() + img::kRpmSteps, 0, 21);
    OrderedSteps();
    window = std::make_unique<QWidget>();
    window->resize(200, 500);
    outside = new MyLabel(window.get());
    outside->setGeometry(120, 10, 40, 40);
    outside->setFocusPolicy(Qt::ClickFocus);
    steps.parent = window.get();
    steps.location = QPoint(10, 10);
    steps.Set();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  MyTextBoxA* box(int y) { return steps.textbox[static_cast<std::size_t>(y)]; }
  QString text(int y) { return box(y)->text(); }

  // Click into box y, select all and type `keys` (empty: just clear it).
  void Retype(int y, const QString& keys) {
    box(y)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box(y), Qt::Key_End);
    while (!box(y)->text().isEmpty()) QTest::keyClick(box(y), Qt::Key_Backspace);
    if (!keys.isEmpty()) QTest::keyClicks(box(y), keys);
  }
  void Leave() { outside->setFocus(Qt::MouseFocusReason); }

  std::unique_ptr<QWidget> window;
  MyLabel* outside = nullptr;
  Crpm_interval steps;
};

TEST_F(StepsTest, ShowsTheImageAsItIsEvenOutOfOrder) {
  SetStep(2, 800);
  SetStep(3, 65535);
  SetStep(4, 850);
  steps.Update();
  EXPECT_EQ(text(0), "9000");
  EXPECT_EQ(text(2), "800");
  EXPECT_EQ(text(3), "65535");
  EXPECT_EQ(text(4), "850");
  EXPECT_EQ(box(4)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

struct CorrectionCase {
  const char* name;
  std::optional<uint16_t> row2, row4;  // neighbours set in the image first
  int y;
  const char* typed;
  const char* want;
};

std::ostream& operator<<(std::ostream& os, const CorrectionCase& c) { return os << c.name; }

class StepCorrection : public StepsTest, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(StepCorrection, OnLosingTheFocus) {
  const CorrectionCase& c = GetParam();
  if (c.row2) SetStep(2, *c.row2);
  if (c.row4) SetStep(4, *c.row4);
  SetStep(1, 700);
  steps.Update();
  const QByteArray before(reinterpret_cast<const char*>(flash.bytes() + img::kRpmSteps), 20);
  Retype(c.y, QString::fromLatin1(c.typed));
  Leave();
  EXPECT_EQ(text(c.y), QString::fromLatin1(c.want));
  // Only the box is corrected: neighbours and the image stay.
  if (c.y == 3) {
    EXPECT_EQ(text(2), QString::number(*c.row2));
    EXPECT_EQ(text(4), QString::number(*c.row4));
  }
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(flash.bytes() + img::kRpmSteps), 20), before);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, StepCorrection,
    ::testing::Values(
        CorrectionCase{"below_800_gives_799", 800, 700, 3, "900", "799"},
        CorrectionCase{"out_of_order_gives_851", 800, 850, 3, "900", "851"},
        CorrectionCase{"emptied_top_box_gives_701", std::nullopt, std::nullopt, 0, "", "701"},
        CorrectionCase{"emptied_bottom_box_gives_1", std::nullopt, std::nullopt, 9, "", "1"},
        // The digits-only box turns a sixth digit past 32767 into "0".
        CorrectionCase{"too_large_typed_gives_lower_plus_1", 800, 700, 3, "327680", "701"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepsTest, EnterMovesDownAndFromTheBottomToThePlane) {
  box(0)->setFocus(Qt::MouseFocusReason);
  for (int y = 0; y + 1 < rpm::kSteps; ++y) {
    ASSERT_TRUE(box(y)->hasFocus());
    QTest::keyClick(box(y), Qt::Key_Return);
    EXPECT_TRUE(box(y + 1)->hasFocus()) << "after Enter in box " << y;
  }
  QTest::keyClick(box(9), Qt::Key_Enter);
  EXPECT_TRUE(steps.base->hasFocus());
  EXPECT_EQ(text(9), "1");  // leaving the bottom box corrected its 0
}

TEST_F(StepsTest, EnterSelectsTheNextBoxSoTypingReplacesItsNumber) {
  box(2)->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(box(2), Qt::Key_Return);
  ASSERT_TRUE(box(3)->hasFocus());
  EXPECT_EQ(box(3)->selectedText(), "6000");
  QTest::keyClicks(box(3), "5500");
  EXPECT_EQ(text(3), "5500");
  // Escape brings back the number the box had when the focus came.
  QTest::keyClick(box(3), Qt::Key_Escape);
  EXPECT_EQ(text(3), "6000");
  Leave();
  EXPECT_EQ(text(3), "6000");
}

TEST_F(StepsTest, AHubValueAboveWhatCanBeTypedStaysUntilEdited) {
  SetStep(0, 61000);  // above the top box's ceiling too
  SetStep(1, 40000);
  steps.Update();
  // Visiting the boxes, with keys that type nothing, changes nothing.
  for (int y : {0, 1}) {
    box(y)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box(y), Qt::Key_Left);
    QTest::keyClick(box(y), Qt::Key_Home);
    Leave();
  }
  EXPECT_EQ(text(0), "61000");
  EXPECT_EQ(text(1), "40000");
  ASSERT_TRUE(steps.Store());
  EXPECT_EQ(Step(0), 61000);
  EXPECT_EQ(Step(1), 40000);

  // Emptying the box above: the untouched 40000 below still bounds it.
  Retype(0, "");
  Leave();
  EXPECT_EQ(text(0), "40001");
  // Typing in the box is an edit: the digits-only rule and the correction apply.
  box(1)->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(box(1), Qt::Key_End);
  QTest::keyClick(box(1), Qt::Key_1);
  EXPECT_EQ(text(1), "0");
  Leave();
  EXPECT_EQ(text(1), "7001");  // above row 2's 7000
}

TEST_F(StepsTest, StoringStopsAtABoxWithoutANumber) {
  box(0)->setText("9500");
  box(3)->setText("6500");
  box(4)->setText("");  // emptied while the page closes, no correction yet
  box(5)->setText("4500");
  EXPECT_FALSE(steps.Store());
  EXPECT_EQ(Step(0), 9500);
  EXPECT_EQ(Step(3), 6500);
  EXPECT_EQ(Step(4), 5000);
  EXPECT_EQ(Step(5), 4000);
  box(4)->setText("5500");
  EXPECT_TRUE(steps.Store());
  EXPECT_EQ(Step(4), 5500);
  EXPECT_EQ(Step(5), 4500);
}

TEST_F(StepsTest, PastedTextKeepsOnlyItsDigits) {
  Retype(5, "");
  box(5)->insert(QStringLiteral("4a1b0"));  // as a paste arrives: an edit without keys
  emit box(5)->textEdited(box(5)->text());
  EXPECT_EQ(text(5), "410");
  Leave();
  EXPECT_EQ(text(5), "3001");  // above row 6's 3000
}

// ---- Shift indicator ----

class SparkleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    flash.at(img::kShiftLevel) = 0;
    window = std::make_unique<QWidget>();
    window->resize(100, 450);
    sparkle.parent = window.get();
    sparkle.location = QPoint(20, 20);
    sparkle.Set();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  MyLabel* knob() { return sparkle.l[3]; }
  int level() { return flash.at(img::kShiftLevel); }
  QPoint OnWindow(QWidget* w, QPoint at) { return w->mapTo(window.get(), at); }

  // Press the knob at (5, 8) inside it, drag it to `top`, release after
  // `hold_ms`, all as the window system delivers pointer events.
  void Drag(int top, int hold_ms) {
    QWindow* win = window->windowHandle();
    const QPoint grab(5, 8);
    const QPoint from = OnWindow(knob(), grab);
    QTest::mousePress(win, Qt::LeftButton, {}, from);
    const QPoint to = OnWindow(sparkle.base, QPoint(grab.x(), top + grab.y()));
    QTest::mouseMove(win, (from + to) / 2);
    QTest::mouseMove(win, to);
    if (hold_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    QTest::mouseRelease(win, Qt::LeftButton, {}, to);
  }

  std::unique_ptr<QWidget> window;
  Csparkle sparkle;
};

TEST_F(SparkleTest, ShowsTheLevel) {
  EXPECT_FALSE(sparkle.l[1]->isVisible());
  EXPECT_FALSE(sparkle.l[2]->isVisible());
  flash.at(img::kShiftLevel) = 4;
  sparkle.Update();
  EXPECT_TRUE(sparkle.l[1]->isVisible());
  EXPECT_EQ(knob()->y(), 240);
  EXPECT_EQ(sparkle.l[2]->height(), 243);
  // Read from the hub above 10: shown, and kept in the image, as 10.
  flash.at(img::kShiftLevel) = 37;
  sparkle.Update();
  EXPECT_EQ(knob()->y(), 0);
  EXPECT_EQ(level(), 10);
}

TEST_F(SparkleTest, DroppingSnapsToTheNearerRow) {
  flash.at(img::kShiftLevel) = 10;
  sparkle.Update();
  Drag(336, 230);
  EXPECT_EQ(level(), 2);
  EXPECT_EQ(knob()->y(), rpm::KnobTop(2));
  Drag(340, 230);
  EXPECT_EQ(level(), 1);
  EXPECT_EQ(knob()->y(), 360);
  Drag(-100, 230);  // dragged above the travel
  EXPECT_EQ(level(), 10);
  EXPECT_TRUE(sparkle.base->hasFocus());
}

TEST_F(SparkleTest, AShortClickSwitchesOffAndOnWhereTheKnobStands) {
  flash.at(img::kShiftLevel) = 6;
  sparkle.Update();
  const int top = knob()->y();
  Drag(top, 0);
  EXPECT_EQ(level(), 0);
  EXPECT_EQ(knob()->y(), top);
  EXPECT_FALSE(sparkle.l[2]->isVisible());
  Drag(top, 0);
  EXPECT_EQ(level(), 6);
  EXPECT_TRUE(sparkle.l[2]->isVisible());
}

}  // namespace
