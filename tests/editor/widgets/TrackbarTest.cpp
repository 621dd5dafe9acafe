// The brightness slider: knob placement, the drag value, and the add and
// minus icons at their bounds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWidget>

#include "editor/widgets/Ctrackbar.h"
#include "shell/widgets/MyControls.h"
#include "tests/support/QtInput.h"

namespace {

struct PosCase {
  int value, pos;
};
class KnobPosTest : public ::testing::TestWithParam<PosCase> {};

TEST_P(KnobPosTest, StandsAtItsPixel) {
  EXPECT_EQ(trackbar::KnobPos(GetParam().value, 50, 255), GetParam().pos);
}
// Below the minimum (a stored value under 50) the knob stays at the start.
INSTANTIATE_TEST_SUITE_P(Values, KnobPosTest,
                         ::testing::Values(PosCase{50, 0}, PosCase{153, 132}, PosCase{255, 263},
                                           PosCase{49, 0}, PosCase{0, 0}, PosCase{300, 263}));

TEST(Trackbar, DragValueIsNotAlwaysTheValueThatPlacedTheKnob) {
  EXPECT_EQ(trackbar::DragValue(132, 50, 255), 152);
  EXPECT_EQ(trackbar::DragValue(0, 50, 255), 50);
  EXPECT_EQ(trackbar::DragValue(263, 50, 255), 255);
  EXPECT_EQ(trackbar::DragValue(-40, 50, 255), 50);
  EXPECT_EQ(trackbar::DragValue(5000, 50, 255), 255);
  EXPECT_EQ(trackbar::KnobPos(7, 7, 7), 0);  // no range: no division by zero
}

class TrackbarWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.parent = &window;
    bar.location = {240, 85};
    bar.min = 50;
    bar.max = 255;
    bar.value = 153;
    bar.Set();
  }
  QWidget window;
  Ctrackbar bar;
};

TEST_F(TrackbarWidget, FillReachesTheKnobsCentre) {
  EXPECT_EQ(bar.base->geometry(), QRect(240, 85, 345, 30));
  EXPECT_EQ(bar.back_container->geometry(), QRect(32, 8, 277, 14));
  EXPECT_EQ(bar.back_slider->x(), 132);
  EXPECT_EQ(bar.fore_slider->x(), 132);
  EXPECT_EQ(bar.fore_container->width(), 7 + 132);
  bar.value = 20;  // below the minimum
  bar.Update();
  EXPECT_EQ(bar.back_slider->x(), 0);
  EXPECT_EQ(bar.fore_container->width(), 7);
}

TEST_F(TrackbarWidget, DragReportsEveryMove) {
  QSignalSpy moved(&bar, &Ctrackbar::moved);
  MyLabel* knob = bar.back_slider;
  Press(knob, {4, 7});
  // The knob keeps the pointer; moves are in its own pixels. Track x 136 less
  // the grip 4 is pixel 132.
  Move(knob, QPointF(136 - knob->x(), 7));
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved.at(0).at(0).toInt(), 152);
  EXPECT_EQ(bar.value, 152);
  EXPECT_EQ(bar.back_slider->x(), trackbar::KnobPos(152, 50, 255));
  // The same place again still reports.
  Move(bar.back_slider, QPointF(136 - bar.back_slider->x(), 50));
  EXPECT_EQ(moved.count(), 2);
  // Far beyond either end.
  Move(bar.back_slider, {900, 7});
  EXPECT_EQ(moved.last().at(0).toInt(), 255);
  Move(bar.back_slider, {-900, 7});
  EXPECT_EQ(moved.last().at(0).toInt(), 50);
  Release(bar.back_slider, {0, 7});
  EXPECT_FALSE(bar.mouse_down);
  Move(bar.back_slider, {100, 7}, Qt::NoButton);
  EXPECT_EQ(moved.count(), 4);  // hovering after the release moves nothing
}

TEST_F(TrackbarWidget, TheValueShowsAboveTheKnobWhileDragged) {
  window.resize(700, 200);
  window.show();
  EXPECT_FALSE(bar.ValueShown());
  MyLabel* knob = bar.back_slider;
  Press(knob, {4, 7});
  ASSERT_TRUE(bar.ValueShown());
  const auto shown_text = [&] {
    for (auto* t : bar.value_tip->findChildren<MyLabel*>()) return t->text();
    return QString();
  };
  EXPECT_EQ(shown_text(), QStringLiteral("153"));
  Move(knob, QPointF(200 - knob->x(), 7));
  EXPECT_EQ(shown_text(), QString::number(bar.value));
  // Centred over the knob, above the track, on the slider's parent.
  const QPoint centre = bar.back_slider->mapTo(&window, QPoint(trackbar::kKnob / 2, 0));
  EXPECT_EQ(bar.value_tip->parentWidget(), &window);
  EXPECT_NEAR(bar.value_tip->geometry().center().x(), centre.x(), 1);
  EXPECT_LT(bar.value_tip->geometry().bottom(), centre.y());
  Release(bar.back_slider, {0, 7});
  EXPECT_FALSE(bar.ValueShown());
  bar.OnAdd();  // the icons change the value without a drag: nothing shows
  EXPECT_FALSE(bar.ValueShown());
}

TEST_F(TrackbarWidget, IconsStopAtTheBounds) {
  QSignalSpy added(&bar, &Ctrackbar::added);
  QSignalSpy minused(&bar, &Ctrackbar::minused);
  const auto click = [](MyLabel* icon) {
    Press(icon, {9, 9});
    Release(icon, {9, 9});
  };
  bar.value = 255;
  click(bar.add);
  EXPECT_EQ(bar.value, 255);
  EXPECT_EQ(added.count(), 0);
  click(bar.minus);
  EXPECT_EQ(bar.value, 254);
  ASSERT_EQ(minused.count(), 1);
  EXPECT_EQ(minused.at(0).at(0).toInt(), 254);

  bar.value = 50;
  click(bar.minus);
  EXPECT_EQ(bar.value, 50);
  EXPECT_EQ(minused.count(), 1);
  click(bar.add);
  EXPECT_EQ(bar.value, 51);
  EXPECT_EQ(added.count(), 1);

  // From a stored value below the minimum: add steps up, minus does nothing.
  bar.value = 30;
  click(bar.minus);
  EXPECT_EQ(bar.value, 30);
  click(bar.add);
  EXPECT_EQ(bar.value, 31);
  EXPECT_EQ(bar.back_slider->x(), 0);
}

}  // namespace
