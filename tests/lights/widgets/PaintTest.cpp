#include "lights/widgets/Paint.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/support/Images.h"

namespace {

constexpr double kPiFull = 3.14159265358979323846;

int Alpha(const QImage& img, int x, int y) { return img.pixelColor(x, y).alpha(); }

// Alpha-weighted centre of the picture, in pixel-edge coordinates (pixel i spans
// i..i+1), and the covered area in pixels.
struct Coverage {
  double cx = 0, cy = 0, area = 0;
};

Coverage Measure(const QImage& img) {
  Coverage c;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const double a = Alpha(img, x, y) / 255.0;
      c.area += a;
      c.cx += a * (x + 0.5);
      c.cy += a * (y + 0.5);
    }
  if (c.area > 0) {
    c.cx /= c.area;
    c.cy /= c.area;
  }
  return c;
}

// The colour at (x, y), allowing a few steps of anti-aliasing at an edge.
void ExpectColor(const QImage& img, int x, int y, QColor want) {
  const QColor got = img.pixelColor(x, y);
  const bool near = std::abs(got.red() - want.red()) <= 8 &&
                    std::abs(got.green() - want.green()) <= 8 &&
                    std::abs(got.blue() - want.blue()) <= 8 &&
                    std::abs(got.alpha() - want.alpha()) <= 8;
  EXPECT_TRUE(near) << "at (" << x << "," << y << ") got " << got.red() << "," << got.green()
                    << "," << got.blue() << " a" << got.alpha();
}

void ExpectColumnEmpty(const QImage& img, int x) {
  for (int y = 0; y < img.height(); ++y) ASSERT_EQ(Alpha(img, x, y), 0) << x << "," << y;
}

void ExpectRowEmpty(const QImage& img, int y) {
  for (int x = 0; x < img.width(); ++x) ASSERT_EQ(Alpha(img, x, y), 0) << x << "," << y;
}

// ---- PaintCircle ----

struct CircleCase {
  int dia, pen;
  QColor ring, fill;
  double cx, cy;  // centre of the shape
  double outer;   // outer radius of what is painted
  double inner;   // radius of the see-through hole (0: none)
};

std::ostream& operator<<(std::ostream& o, const CircleCase& c) {
  return o << "dia " << c.dia << " pen " << c.pen;
}

class PaintCircleCases : public ::testing::TestWithParam<CircleCase> {};

// The ideal shape, an annulus (a disc when inner is 0) clipped to the picture,
// sampled 16 x 16 times per pixel.
Coverage Ideal(int size, double cx, double cy, double inner, double outer) {
  Coverage c;
  constexpr int n = 16;
  for (int y = 0; y < size * n; ++y)
    for (int x = 0; x < size * n; ++x) {
      const double px = (x + 0.5) / n, py = (y + 0.5) / n;
      const double d = std::hypot(px - cx, py - cy);
      if (d < inner || d > outer) continue;
      c.area += 1.0 / (n * n);
      c.cx += px / (n * n);
      c.cy += py / (n * n);
    }
  c.cx /= c.area;
  c.cy /= c.area;
  return c;
}

TEST_P(PaintCircleCases, DrawsFromHalfThePenNotCentred) {
  const CircleCase& c = GetParam();
  const QImage img = PaintCircle(c.dia, c.pen, c.ring, c.fill);
  ASSERT_EQ(img.size(), QSize(c.dia, c.dia));
  ASSERT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
  const Coverage got = Measure(img), want = Ideal(c.dia, c.cx, c.cy, c.inner, c.outer);
  EXPECT_NEAR(got.cx, want.cx, 0.1);
  EXPECT_NEAR(got.cy, want.cy, 0.1);
  EXPECT_NEAR(got.area, want.area, want.area * 0.02);
}

const QColor kWhite = Qt::white, kGrey(73, 73, 73), kRed = Qt::red, kNone = Qt::transparent;

INSTANTIATE_TEST_SUITE_P(
    Uses, PaintCircleCases,
    ::testing::Values(
        // plain disc: the inscribed circle of the whole picture
        CircleCase{18, 0, kRed, kRed, 9, 9, 9, 0},
        // the wheel cursor: fill and ring follow the circle in (1, 1, 19, 19)
        CircleCase{23, 2, kWhite, kRed, 10.5, 10.5, 10.5, 0},
        // the chosen mark: 6-px disc, 3-px ring around (4, 4), off the centre (6, 6);
        // the ring's outer half-pixel at the top and left lies outside the picture
        CircleCase{12, 3, kGrey, kWhite, 4, 4, 4.5, 0},
        // the selected slot's frame: a thin ring
        CircleCase{36, 1, kWhite, kNone, 17, 17, 17.5, 16.5},
        // a toggle switch's marker: 4-px ring of colour around a hole
        CircleCase{20, 4, kRed, kNone, 8, 8, 8, 4}));

