// What the nine lights show at a speed: the row picked from the steps, the
// shift row's flashing, dark cells staying dark.
#include "lights/rules/ShiftLights.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace {

// Steps 9000 (top row) down to 4500 (bottom row), 500 apart.
std::array<uint16_t, rpm::kSteps> Steps() {
  std::array<uint16_t, rpm::kSteps> s{};
  for (int y = 0; y < rpm::kSteps; ++y) s[y] = static_cast<uint16_t>(9000 - 500 * y);
  return s;
}

// Row y: hue 30y; light x is dark when x > 9 - y, so lower rows light fewer.
std::array<SLedData, rpm::kCells> Map() {
  std::array<SLedData, rpm::kCells> m{};
  for (int y = 0; y < rpm::kRows; ++y)
    for (int x = 0; x < rpm::kColumns; ++x)
      m[9 * y + x] = SLedData{static_cast<uint16_t>(30 * y), 100, static_cast<uint8_t>(x > 9 - y ? 0 : 100)};
  return m;
}

struct LightCase {
  const char* name;
  int speed;
  uint8_t level;
  bool flash_lit;
  int row;        // -1 none
  bool flashing;
  bool dark;      // every light dark (no row, or the flash's dark half)
};

std::ostream& operator<<(std::ostream& os, const LightCase& c) { return os << c.name; }

class LightsTable : public ::testing::TestWithParam<LightCase> {};

TEST_P(LightsTable, ShowsTheRowTheSpeedReached) {
  const LightCase& c = GetParam();
  const auto map = Map();
  const rpm::ShiftLights got = rpm::LightsAt(map, Steps(), c.level, c.speed, c.flash_lit);
  EXPECT_EQ(got.row, c.row);
  EXPECT_EQ(got.flashing, c.flashing);
  for (int x = 0; x < rpm::kColumns; ++x) {
    const SLedData want = c.dark ? SLedData{} : map[9 * c.row + x];
    EXPECT_EQ(int{got.lights[x].H}, int{want.H}) << "light " << x;
    EXPECT_EQ(int{got.lights[x].V}, int{want.V}) << "light " << x;
  }
}

// Level 9 marks row 1 (8500 rpm).
INSTANTIATE_TEST_SUITE_P(
    Speeds, LightsTable,
    ::testing::Values(LightCase{"standing_still", 0, 9, true, -1, false, true},
                      LightCase{"just_below_the_bottom_step", 4499, 9, true, -1, false, true},
                      LightCase{"at_the_bottom_step", 4500, 9, true, 9, false, false},
                      LightCase{"between_two_steps_keeps_the_lower", 4999, 9, true, 9, false, false},
                      LightCase{"at_a_step", 5000, 9, true, 8, false, false},
                      LightCase{"just_below_the_shift_row", 8499, 9, true, 2, false, false},
                      LightCase{"at_the_shift_row_lit_half", 8500, 9, true, 1, true, false},
                      LightCase{"at_the_shift_row_dark_half", 8500, 9, false, 1, true, true},
                      LightCase{"above_the_shift_row_flashes_too", 9000, 9, true, 0, true, false},
                      LightCase{"beyond_the_top_step_stays_on_top", 30000, 9, false, 0, true, true},
                      LightCase{"indicator_off_never_flashes", 9000, 0, false, 0, false, false},
                      LightCase{"level_above_ten_counts_as_ten", 9000, 200, false, 0, true, true},
                      LightCase{"level_one_flashes_from_the_bottom", 4500, 1, false, 9, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShiftLights, DarkCellsOfTheRowStayDark) {
  // Row 9 lights only its first light; the other eight are dark cells.
  const rpm::ShiftLights got = rpm::LightsAt(Map(), Steps(), 0, 4600, true);
  ASSERT_EQ(got.row, 9);
  EXPECT_EQ(int{got.lights[0].V}, int{100});
  for (int x = 1; x < rpm::kColumns; ++x) EXPECT_EQ(int{got.lights[x].V}, int{0}) << x;
}

TEST(ShiftLights, StepsOutOfOrderGiveTheFirstRowReachedFromTheTop) {
  auto steps = Steps();
  steps[3] = 9500;  // above the top row, as a hub may hold them
  EXPECT_EQ(rpm::RowAt(steps, 9600), 0);
  EXPECT_EQ(rpm::RowAt(steps, 8000), 2);
  std::array<uint16_t, rpm::kSteps> zeros{};  // a hub never set up
  EXPECT_EQ(rpm::RowAt(zeros, 0), 0);
}

TEST(ShiftLights, FlashAndSweep) {
  EXPECT_TRUE(rpm::FlashLit(0));
  EXPECT_TRUE(rpm::FlashLit(rpm::kShiftFlashHalfMs - 1));
  EXPECT_FALSE(rpm::FlashLit(rpm::kShiftFlashHalfMs));
  EXPECT_TRUE(rpm::FlashLit(2 * rpm::kShiftFlashHalfMs));

  const auto steps = Steps();
  EXPECT_EQ(rpm::SweepTop(steps), 9900);  // 10% above 9000
  EXPECT_EQ(rpm::SweepSpeed(steps, 0, 4000), 0);
  EXPECT_EQ(rpm::SweepSpeed(steps, 1000, 4000), 4950);
  EXPECT_EQ(rpm::SweepSpeed(steps, 2000, 4000), 9900);
  EXPECT_EQ(rpm::SweepSpeed(steps, 3000, 4000), 4950);
  EXPECT_EQ(rpm::SweepSpeed(steps, 4000, 4000), 0);
  EXPECT_EQ(rpm::SweepSpeed(steps, 1000, 0), 0);  // no period, no sweep
}

TEST(ShiftLights, FromTheImage) {
  SKelvane_Flash image;
  const auto map = Map();
  const auto steps = Steps();
  for (int i = 0; i < rpm::kCells; ++i) image.rpm_map[i] = map[i];
  for (int y = 0; y < rpm::kSteps; ++y) image.set_u16(img::kRpmSteps + 2 * y, steps[y]);
  image.shift_level = 9;
  const rpm::ShiftLights got = rpm::LightsAt(image, 8600, true);
  EXPECT_EQ(got.row, 1);
  EXPECT_TRUE(got.flashing);
  EXPECT_EQ(int{got.lights[0].H}, int{30});
}

}  // namespace
