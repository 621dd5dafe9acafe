// The bench test from scripted status reports: ticks, toggle positions, knob
// positions and voltage ranges, stuck inputs, the result line.
#include "editor/rules/BenchTest.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace {

using bench::State;

// Buttons on OUT 1..6, toggles on OUT 7/8 and OUT 9/10, paddles on OUT 11
// and 12; the left knob analog on AN1, the right one an 8-position switch on
// OUT21-28 (live entries 14, 15).
SKelvane_Flash Image() {
  SKelvane_Flash f;
  for (int r = 0; r < 6; ++r) f.keys[r].function[0] = static_cast<uint8_t>(r);
  for (int t = 0; t < 2; ++t) {
    f.keys[6 + t].function[0] = static_cast<uint8_t>(6 + 2 * t);
    f.keys[6 + t].function[1] = static_cast<uint8_t>(7 + 2 * t);
  }
  f.paddles[0] = 10;
  f.paddles[1] = 11;
  f.knobs[0] = SKnobData{0, 0};
  f.knobs[1] = SKnobData{1, 1};
  f.car = 7;
  return f;
}

// A status with the given output channels (0-based) active.
struct Status {
  std::array<int32_t, 83> live{};
  Status(std::initializer_list<int> active, int left_level = 0, int right_position = 0) {
    for (int c : active) live[c] = 1;
    live[13] = left_level;
    live[14] = right_position;
  }
};

TEST(BenchTest, EveryInputWorkedOnceCompletesTheTest) {
  bench::BenchTest test(Image());
  EXPECT_EQ(test.SeenCount(), 0);
  long long ms = 0;
  auto apply = [&](const Status& s) { return test.Apply(s.live, ms += 10); };
  apply(Status({}));  // the knobs' first readings
  for (int c = 0; c < 6; ++c) {
    EXPECT_TRUE(apply(Status({c})));
    EXPECT_FALSE(apply(Status({})));
  }
  EXPECT_EQ(test.SeenCount(), 6);
  apply(Status({6}));  // toggle 1 up only
  EXPECT_EQ(test.Rows()[6].state, State::kNotSeen);
  EXPECT_EQ(test.Rows()[6].detail, "up seen, down not yet");
  apply(Status({7}));
  apply(Status({8}));
  apply(Status({9}));
  apply(Status({10}));
  apply(Status({11}));
  apply(Status({}));
  EXPECT_EQ(test.SeenCount(), 10);
  for (int p : {0, 1, 2, 4}) apply(Status({}, 0, p));
  for (int level : {0, 64, 127}) apply(Status({}, level, 4));
  const auto rows = test.Rows();
  EXPECT_EQ(rows[0].mapping, "OUT 1");
  EXPECT_EQ(rows[7].mapping, "OUT 9 / OUT 10");
  EXPECT_EQ(rows[10].mapping, "AN1 (analog)");
  EXPECT_EQ(rows[11].mapping, "OUT21-28 (8 positions)");
  EXPECT_EQ(rows[10].detail, "0.00\u20134.96 V");
  EXPECT_EQ(rows[11].detail, "positions 1\u20133, 5");
  EXPECT_TRUE(test.Complete());
  EXPECT_EQ(test.ResultLine("2026-12-21 14:02"),
            "2026-12-21 14:02 \u00b7 Car 7 \u00b7 12 of 12 inputs seen \u00b7 left knob 0.00\u20134.96 V \u00b7 "
            "right knob positions 1\u20133, 5");

  test.Reset();
  EXPECT_EQ(test.SeenCount(), 0);
  EXPECT_EQ(test.reports(), 0);
  EXPECT_EQ(test.Rows()[11].detail, "");
}

TEST(BenchTest, AnInputActiveForTheWholeTestIsStuck) {
  bench::BenchTest test(Image());
  // Push button 1 active from the first report on; button 2 pressed after a
  // report without it and then held: that one works.
  test.Apply(Status({0}).live, 0);
  EXPECT_EQ(test.Rows()[0].state, State::kHeld);
  test.Apply(Status({0, 1}).live, 1000);
  EXPECT_EQ(test.Rows()[0].state, State::kHeld);
  test.Apply(Status({0, 1}).live, bench::kStuckAfterMs);
  EXPECT_EQ(test.Rows()[0].state, State::kStuck);
  EXPECT_EQ(test.Rows()[1].state, State::kSeen);
  EXPECT_FALSE(test.Complete());
  const std::string line = test.ResultLine("t");
  EXPECT_NE(line.find("1 of 12 inputs seen"), std::string::npos) << line;
  EXPECT_NE(line.find("stuck: Push Button 1 \u00b7 not seen: Push Button 3"), std::string::npos) << line;
  // Let go at last: it was not stuck after all.
  test.Apply(Status({}).live, 3000);
  EXPECT_EQ(test.Rows()[0].state, State::kSeen);
}

TEST(BenchTest, KnobsNeedToMove) {
  bench::BenchTest test(Image());
  // A knob resting in one place, with a little noise on the analog level.
  for (int i = 0; i < 20; ++i) test.Apply(Status({}, 100 + i % 3, 3).live, 10 * i);
  EXPECT_EQ(test.Rows()[10].state, State::kNotSeen);
  EXPECT_EQ(test.Rows()[11].state, State::kNotSeen);
  EXPECT_EQ(test.Rows()[11].detail, "positions 4");
  test.Apply(Status({}, 100 + bench::kAnalogMoveUnits, 9).live, 300);  // a reading beyond 7 counts as 8
  EXPECT_EQ(test.Rows()[10].state, State::kSeen);
  EXPECT_EQ(test.Rows()[11].detail, "positions 4, 8");
}

TEST(BenchTest, AChannelOutsideTheListIsNeverSeen) {
  SKelvane_Flash f = Image();
  f.keys[2].function[0] = 200;
  bench::BenchTest test(f);
  test.Apply(Status({0, 1, 2, 3, 4, 5}).live, 0);
  EXPECT_EQ(test.Rows()[2].mapping, "no channel");
  EXPECT_EQ(test.Rows()[2].state, State::kNotSeen);
}

TEST(BenchTest, PositionLists) {
  EXPECT_EQ(bench::PositionList(0), "");
  EXPECT_EQ(bench::PositionList(0xFF), "1\u20138");
  EXPECT_EQ(bench::PositionList(0b10100101), "1, 3, 6, 8");
  EXPECT_EQ(bench::PositionList(0b11011011), "1\u20132, 4\u20135, 7\u20138");
}

}  // namespace