TEST(PaintCircle, FillAndRingColours) {
  const QImage cursor = PaintCircle(23, 2, kWhite, kRed);
  ExpectColor(cursor, 10, 10, kRed);     // middle
  ExpectColor(cursor, 10, 1, kWhite);    // the ring at the top
  ExpectColor(cursor, 0, 10, kWhite);    // the ring at the left edge ...
  EXPECT_EQ(Alpha(cursor, 21, 10), 0);    // ... but not at the right: drawn from (1, 1)
  ExpectColumnEmpty(cursor, 22);
  ExpectRowEmpty(cursor, 22);

  const QImage mark = PaintCircle(12, 3, kGrey, kWhite);
  ExpectColor(mark, 3, 3, kWhite);
  ExpectColor(mark, 4, 4, kWhite);
  ExpectColor(mark, 4, 0, kGrey);
  ExpectColor(mark, 0, 4, kGrey);
  for (int x = 9; x < 12; ++x) ExpectColumnEmpty(mark, x);

  const QImage ring = PaintCircle(36, 1, kWhite, kNone);
  EXPECT_EQ(Alpha(ring, 17, 17), 0);  // the transparent fill paints nothing
}

// The cursor and markers are tinted from coverage painted once per size and
// ratio; the result is what painting the circles in their colours gives, at
// 2x as at 1x.
TEST(PaintCircle, TintedAsPaintingInTheColoursWould) {
  struct Case {
    int dia, pen;
    QColor ring, fill;
  };
  const Case cases[] = {{23, 2, Qt::white, QColor(200, 30, 90)}, {36, 2, Qt::white, QColor(10, 250, 40)},
                        {24, 4, QColor(255, 168, 0), Qt::transparent}, {12, 3, QColor(73, 73, 73), Qt::white},
                        {26, 1, Qt::white, QColor(0, 0, 255, 128)}, {18, 0, QColor(9, 9, 9), QColor(9, 9, 9)}};
  for (const Case& c : cases) for (const int ratio : {1, 2}) {
    QImage painted(c.dia * ratio, c.dia * ratio, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
      QPainter p(&painted);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(ratio, ratio);
      p.setPen(Qt::NoPen);
      const int s = c.pen < c.dia ? c.dia - 2 * c.pen : c.dia, o = c.pen / 2;
      p.setBrush(c.fill);
      p.drawEllipse(QRectF(o, o, s, s));
      if (c.pen > 0) {
        const double half = c.pen / 2.0, inner = c.dia - 2 * c.pen;
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addEllipse(QRectF(o - half, o - half, inner + c.pen, inner + c.pen));
        if (inner > c.pen) ring.addEllipse(QRectF(o + half, o + half, inner - c.pen, inner - c.pen));
        p.setBrush(c.ring);
        p.drawPath(ring);
      }
    }
    const QImage tinted = PaintCircle(c.dia, c.pen, c.ring, c.fill).At(ratio);
    ASSERT_EQ(tinted.size(), painted.size());
    EXPECT_LE(MaxDifference(painted, tinted), 2) << "dia " << c.dia << " pen " << c.pen << " at " << ratio;
  }
}

TEST(PaintCircle, DegenerateSizes) {
  EXPECT_TRUE(PaintCircle(0, 0, kWhite, kRed).isNull());
  EXPECT_TRUE(PaintCircle(-5, 2, kWhite, kRed).isNull());
  // A pen wider than half the picture leaves nothing to fill or stroke.
  const QImage wide = PaintCircle(10, 6, kWhite, kRed);
  ASSERT_EQ(wide.size(), QSize(10, 10));
  EXPECT_EQ(Measure(wide).area, 0);
}

// ---- PaintDonut ----

TEST(PaintDonut, InnerRingInsideOuterRing) {
  // marker width 20: inner ring (2, 2, 12, 12) width 4 around (8, 8); outer ring
  // (0, 0, 15, 15) width 2 around (7.5, 7.5); the fill is transparent.
  const QImage img = PaintDonut(20, 4, 2, kRed, kWhite, kNone);
  ASSERT_EQ(img.size(), QSize(20, 20));
  ASSERT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(Alpha(img, 7, 7), 0);   // hole
  EXPECT_EQ(Alpha(img, 8, 8), 0);
  ExpectColor(img, 8, 2, kRed);    // inner ring
  ExpectColor(img, 2, 8, kRed);
  ExpectColor(img, 7, 0, kWhite);  // outer ring, over the inner one
  ExpectColor(img, 0, 7, kWhite);
  ExpectColor(img, 15, 7, kWhite);
  for (int x = 16; x < 20; ++x) ExpectColumnEmpty(img, x);
  for (int y = 16; y < 20; ++y) ExpectRowEmpty(img, y);
}

