// The power-up lock panel against the simulated hub, and the live status
// boards' lamps, which are redrawn only when their value changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "device/CKelvane.h"
#include "editor/Clight_board.h"
#include "editor/Clock_panel.h"
#include "editor/widgets/Look.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/HubFrames.h"
#include "tests/support/QtInput.h"

namespace {

class LockPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = std::make_shared<sim::SimHub>();
    SetHidPort(hub);
    ASSERT_TRUE(kelvane.GetKelvaneHandle());
    saved = flash.at(img::kKeilReset);
    panel.parent = &window;
    panel.Set();
    hub->ClearReceived();
  }
  void TearDown() override {
    flash.at(img::kKeilReset) = saved;
    kelvane.CloseHandle();
    SetHidPort(nullptr);
  }
  bool ResetChosen() const { return panel.limage[2]->width() == 16 && panel.limage[3]->width() == 12; }
  bool KeepChosen() const { return panel.limage[3]->width() == 16 && panel.limage[2]->width() == 12; }
  // The lock-state bytes the hub was sent, in order.
  std::vector<int> Sent() const {
    return SentValues(*hub, 18, 20, [](const HidData_t& f) { return int{f.data[0]}; });
  }

  std::shared_ptr<sim::SimHub> hub;
  QWidget window;
  Clock_panel panel;
  uint8_t saved = 0;
};

TEST_F(LockPanelTest, ResetAndKeepStoreTheByteAndSendIt) {
  EXPECT_TRUE(panel.base->isHidden());
  EXPECT_TRUE(ResetChosen());  // before the first read

  Press(panel.ltext[3]);  // "Keep"
  EXPECT_EQ(flash.at(2044), 0);
  EXPECT_TRUE(KeepChosen());
  Press(panel.limage[2]);  // the mark of "Reset"
  EXPECT_EQ(flash.at(2044), 1);
  EXPECT_TRUE(ResetChosen());
  Press(panel.limage[3]);
  EXPECT_EQ(ArrivedValues(*hub, 18, 20, 3, [](const HidData_t& f) { return int{f.data[0]}; }), (std::vector<int>{0, 1, 0}))
      << "without a flush";
  EXPECT_EQ(Sent(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(panel.ltext[2]->text().left(5), "Reset");
  EXPECT_EQ(panel.ltext[3]->text().left(4), "Keep");
}

TEST_F(LockPanelTest, AStoredValueOtherThanZeroOrOneLeavesTheMarks) {
  panel.Update(0);
  EXPECT_TRUE(KeepChosen());
  panel.Update(5);
  EXPECT_TRUE(KeepChosen());
  panel.Update(255);
  EXPECT_TRUE(KeepChosen());
  panel.Update(1);
  EXPECT_TRUE(ResetChosen());
  EXPECT_TRUE(Sent().empty());  // showing sends nothing
}

TEST_F(LockPanelTest, BackIconHidesThePanel) {
  panel.base->show();
  Press(panel.limage[1]);
  EXPECT_TRUE(panel.base->isHidden());
}

class LightBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board.parent = &window;
    board.location = {820, 190};
    board.Set();
  }
  bool Lit(int lamp) const { return board.l[lamp]->image().cacheKey() == board.bmp2.At(1).cacheKey(); }
  QWidget window;
  Clight_board board;
};

TEST_F(LightBoardTest, LampsSitInARowOfEightAndARowOfFour) {
  ASSERT_EQ(board.l.size(), 12u);
  EXPECT_EQ(board.l[0]->geometry(), QRect(820, 190, 30, 30));
  EXPECT_EQ(board.l[7]->pos(), QPoint(820 + 7 * 47, 190));
  EXPECT_EQ(board.l[8]->pos(), QPoint(820, 190 + 46));
  EXPECT_EQ(board.l[11]->pos(), QPoint(820 + 3 * 47, 190 + 46));
  EXPECT_EQ(board.ltext[11]->text(), "12");
  for (int i = 0; i < 12; ++i) EXPECT_FALSE(Lit(i)) << i;
}

TEST_F(LightBoardTest, RedrawsOnlyOnChange) {
  int32_t live[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
  EXPECT_EQ(board.Update(live, 12), 2);
  EXPECT_TRUE(Lit(0));
  EXPECT_TRUE(Lit(11));
  EXPECT_FALSE(Lit(1));
  EXPECT_EQ(board.Update(live, 12), 0);  // the same report redraws nothing

  live[0] = 0;
  live[11] = 7;  // still active, another value: shown again
  live[4] = 0x10000;  // differs from 0 only above 16 bits
  EXPECT_EQ(board.Update(live, 12), 3);
  EXPECT_FALSE(Lit(0));
  EXPECT_TRUE(Lit(4));
  EXPECT_EQ(board.Update(live, 12), 0);
}

// A lamp draws its number as a plate of the number on the lamp would, lit
// or dark, at every ratio: the board as seen is the same picture.
TEST_F(LightBoardTest, LampsDrawTheirNumbersAsPlatesOnThemWould) {
  int32_t live[12] = {0, 1};
  board.Update(live, 12);
  QWidget reference_window;
  for (const int i : {0, 1, 9}) {  // dark, lit, two digits
    MyLabel* reference = look::Plate(&reference_window, board.l[i]->geometry(), i == 1 ? board.bmp2 : board.bmp1);
    auto* number = new MyLabel(reference);
    number->setFont(board.ltext[i]->font());
    number->setText(board.ltext[i]->text());
    number->setGeometry(board.ltext[i]->geometry());
    EXPECT_TRUE(board.ltext[i]->isHidden());
    for (const double ratio : {1.0, 1.5, 2.0})
      for (const QPoint at : {QPoint(0, 0), QPoint(1, 3)}) {
        const auto render = [&](QWidget* w) {
          QImage out(qRound(40 * ratio), qRound(40 * ratio), QImage::Format_ARGB32_Premultiplied);
          out.setDevicePixelRatio(ratio);
          out.fill(QColor(30, 30, 30));
          w->render(&out, at);
          return out;
        };
        EXPECT_EQ(render(board.l[i]), render(reference)) << "lamp " << i + 1 << " at " << ratio << " from " << at.x();
      }
  }
}

TEST_F(LightBoardTest, ShortOrOverlongReportsStayInsideTheBoard) {
  int32_t live[20] = {};
  for (int32_t& v : live) v = 1;
  EXPECT_EQ(board.Update(live, 3), 3);
  EXPECT_FALSE(Lit(3));
  EXPECT_EQ(board.Update(live, 20), 9);  // only the twelve lamps
  EXPECT_EQ(board.Update(nullptr, 12), 0);
  EXPECT_EQ(board.Update(live, -4), 0);
}

}  // namespace
