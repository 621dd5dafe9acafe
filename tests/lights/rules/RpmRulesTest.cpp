// The RPM page's rules without a window: hit test, step correction, knob snap.
#include "lights/rules/RpmRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>

namespace {

using rpm::Cell;

// ---- Hit test ----

struct HitCase {
  const char* name;
  int X, Y;
  // When true, a point past a frame's right or bottom edge counts for the next cell: x = 165 is
  // past frame 3 (135..164), so it gives column 4. The result is still held to columns 0..8 and
  // rows 0..9, as the strip and int-limit cases show.
  bool from_gap;
  Cell want;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const HitCase& c) { return os << c.name; }

class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, FindsTheCell) {
  const HitCase& c = GetParam();
  const Cell got = rpm::HitCell(c.X, c.Y, c.from_gap);
  EXPECT_EQ(got.x, c.want.x);
  EXPECT_EQ(got.y, c.want.y);
}

// Frame (x, y) spans 45x..45x+29 across and 40y..40y+29 down.
INSTANTIATE_TEST_SUITE_P(
    Grid, HitTest,
    ::testing::Values(
        HitCase{"frame_3_2_top_left", 135, 80, false, {3, 2}},
        HitCase{"frame_3_2_bottom_right", 164, 109, false, {3, 2}},
        HitCase{"gap_just_right_of_3_2", 165, 90, true, {4, 2}},
        HitCase{"gap_far_right_of_3_2", 179, 90, true, {4, 2}},
        HitCase{"gap_just_below_3_2", 150, 110, true, {3, 3}},
        HitCase{"gap_far_below_3_2", 150, 119, true, {3, 3}},
        HitCase{"gap_corner_right_below_3_2", 170, 115, true, {4, 3}},
        HitCase{"strip_below_last_row", 150, 435, true, {3, 9}},
        HitCase{"strip_right_of_last_column", 389, 20, true, {8, 0}},
        HitCase{"drag_beyond_lower_left", -60, 520, false, {0, 9}},
        HitCase{"drag_just_left_of_grid", -20, 330, false, {0, 8}},
        HitCase{"drag_beyond_top_right", 900, -300, false, {8, 0}},
        HitCase{"gap_at_the_int_limit", INT_MAX, INT_MAX, true, {8, 9}},
        HitCase{"frame_at_the_int_limit", INT_MIN, INT_MAX, false, {0, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Span, TakesCornersInAnyOrder) {
  const rpm::Rect r = rpm::Span(7, 8, 0, 9);
  // Each axis is sorted on its own: x 7 and 0 become left 0 and right 7, while y 8 and 9 are
  // already in order.
  EXPECT_EQ(r, (rpm::Rect{0, 8, 7, 9}));
  EXPECT_TRUE(r.Contains(0, 9));
  EXPECT_TRUE(r.Contains(7, 8));
  // Right and bottom are inclusive, so column 7 is inside and column 8 is the first one out.
  EXPECT_FALSE(r.Contains(8, 8));
  EXPECT_FALSE(r.Contains(3, 7));
  // The clearing rectangle lies off the grid.
  const rpm::Rect none = rpm::OnGrid(rpm::Span(10, 10, 10, 10));
  // An empty rectangle is expressed as left greater than right, so a loop from left to right runs
  // zero times.
  EXPECT_GT(none.left, none.right);
}

// ---- RPM step boxes ----

TEST(StepNumber, ReadsWhatTheBoxShows) {
  EXPECT_EQ(rpm::StepNumber("850"), 850);
  EXPECT_EQ(rpm::StepNumber("0"), 0);
  EXPECT_EQ(rpm::StepNumber("65535"), 65535);  // a hub value above what can be typed
  // An empty box is no number at all, which differs from "0"; CorrectStep relies on this to tell a
  // missing neighbour from a real bound.
  EXPECT_EQ(rpm::StepNumber(""), std::nullopt);
  EXPECT_EQ(rpm::StepNumber("65536"), std::nullopt);
  EXPECT_EQ(rpm::StepNumber("123456"), std::nullopt);
  // The whole text has to be digits; a leading number such as 12 is not picked out of it.
  EXPECT_EQ(rpm::StepNumber("12a"), std::nullopt);
  EXPECT_EQ(rpm::StepNumber("-5"), std::nullopt);
}

struct StepCase {
  const char* name;
  // Row of the box, 0 at the top with the highest step and 9 at the bottom with the lowest.
  int y;
  // nullopt stands for an empty box.
  std::optional<int> value, above, below;
  int want;
};

std::ostream& operator<<(std::ostream& os, const StepCase& c) { return os << c.name; }

class CorrectStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(CorrectStepTest, StaysBetweenItsNeighbours) {
  const StepCase& c = GetParam();
  // The upper bound is applied first and the lower bound second, so the lower one wins when both
  // cannot hold. An empty value is raised like a 0: with 700 below it becomes 701.
  EXPECT_EQ(rpm::CorrectStep(c.y, c.value, c.above, c.below), c.want);
}

// The end rows have fixed bounds in place of the missing neighbour. Row 0 ignores above and stays
// under 60000, so 60000 becomes 59999; row 9 ignores below and stays over 0, so 0 becomes 1 even
// with 5 passed as below.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CorrectStepTest,
    ::testing::Values(
        StepCase{"in_order_kept", 3, 750, 800, 700, 750},
        StepCase{"above_upper_gives_799", 3, 900, 800, 700, 799},
        StepCase{"equal_to_upper", 3, 800, 800, 700, 799},
        // Neighbours out of order: the upper rule gives 799, the lower wins.
        StepCase{"out_of_order_neighbours_give_851", 3, 900, 800, 850, 851},
        StepCase{"empty_top_box_gives_701", 0, std::nullopt, std::nullopt, 700, 701},
        StepCase{"empty_bottom_box_gives_1", 9, std::nullopt, 500, std::nullopt, 1},
        StepCase{"top_box_below_ceiling", 0, 60000, std::nullopt, 700, 59999},
        StepCase{"empty_neighbours_are_no_bound", 4, 30000, std::nullopt, std::nullopt, 30000},
        StepCase{"zero_in_middle_goes_above_lower", 5, 0, 900, 400, 401},
        StepCase{"bottom_ignores_nothing_below", 9, 0, 100, 5, 1},
        StepCase{"top_ignores_box_above", 0, 59000, 100, 10, 59000}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Shift indicator ----

struct DropCase {
  const char* name;
  // Knob's top edge in pixels, growing downwards, so a larger value means a lower level.
  int top;
  int want;
};

std::ostream& operator<<(std::ostream& os, const DropCase& c) { return os << c.name; }

class SnapTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(SnapTest, SnapsToTheNearerRow) {
  EXPECT_EQ(rpm::SnapLevel(GetParam().top), GetParam().want);
}

// Rows are 40 apart, level 2 at 320 and level 1 at 360. 336 is 16 from level 2 and 24 from level
// 1, so it gives 2; 340 is a tie and goes to the lower level. Positions outside the travel are
// held to 10 or 1, so snapping never yields 0, the off state.
INSTANTIATE_TEST_SUITE_P(
    Knob, SnapTest,
    ::testing::Values(DropCase{"halfway_340_goes_lower", 340, 1},
                      DropCase{"just_above_halfway_336", 336, 2},
                      DropCase{"top_0", 0, 10},
                      DropCase{"bottom_360", 360, 1},
                      DropCase{"row_of_level_5", 200, 5},
                      DropCase{"just_below_row_5", 210, 5},
                      DropCase{"halfway_220_goes_lower", 220, 4},
                      DropCase{"above_travel", -40, 10},
                      DropCase{"below_travel", 500, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KnobPlaces, EveryLevelSnapsBackToItself) {
  for (int level = 1; level <= rpm::kMaxLevel; ++level) {
    // The position is checked against the written-out formula because the round trip below would
    // still pass if both functions shifted together.
    EXPECT_EQ(rpm::KnobTop(level), (10 - level) * 40);
    EXPECT_EQ(rpm::SnapLevel(rpm::KnobTop(level)), level);
  }
}

TEST(ReleaseLevel, ShortClickTurnsALitKnobOff) {
  // The arguments are the length of the press, the level before it and the knob's top at release.
  EXPECT_EQ(rpm::ReleaseLevel(50, 4, rpm::KnobTop(4)), 0);
  // 199 is the last length that counts as a short click; 200 already snaps.
  EXPECT_EQ(rpm::ReleaseLevel(199, 10, 0), 0);
  // Long enough: it snaps, wherever it was dragged.
  EXPECT_EQ(rpm::ReleaseLevel(200, 4, rpm::KnobTop(7)), 7);
  // A short click on an off knob switches it on where it stands.
  EXPECT_EQ(rpm::ReleaseLevel(20, 0, rpm::KnobTop(3)), 3);
}

TEST(ShownLevel, ALevelAboveTenIsTen) {
  EXPECT_EQ(rpm::ShownLevel(0), 0);
  EXPECT_EQ(rpm::ShownLevel(10), 10);
  EXPECT_EQ(rpm::ShownLevel(11), 10);
  // 255 is the largest value a level byte can hold.
  EXPECT_EQ(rpm::ShownLevel(255), 10);
}

}  // namespace