TEST(PaintDonut, NoRingsWithoutInnerPen) {
  const QColor blue = Qt::blue;
  const QImage img = PaintDonut(20, 0, 2, kRed, kWhite, blue);
  const Coverage m = Measure(img);
  EXPECT_NEAR(m.cx, 10, 0.05);
  EXPECT_NEAR(m.area, kPiFull * 100, 3);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.alpha() == 0) continue;
      ASSERT_LT(c.red() + c.green(), 16) << x << "," << y;
    }
  ExpectColor(img, 10, 10, blue);
}

// ---- PaintLabelA ----

TEST(PaintLabelA, FillOnlyWithoutPen) {
  const QColor blue = Qt::blue;
  const QImage img = PaintLabelA(5, 0, 40, 30, kRed, blue, blue);
  ASSERT_EQ(img.size(), QSize(40, 30));
  ASSERT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
  // Rounded corners of radius 5, straight sides from 0 to Width - 2 / Height - 2.
  EXPECT_EQ(Alpha(img, 0, 0), 0);
  EXPECT_EQ(Alpha(img, 37, 27), 0);
  ExpectColor(img, 20, 0, blue);
  ExpectColor(img, 0, 15, blue);
  ExpectColor(img, 37, 15, blue);
  ExpectColor(img, 20, 27, blue);
  for (int x = 38; x < 40; ++x) ExpectColumnEmpty(img, x);
  for (int y = 28; y < 30; ++y) ExpectRowEmpty(img, y);
  // No border: nothing of color1 anywhere.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.alpha() > 0) {
        ASSERT_LT(c.red(), 8) << x << "," << y;
      }
    }
}

TEST(PaintLabelA, VerticalGradient) {
  const QImage img = PaintLabelA(2, 0, 20, 52, kRed, Qt::black, Qt::white);
  // Height 52: the gradient runs over y 0..50.
  for (int y : {0, 10, 25, 40, 49}) {
    const double want = 255.0 * (y + 0.5) / 50;
    EXPECT_NEAR(img.pixelColor(10, y).red(), want, 3) << y;
    EXPECT_EQ(img.pixelColor(10, y).red(), img.pixelColor(10, y).blue());
  }
}

TEST(PaintLabelA, BorderOverFill) {
  // An RPM map cell frame, selected: 30 x 30, radius 2, pen 1.
  const QColor border(150, 150, 150), fill(19, 19, 19);
  const QImage img = PaintLabelA(2, 1, 30, 30, border, fill, fill);
  ExpectColor(img, 15, 15, fill);
  // The pen is centred on y = 0 and x = 28: half of those pixels is border.
  for (QPoint p : {QPoint(15, 0), QPoint(0, 15), QPoint(28, 15), QPoint(15, 28)}) {
    const QColor c = img.pixelColor(p);
    EXPECT_NEAR(c.alpha(), 128, 16) << p.x() << "," << p.y();
    EXPECT_NEAR(c.red(), 150, 6) << p.x() << "," << p.y();
  }
  EXPECT_LT(Alpha(img, 1, 1), 128);  // between the corner's border and its fill
  ExpectColumnEmpty(img, 29);
  ExpectRowEmpty(img, 29);
}

TEST(PaintLabelA, PageBackground) {
  const QImage img = PaintLabelA(5, 1, 1160, 615, QColor(255, 255, 255, 30), QColor(28, 28, 28),
                                 QColor(28, 28, 28));
  ASSERT_EQ(img.size(), QSize(1160, 615));
  ExpectColor(img, 580, 300, QColor(28, 28, 28));
  EXPECT_EQ(Alpha(img, 0, 0), 0);
  EXPECT_LE(Alpha(img, 580, 0), 30);  // the faint border alone
  ExpectColumnEmpty(img, 1159);
  ExpectRowEmpty(img, 614);
}

TEST(PaintLabelA, DegenerateSizes) {
  EXPECT_TRUE(PaintLabelA(5, 1, 0, 10, kRed, kRed, kRed).isNull());
  // Smaller than its corners: drawn somehow, but without a crash or stray lines.
  const QImage tiny = PaintLabelA(10, 3, 6, 6, kRed, kWhite, kWhite);
  EXPECT_EQ(tiny.size(), QSize(6, 6));
  const QImage square = PaintLabelA(0, 0, 10, 10, kRed, kWhite, kWhite);
  ExpectColor(square, 0, 0, kWhite);
  ExpectColor(square, 7, 7, kWhite);
  ExpectColumnEmpty(square, 8);
}

}  // namespace

// ---- At every ratio ----

struct ShapeCase {
  const char* name;
  DrawnShape shape;
};

