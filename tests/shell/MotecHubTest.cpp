// The protocol-mode box against the simulated hub.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "device/CKelvane.h"
#include "shell/Cmotec_hub.h"
#include "shell/MyControls.h"
#include "sim/SimHub.h"

namespace {

// Puts the protocol-mode box on a bare page and checks it from both ends: the view and global
// image on one side, the frames and configuration of the simulated hub on the other. SetUp resets
// the image, connects through the simulated port and empties the list of received frames, so a
// test sees only what it caused. Tests set bytes in the image and call Update() to bring the box
// in line, or press its labels and see what was sent. The image, the connection and the port are
// global, so TearDown closes and detaches them.
class MotecHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    flash = SKelvane_Flash();
    hub = std::make_shared<sim::SimHub>();
    SetHidPort(hub);
    // Marked as not connected so that ReadInput() makes a new connection to this test's hub.
    kelvane.connected.store(0);
    kelvane.ReadInput();  // connects
    ASSERT_TRUE(kelvane.connected.load());
    // Drops the frames from connecting.
    hub->ClearReceived();
    page.resize(1200, 700);
    // The parent is set before Set() lays the box out on it. The page must be shown, because
    // isVisible() is false for a child of a hidden window.
    box.parent = &page;
    box.Set();
    page.show();
  }
  void TearDown() override {
    // Closed while the port is still there, then the port is taken away.
    kelvane.CloseHandle();
    kelvane.connected.store(0);
    SetHidPort(nullptr);
  }
  // The SetMotec frames the hub received: CAN ID and mode byte.
  std::vector<std::pair<int, int>> MotecFrames() const {
    std::vector<std::pair<int, int>> out;
    // The CAN ID travels low byte first: bytes 0 and 2 give 0 | (2 << 8) = 512.
    for (const HidData_t& f : hub->ReceivedFrames())
      if (f.command == 18 && f.sub == 19) out.emplace_back(f.data[0] | (f.data[1] << 8), f.data[2]);
    return out;
  }
  // A press without a release: the box acts on the press itself.
  void Press(MyLabel* l) { QTest::mousePress(l, Qt::LeftButton, {}, QPoint(2, 2)); }

  std::shared_ptr<sim::SimHub> hub;
  QWidget page;
  Cmotec_hub box;
};

// Other bytes give no mode instead of a default, which lets the box keep its present view.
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

  // Written straight into the image, as if it had been read from the hub; the view follows only on
  // Update().
  flash.at(img::kMotecMode) = 1;
  box.Update();
  EXPECT_EQ(box.shown(), MotecMode::kMotec);
  EXPECT_TRUE(box.motec_base->isVisible());
  EXPECT_FALSE(box.general_base->isVisible());

  // A byte that is neither mode leaves the view as it is; the user can still switch.
  flash.at(img::kMotecMode) = 7;
  box.Update();
  EXPECT_EQ(box.shown(), MotecMode::kMotec);
  // Following the image only changes the view and sends nothing.
  EXPECT_TRUE(MotecFrames().empty());
}

TEST_F(MotecHubTest, SwitchSendsTheModeWithTheUnchangedCanId) {
  flash.at(img::kMotecMode) = 1;
  flash.set_u16(img::kMotecCanId, 512);
  box.Update();

  // The button is a plate with two texts on it. A press can land on any of the three, so each must
  // switch.
  for (MyLabel* part : {box.limage[5], box.ltext[5], box.ltext[6]}) {
    // The press in the round before left the mode at 0, so it is put back to 1.
    flash.at(img::kMotecMode) = 1;
    box.Update();
    hub->ClearReceived();
    Press(part);
    EXPECT_EQ(flash.at(img::kMotecMode), 0);
    EXPECT_EQ(flash.u16(img::kMotecCanId), 512);
    // Compared as a whole list, so a second frame would fail as well as a wrong one.
    EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{512, 0}}));
    EXPECT_EQ(box.shown(), MotecMode::kGeneral);
  }
  // The hub's own configuration, not the studio's image: the frame was taken in, not just sent.
  EXPECT_EQ(hub->Configuration().at(img::kMotecMode), 0);
  EXPECT_EQ(hub->Configuration().u16(img::kMotecCanId), 512);

  hub->ClearReceived();
  // The way back, from the button of the general view.
  Press(box.ltext[11]);
  EXPECT_EQ(flash.at(img::kMotecMode), 1);
  EXPECT_EQ(MotecFrames(), (std::vector<std::pair<int, int>>{{512, 1}}));
  EXPECT_EQ(box.shown(), MotecMode::kMotec);
  EXPECT_EQ(hub->Configuration().at(img::kMotecMode), 1);
}

TEST_F(MotecHubTest, RightButtonSwitchesNothing) {
  // The box starts on the general view, where a left press on this button would set the mode to 1.
  QTest::mousePress(box.limage[6], Qt::RightButton, {}, QPoint(2, 2));
  EXPECT_EQ(flash.at(img::kMotecMode), 0);
  EXPECT_TRUE(MotecFrames().empty());
}

TEST_F(MotecHubTest, TitleBarsOfBothViewsOpenThePanel) {
  int opened = 0;
  box.show_motec = [&] { ++opened; };
  // Bar, icon and title cover one another, so each of the six must open the panel by itself, once
  // per press.
  for (MyLabel* opener : {box.limage[1], box.limage[2], box.ltext[2], box.limage[3],
                          box.limage[4], box.ltext[7]})
    Press(opener);
  EXPECT_EQ(opened, 6);
  EXPECT_TRUE(MotecFrames().empty());
}

TEST_F(MotecHubTest, LayoutFollowsTheTexts) {
  for (const auto& [bar, icon, title] : {std::tuple{1, 2, 2}, std::tuple{3, 4, 7}}) {
    // Icon and title centred together in the bar.
    const int left = box.limage[icon]->x();
    const int right = box.ltext[title]->x() + box.ltext[title]->width();
    // The gap on the left equals the gap on the right, within a pixel for an odd remainder. In a
    // bar 360 wide, an icon at 130 needs a title that ends at 230.
    EXPECT_LE(std::abs(left - (box.limage[bar]->width() - right)), 1) << bar;
    EXPECT_GT(box.ltext[title]->x(), left + box.limage[icon]->width());
  }
  for (const auto& [button, caption] : {std::pair{5, 3}, std::pair{6, 8}}) {
    MyLabel* b = box.limage[button];
    // As wide as its two texts plus margins, right-aligned in the box.
    EXPECT_EQ(b->x() + b->width(), Cmotec_hub::kWidth - 10);
    // The numbers run from the caption: for 3 the mode is text 4 and the button's texts are 5 and
    // 6; for 8 they are 9, 10 and 11.
    EXPECT_GE(b->width(), box.ltext[caption + 2]->width() + box.ltext[caption + 3]->width() + 10);
    EXPECT_EQ(b->height(), 24);
    // Current mode right after its caption, left of the button.
    MyLabel* mode = box.ltext[caption + 1];
    EXPECT_GT(mode->x(), box.ltext[caption]->x() + box.ltext[caption]->width() - 1);
    EXPECT_LT(mode->x() + mode->width(), b->x());
  }
  box.ltext[6]->setText(QStringLiteral("A much longer target"));
  const int before = box.limage[5]->width();
  // Setting a text does not move its neighbours; Layout() measures again and widens the button.
  box.Layout();
  EXPECT_GT(box.limage[5]->width(), before);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this when the application object is made, so it is set before. A platform already
  // chosen in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
