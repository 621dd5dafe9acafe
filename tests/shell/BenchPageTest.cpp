// The bench-test page in the studio's window, opened from the header and fed
// by the window's poll loop from a simulated hub whose live values the test
// sets: ticks, knob positions, the stuck flag, Reset, copy and save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>
#include <thread>

#include "device/CKelvane.h"
#include "shell/Kelvane.h"
#include "shell/widgets/Language.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/StudioWindow.h"

namespace {

using namespace std::chrono_literals;

class BenchPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();  // buttons OUT 1..6, toggles 7/8 and 9/10, paddles 11 and 12
    hub->SetStatusRate(1000);
    link = std::make_unique<CKelvane>(&image);
    SetHidPort(hub);
    window = std::make_unique<Kelvane>(QStringList{}, DrivenOptions(link.get()));
    window->show();
    ASSERT_TRUE(PassUntil(*window, [&] { return image.car == 1 && !window->data_ready.load(); }));
    // Opened by a click on the header's button.
    QTest::mouseClick(window->bench_button, Qt::LeftButton, {}, QPoint(20, 15));
    page = &window->bench_page;
    ASSERT_TRUE(page->IsOpen());
  }
  void TearDown() override {
    window.reset();
    link.reset();
    SetHidPort(nullptr);
  }
  // A few reports' worth of passes with the hub's values as they are now.
  void Passes(int n = 8) {
    for (int i = 0; i < n; ++i) window->RunPass();
  }
  QString Row(int i, int column) const { return page->rows[i][column]->text(); }

  SKelvane_Flash image;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<CKelvane> link;
  std::unique_ptr<Kelvane> window;
  BenchPage* page = nullptr;
};

TEST_F(BenchPageTest, TicksEachInputAsItsChannelIsSeenAndCompletes) {
  EXPECT_EQ(Row(0, 2), QStringLiteral("OUT 1"));
  EXPECT_EQ(Row(6, 2), QStringLiteral("OUT 7 / OUT 8"));
  EXPECT_EQ(Row(11, 2), QStringLiteral("OUT21-28 (8 positions)"));
  Passes();
  EXPECT_EQ(page->count->text(), QStringLiteral("0 of 12 inputs seen"));
  for (int c = 0; c < 12; ++c) {
    hub->SetLive(c, 1);
    Passes();
    hub->SetLive(c, 0);
    Passes();
  }
  EXPECT_EQ(Row(2, 4), QStringLiteral("seen"));
  EXPECT_EQ(page->count->text(), QStringLiteral("10 of 12 inputs seen"));
  hub->SetLive(13, 128);  // the left knob (analog, AN1) to 5 V
  Passes();
  for (int p : {0, 3, 4}) {  // the right one (OUT21-28) through positions 1, 4, 5
    hub->SetLive(14, static_cast<uint8_t>(p));
    Passes();
  }
  EXPECT_EQ(Row(10, 3), QStringLiteral("0.00\u20135.00 V"));
  EXPECT_EQ(Row(11, 3), QStringLiteral("positions 1, 4\u20135"));
  EXPECT_EQ(page->count->text(), QStringLiteral("12 of 12 inputs seen"));
  EXPECT_TRUE(page->test()->Complete());
  EXPECT_TRUE(page->result->text().contains(QStringLiteral(" \u00b7 Car 1 \u00b7 12 of 12 inputs seen \u00b7 left knob "
                                                           "0.00\u20135.00 V \u00b7 right knob positions 1, 4\u20135")))
      << page->result->text().toStdString();

  // Copy and save give the same line; the file lists the inputs under it.
  page->CopyResult();
  EXPECT_EQ(QApplication::clipboard()->text(), page->ResultLine());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bench.txt"));
  ASSERT_TRUE(page->SaveResult(path, nullptr));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  EXPECT_EQ(lines[0], page->ResultLine());
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Push Button 1"))) << lines[2].toStdString();
  EXPECT_FALSE(page->SaveResult(dir.filePath(QStringLiteral("no/such/folder/bench.txt")), nullptr));
  EXPECT_TRUE(page->note->text().startsWith(QStringLiteral("Not saved"))) << page->note->text().toStdString();

  // Reset starts again: nothing seen.
  QTest::mouseClick(page->buttons[0], Qt::LeftButton, {}, QPoint(10, 10));
  Passes();
  EXPECT_EQ(page->count->text(), QStringLiteral("0 of 12 inputs seen"));
  EXPECT_EQ(Row(0, 4), QStringLiteral("not yet"));
}