std::ostream& operator<<(std::ostream& o, const ShapeCase& c) { return o << c.name; }

class ShapeAtRatio : public ::testing::TestWithParam<ShapeCase> {};

// An icon drawn in code: a ring and a stroke.
void RingIcon(QPainter& p) {
  p.setPen(QPen(Qt::white, 1.4));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.drawLine(QPointF(8, 4), QPointF(8, 10.5));
}

// Pixels neither clear nor opaque: the shape's anti-aliased edges.
int EdgePixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += Alpha(img, x, y) > 0 && Alpha(img, x, y) < 255;
  return n;
}

// A shape drawn for a ratio has its size times the ratio in pixels and keeps
// its geometry in device-independent pixels: the same centre and area as at
// 1x, drawn finer rather than scaled up.
TEST_P(ShapeAtRatio, HasRatioTimesThePixelsAndTheSameGeometry) {
  const DrawnShape& shape = GetParam().shape;
  const QImage one = shape.At(1);
  ASSERT_EQ(one.size(), shape.size());
  EXPECT_EQ(one.devicePixelRatio(), 1.0);
  const Coverage at1 = Measure(one);
  for (const double ratio : {1.25, 1.5, 2.0}) {
    const QImage img = shape.At(ratio);
    ASSERT_EQ(img.size(), QSize(std::lround(shape.size().width() * ratio), std::lround(shape.size().height() * ratio)))
        << ratio;
    EXPECT_EQ(img.devicePixelRatio(), ratio);
    EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
    // A plate stretches the picture over its size: pixels per pixel of the
    // shape, the ratio but for rounding.
    const double sx = double(img.width()) / one.width(), sy = double(img.height()) / one.height();
    const Coverage c = Measure(img);
    EXPECT_NEAR(c.cx / sx, at1.cx, 0.1) << ratio;
    EXPECT_NEAR(c.cy / sy, at1.cy, 0.1) << ratio;
    EXPECT_NEAR(c.area / (sx * sy), at1.area, at1.area * 0.03 + 1) << ratio;
  }
  // Drawn finer, not scaled up: the anti-aliased edge stays about one pixel
  // wide, so twice the ratio has about twice the edge pixels, where a picture
  // scaled up smoothly has four times or more.
  const int edge1 = EdgePixels(one), edge2 = EdgePixels(shape.At(2));
  EXPECT_LE(edge2, 3 * edge1) << edge1 << " at 1x, " << edge2 << " at 2x";
  const QImage scaled = one.scaled(one.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_GT(EdgePixels(scaled), 3 * edge1);  // what the check tells apart
  // Drawn once per ratio: asking again gives the same pixels.
  EXPECT_EQ(shape.At(2).cacheKey(), shape.At(2).cacheKey());
  EXPECT_EQ(shape.At(1), one);
}

INSTANTIATE_TEST_SUITE_P(
    Paint, ShapeAtRatio,
    ::testing::Values(ShapeCase{"cursor", PaintCircle(23, 2, kWhite, kRed)},
                      ShapeCase{"lamp", PaintCircle(30, 1, QColor(105, 105, 105), QColor(44, 44, 44))},
                      ShapeCase{"toggle", PaintDonut(24, 4, 2, kRed, kWhite, kNone)},
                      ShapeCase{"frame", PaintLabelA(5, 1, 40, 30, kWhite, kGrey, kGrey)},
                      ShapeCase{"button", PaintLabelA(4, 0, 101, 33, kRed, Qt::black, kWhite)},
                      ShapeCase{"icon", PaintedShape({16, 16}, RingIcon)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawnShape, NullAndOddRatios) {
  EXPECT_TRUE(DrawnShape().At(2).isNull());
  const DrawnShape mark = PaintCircle(12, 3, kGrey, kWhite);
  // Ratios a screen cannot have are drawn at 1x.
  for (const double bad : {0.0, -2.0, std::nan("")}) EXPECT_EQ(mark.At(bad), mark.At(1)) << bad;
  EXPECT_EQ(mark, DrawnShape(mark));
  EXPECT_FALSE(mark == PaintCircle(12, 3, kGrey, kWhite));  // another shape, though it looks the same
}

// At 1x a painted shape is the picture its painting gives without a ratio.
TEST(DrawnShape, APaintedShapeAt1xIsWhatItsPaintingGives) {
  QImage direct(16, 16, QImage::Format_ARGB32_Premultiplied);
  direct.fill(Qt::transparent);
  {
    QPainter p(&direct);
    p.setRenderHint(QPainter::Antialiasing);
    RingIcon(p);
  }
  EXPECT_EQ(PaintedShape({16, 16}, RingIcon).At(1), direct);
  EXPECT_TRUE(PaintedShape({0, 16}, RingIcon).isNull());
}
