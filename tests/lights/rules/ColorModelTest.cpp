#include "lights/rules/ColorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <cstdlib>

namespace {

// ---- HSVtoRGB ----

struct RgbCase {
  int h, s, v;
  int r, g, b;
};

std::ostream& operator<<(std::ostream& o, const RgbCase& c) {
  return o << "(" << c.h << "," << c.s << "," << c.v << ")";
}

class HsvToRgbCases : public ::testing::TestWithParam<RgbCase> {};

TEST_P(HsvToRgbCases, MatchesTheHubsPreview) {
  const RgbCase& c = GetParam();
  uint8_t r = 1, g = 1, b = 1;
  HSVtoRGB(r, g, b, c.h, c.s, c.v);
  EXPECT_EQ(r, c.r);
  EXPECT_EQ(g, c.g);
  EXPECT_EQ(b, c.b);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, HsvToRgbCases,
    ::testing::Values(RgbCase{0, 100, 100, 255, 0, 0}, RgbCase{30, 100, 100, 255, 127, 0},
                      RgbCase{90, 25, 80, 178, 204, 153}, RgbCase{200, 50, 50, 63, 106, 127},
                      RgbCase{45, 100, 50, 127, 95, 0}, RgbCase{359, 100, 100, 255, 0, 4},
                      RgbCase{360, 100, 100, 255, 0, 0},  // 360 is hue 0, not sector 6
                      RgbCase{10, 20, 8, 20, 16, 16},     // min + adj stays below 17 in float
                      RgbCase{0, 100, 1, 2, 0, 0},        // max = 2.55f, not 2.55
                      RgbCase{120, 100, 100, 0, 255, 0}, RgbCase{240, 100, 100, 0, 0, 255},
                      RgbCase{300, 100, 100, 255, 0, 255},
                      RgbCase{0, 100, 255, 138, 0, 0}));  // 650 keeps its low 8 bits

TEST(HsvToRgb, GreyAxis) {
  for (int h = 0; h <= 360; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(HSVtoRGB(h, 0, 100), (Rgb{255, 255, 255}));
    EXPECT_EQ(HSVtoRGB(h, 37, 0), (Rgb{0, 0, 0}));
  }
}

// The same steps done in double precision throughout.
Rgb DoubleShortcut(int h, int s, int v) {
  const double max = v * 2.55, min = (100 - s) * max / 100;
  const int sector = h / 60, rem = h - 60 * sector;
  const double adj = rem * (max - min) / 60;
  double c[3];
  switch (sector) {
    case 0: c[0] = max; c[1] = min + adj; c[2] = min; break;
    case 1: c[0] = max - adj; c[1] = max; c[2] = min; break;
    case 2: c[0] = min; c[1] = max; c[2] = min + adj; break;
    case 3: c[0] = min; c[1] = max - adj; c[2] = max; break;
    case 4: c[0] = min + adj; c[1] = min; c[2] = max; break;
    default: c[0] = max; c[1] = min; c[2] = max - adj; break;
  }
  return {static_cast<uint8_t>(static_cast<int>(c[0])), static_cast<uint8_t>(static_cast<int>(c[1])),
          static_cast<uint8_t>(static_cast<int>(c[2]))};
}

// The single-precision steps show in about 1 % of all colours, each time as one
// component one step off the double-precision result (a few in all three:
// 100 * 2.55 is 254.99999999999997 in double precision).
TEST(HsvToRgb, SinglePrecisionShowsInAboutOnePercent) {
  long differ = 0, total = 0;
  for (int h = 0; h < 360; ++h)
    for (int s = 0; s <= 100; ++s)
      for (int v = 0; v <= 100; ++v) {
        ++total;
        const Rgb got = HSVtoRGB(h, s, v), dbl = DoubleShortcut(h, s, v);
        if (got == dbl) continue;
        ++differ;
        const int dr = std::abs(got.r - dbl.r), dg = std::abs(got.g - dbl.g),
                  db = std::abs(got.b - dbl.b);
        ASSERT_LE(std::max({dr, dg, db}), 1) << h << "," << s << "," << v;
      }
  const double share = 100.0 * differ / total;
  EXPECT_GT(share, 0.8);
  EXPECT_LT(share, 1.3);
  // The listed cases are among those where the shortcut is wrong.
  EXPECT_NE(DoubleShortcut(10, 20, 8), (Rgb{20, 16, 16}));
  EXPECT_NE(DoubleShortcut(0, 0, 100), (Rgb{255, 255, 255}));
}

// Stored values are not range-checked; extreme inputs must still give a result.
TEST(HsvToRgb, ExtremeInputsAreSafe) {
  const int32_t extremes[] = {INT32_MIN, -361, -1, 101, 255, 100000, INT32_MAX};
  for (int32_t h : extremes)
    for (int32_t s : extremes)
      for (int32_t v : extremes) (void)HSVtoRGB(h, s, v);
  // Negative hues fall into the last sector's formula.
  EXPECT_EQ(HSVtoRGB(-1, 100, 100).r, 255);
}

// ---- Location2HSV / HSV2Location ----

struct LocationCase {
  double x, y;          // cursor corner in
  double cx, cy;        // corner after clamping
  double H, S;          // hue and saturation out
  int stored_h;         // hue as the hub stores it
};

std::ostream& operator<<(std::ostream& o, const LocationCase& c) {
  return o << "(" << c.x << "," << c.y << ")";
}

class Location2HsvCases : public ::testing::TestWithParam<LocationCase> {};

TEST_P(Location2HsvCases, GivesHueSaturationAndClamps) {
  const LocationCase& c = GetParam();
  double x = c.x, y = c.y, H = -1, S = -1;
  Location2HSV(x, y, H, S);
  EXPECT_NEAR(x, c.cx, 0.005);
  EXPECT_NEAR(y, c.cy, 0.005);
  EXPECT_NEAR(H, c.H, 1e-6);
  EXPECT_NEAR(S, c.S, 1e-6);
  EXPECT_EQ(ToStored(H, S, 100).H, c.stored_h);
}

INSTANTIATE_TEST_SUITE_P(
    Wheel, Location2HsvCases,
    ::testing::Values(LocationCase{76, 75, 76, 75, 360, 4.0 / 3, 360},
                      LocationCase{74, 75, 74, 75, 180, 4.0 / 3, 180},
                      // pi as 3.14159265 pushes the truncated hue one degree down here
                      LocationCase{75, 74, 75, 74, 89.9999999, 4.0 / 3, 89},
                      LocationCase{75, 76, 75, 76, 270.0000001, 4.0 / 3, 270},
                      LocationCase{76, 74, 76, 74, 45.0000001, 1.8856181, 45},
                      LocationCase{10, 10, 21.967, 21.967, 134.9999999, 100, 134},
                      LocationCase{200, 75, 150, 75, 360, 100, 360},
                      LocationCase{75, -223, 75, 0, 89.9999999, 100, 89},  // asin argument limited
                      LocationCase{75, 75, 75, 75, 0, 0, 0}));

TEST(Location2Hsv, NonFiniteCornerGoesToTheCentre) {
  double x = NAN, y = 3, H = -1, S = -1;
  Location2HSV(x, y, H, S);
  EXPECT_EQ(x, 75);
  EXPECT_EQ(y, 75);
  EXPECT_EQ(H, 0);
  EXPECT_EQ(S, 0);
}

struct CornerCase {
  int H, S;
  double x, y;
  int cx, cy;  // where the cursor goes
};

std::ostream& operator<<(std::ostream& o, const CornerCase& c) {
  return o << "(" << c.H << "," << c.S << ")";
}

class Hsv2LocationCases : public ::testing::TestWithParam<CornerCase> {};

TEST_P(Hsv2LocationCases, PlacesTheCursor) {
  const CornerCase& c = GetParam();
  double x = -1, y = -1;
  HSV2Location(c.H, c.S, x, y);
  EXPECT_NEAR(x, c.x, 1e-6);
  EXPECT_NEAR(y, c.y, 1e-7);
  EXPECT_EQ(CornerOf(c.H, c.S), (CursorCorner{c.cx, c.cy}));
}

INSTANTIATE_TEST_SUITE_P(
    Wheel, Hsv2LocationCases,
    ::testing::Values(CornerCase{0, 100, 150, 75, 150, 75}, CornerCase{90, 100, 75, 0, 75, 0},
                      CornerCase{180, 100, 0, 74.9999997, 0, 74},
                      CornerCase{270, 100, 75, 150, 75, 150},
                      CornerCase{45, 100, 128.0330086, 21.9669915, 128, 21},
                      CornerCase{200, 0, 75, 75, 75, 75}, CornerCase{300, 1, 75, 75, 75, 75},
                      CornerCase{0, 255, 266, 75, 266, 75},      // beyond the rim, not clamped
                      CornerCase{91, 100, 73.6910691149, 0.0114228703, 73, 0},   // left side from 91 ...
                      CornerCase{269, 100, 73.6910691149, 149.9885771297, 73, 149},  // ... to 269
                      CornerCase{-90, 100, 75, 150, 75, 150}));  // outside 0..360: right side

// A stored colour shown and then dragged reads back within a few percent of its
// saturation (the corner is truncated toward zero, so it may also move outward).
TEST(Hsv2Location, RoundTripStaysClose) {
  for (int H = 0; H <= 360; ++H)
    for (int S = 0; S <= 100; ++S) {
      const CursorCorner c = CornerOf(H, S);
      double x = c.x, y = c.y, h2 = -1, s2 = -1;
      Location2HSV(x, y, h2, s2);
      ASSERT_GE(s2, S - 3.0) << H << "," << S;
      ASSERT_LE(s2, S + 2.0) << H << "," << S;
      ASSERT_LE(s2, 100.0);
      ASSERT_TRUE(h2 >= 0 && h2 <= 360) << H << "," << S;
    }
}

// ---- Storing the page's colour ----

TEST(ToStored, TruncatesTowardZero) {
  const SLedData a = ToStored(359.99, 99.999, 100);
  EXPECT_EQ(a.H, 359);
  EXPECT_EQ(a.S, 99);
  EXPECT_EQ(a.V, 100);
  EXPECT_EQ(ToStored(360, 0, 0).H, 360);
  const SLedData bad = ToStored(NAN, -0.5, 1e300);  // corrected, not undefined
  EXPECT_EQ(bad.H, 0);
  EXPECT_EQ(bad.S, 0);
  EXPECT_EQ(ToRgb(89.9999999, 100.0, 100.0), HSVtoRGB(89, 100, 100));
  EXPECT_EQ(ToRgb(SLedData{30, 100, 100}), (Rgb{255, 127, 0}));
}

// ---- Cursor rules ----

TEST(CursorDrag, PressOnPaletteThenDrag) {
  CursorDrag d;
  EXPECT_FALSE(MoveCursor(d, 100, 100).has_value());  // no press, no drag

  // The cursor jumps so that its corner is 10 px up-left of the pointer, even
  // outside the wheel; only the next move clamps.
  EXPECT_EQ(PressOnPalette(d, 5, 3), (CursorCorner{-5, -7}));
  EXPECT_TRUE(d.mouse_down);
  EXPECT_EQ(d.grab_x, 10);
  EXPECT_EQ(d.grab_y, 10);

  auto m = MoveCursor(d, 10.5 + 85, 85);  // candidate corner (85.5, 75)
  ASSERT_TRUE(m);
  EXPECT_EQ(m->corner, (CursorCorner{85, 75}));
  EXPECT_NEAR(m->H, 360, 1e-9);
  EXPECT_NEAR(m->S, 14, 1e-9);

  m = MoveCursor(d, 300, 85);  // far right: clamped onto the rim
  ASSERT_TRUE(m);
  EXPECT_EQ(m->corner, (CursorCorner{150, 75}));
  EXPECT_NEAR(m->S, 100, 1e-9);

  ReleaseCursor(d);
  EXPECT_FALSE(d.mouse_down);
  EXPECT_FALSE(MoveCursor(d, 50, 50).has_value());
}

TEST(CursorDrag, PressOnCursorKeepsTheGrabOffset) {
  CursorDrag d;
  PressOnCursor(d, 4, 17);
  EXPECT_TRUE(d.mouse_down);
  // The corner follows the pointer minus where the cursor was grabbed.
  auto m = MoveCursor(d, 79, 17);  // corner (75, 0): top of the wheel
  ASSERT_TRUE(m);
  EXPECT_EQ(m->corner, (CursorCorner{75, 0}));
  EXPECT_EQ(static_cast<int>(m->H), 89);
  EXPECT_NEAR(m->S, 100, 1e-9);
  m = MoveCursor(d, 79, 92);  // corner at the centre
  ASSERT_TRUE(m);
  EXPECT_EQ(m->corner, (CursorCorner{75, 75}));
  EXPECT_EQ(m->H, 0);
  EXPECT_EQ(m->S, 0);
}

TEST(CursorDrag, OffToOn) {
  double V = 0;
  EXPECT_TRUE(SwitchOnIfOff(V));
  EXPECT_EQ(V, 100);
  EXPECT_FALSE(SwitchOnIfOff(V));
  EXPECT_EQ(V, 100);
}

}  // namespace