TEST_F(BenchPageTest, AButtonActiveForTheWholeTestIsFlaggedStuck) {
  hub->SetLive(4, 1);  // push button 5 held
  PassUntil(*window, [&] { return link->live_input[4].load() == 1; });  // reports made before it are read
  QTest::mouseClick(page->buttons[0], Qt::LeftButton, {}, QPoint(10, 10));  // the test starts with it held
  Passes();
  EXPECT_EQ(Row(4, 4), QStringLiteral("held since the start: let go"));
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(bench::kStuckAfterMs + 200);
  while (std::chrono::steady_clock::now() < until) Passes(1);
  EXPECT_EQ(Row(4, 4), QStringLiteral("stuck: active all along"));
  EXPECT_TRUE(page->verdict->text().contains(QStringLiteral("1 stuck"))) << page->verdict->text().toStdString();
  EXPECT_TRUE(page->result->text().contains(QStringLiteral("stuck: Push Button 5")));
}

TEST_F(BenchPageTest, ClosedPageIgnoresReports) {
  QTest::mouseClick(page->back, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(page->IsOpen());
  hub->SetLive(0, 1);
  Passes();
  hub->SetLive(0, 0);
  Passes();
  EXPECT_EQ(page->test()->SeenCount(), 0);
}

// Opened while a profile is edited (no hub, a quiet simulated one behind the
// link): it says so and takes nothing from the reports.
TEST_F(BenchPageTest, WithoutAHubItSaysSoAndTicksNothing) {
  page->Open(image, false);
  hub->SetLive(0, 1);
  Passes();
  EXPECT_EQ(page->test()->SeenCount(), 0);
  EXPECT_EQ(page->verdict->text(), QStringLiteral("No hub connected: the test needs a hub's status reports."));
  EXPECT_EQ(Row(0, 2), QStringLiteral("OUT 1"));  // the mapping is still listed
}

// With nothing seen the line lists every input: it is shown whole, the
// buttons and the note below it.
TEST_F(BenchPageTest, TheLongestResultLineIsShownWholeAboveTheButtons) {
  Passes();
  ASSERT_TRUE(page->result->text().contains(QStringLiteral("Right Knob"))) << page->result->text().toStdString();
  EXPECT_GE(page->result->height(), page->result->heightForWidth(page->result->width()));
  for (const MyLabel* b : page->buttons) EXPECT_GT(b->y(), page->result->geometry().bottom());
  EXPECT_GT(page->note->y(), page->buttons[0]->geometry().bottom());
  EXPECT_LE(page->note->geometry().bottom(), page->base->height());
}

// In Chinese the rows name the inputs, the knobs' modes, a toggle's half seen
// and a knob's positions in Chinese; the channels stay as the hub names them.
class ChineseBenchPageTest : public BenchPageTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(language::Install(QStringLiteral("zh_CN")));
    BenchPageTest::SetUp();
  }
  void TearDown() override {
    BenchPageTest::TearDown();
    language::Install(QStringLiteral("en"));
  }
};

TEST_F(ChineseBenchPageTest, RowsAreInChinese) {
  hub->SetLive(6, 1);  // toggle switch 1 up only
  for (int p : {0, 3}) {  // the right knob through positions 1 and 4
    hub->SetLive(14, static_cast<uint8_t>(p));
    Passes();
  }
  EXPECT_EQ(Row(0, 1), QStringLiteral("按钮 1"));
  EXPECT_EQ(Row(9, 1), QStringLiteral("右拨片"));
  EXPECT_EQ(Row(6, 2), QStringLiteral("OUT 7 / OUT 8"));
  EXPECT_EQ(Row(6, 3), QStringLiteral("已检测向上，向下未检测"));
  EXPECT_EQ(Row(10, 2), QStringLiteral("AN1（模拟）"));
  EXPECT_EQ(Row(11, 2), QStringLiteral("OUT21-28（8档）"));
  EXPECT_EQ(Row(11, 3), QStringLiteral("档位 1, 4"));
}

}  // namespace
