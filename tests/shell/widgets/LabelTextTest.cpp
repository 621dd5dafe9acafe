// A plate's text: what a change of text costs and that the plate still fits.

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <QPainter>
#include <QStaticText>
#include <ostream>
#include <vector>

#include "editor/widgets/Look.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/ShapedLine.h"

namespace {

struct Change {
  const char* before;
  const char* after;
  bool keeps;
};

std::ostream& operator<<(std::ostream& o, const Change& c) { return o << c.before << " -> " << c.after; }

class TextExtent : public ::testing::TestWithParam<Change> {};

TEST_P(TextExtent, OnlyDigitsForDigitsKeepTheRoom) {
  const Change& c = GetParam();
  EXPECT_EQ(KeepsItsExtent(QString::fromUtf8(c.before), QString::fromUtf8(c.after)), c.keeps);
}

INSTANTIATE_TEST_SUITE_P(Labels, TextExtent,
                         ::testing::Values(Change{"2.50V", "9.96V", true}, Change{"6400", "6450", true},
                                           Change{"0", "7", true}, Change{"9", "10", false},
                                           Change{"2.50V", "2,50V", false}, Change{"V1", "V3", true},
                                           Change{"On", "Of", false}, Change{"", "", true},
                                           Change{"12", "1 ", false}));

// Whatever the change, an auto-sized plate ends up the size a fresh one
// would have for the same text.
TEST(LabelText, AutoSizeAlwaysFitsTheText) {
  MyLabel live;
  live.setFont(look::Font(10));
  live.setAutoSize(true);
  for (const char* text : {"0", "7", "10", "64", "100", "2.50V", "9.96V", "11.11V", "6400", "1111", "RPM"}) {
    live.setText(QString::fromUtf8(text));
    MyLabel fresh;
    fresh.setFont(look::Font(10));
    fresh.setAutoSize(true);
    fresh.setText(QString::fromUtf8(text));
    EXPECT_EQ(live.size(), fresh.size()) << text;
  }
}

// The cached line draws what drawing the text afresh would.
TEST(LabelText, AChangedTextIsDrawnAnew) {
  MyLabel plate;
  plate.setFont(look::Font(12));
  plate.setAutoSize(true);
  plate.setBackColor(Qt::black);
  plate.setText(QStringLiteral("6400"));
  const QImage before = plate.grab().toImage();
  plate.setText(QStringLiteral("6411"));
  const QImage after = plate.grab().toImage();
  MyLabel fresh;
  fresh.setFont(look::Font(12));
  fresh.setAutoSize(true);
  fresh.setBackColor(Qt::black);
  fresh.setText(QStringLiteral("6411"));
  EXPECT_NE(after, before);
  EXPECT_EQ(after, fresh.grab().toImage());
}

// A line whose digits change keeps its shape and swaps their glyphs; what it
// draws is, pixel for pixel, the text shaped afresh. A change of anything
// else shapes it anew.
struct LineStep {
  const char* text;
  bool swapped;  // drawn by swapping digits into the line before
};

struct LineCase {
  const char* name;
  double points;
  bool bold;
  std::vector<LineStep> steps;
};

std::ostream& operator<<(std::ostream& o, const LineCase& c) { return o << c.name; }

class ShapedLines : public ::testing::TestWithParam<LineCase> {};

QImage Drawn(const QFont& font, const std::function<void(QPainter&)>& draw) {
  QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font);
  p.setPen(Qt::white);
  draw(p);
  return image;
}

TEST_P(ShapedLines, DrawWhatShapingAfreshDraws) {
  const LineCase& c = GetParam();
  const QFont font = look::Font(c.points, c.bold);
  ShapedLine line;
  for (const LineStep& step : c.steps) {
    const QString text = QString::fromUtf8(step.text);
    const QImage drawn = Drawn(font, [&](QPainter& p) { line.Draw(p, QPointF(3, 4), text, font); });
    EXPECT_EQ(line.LastSwapped(), step.swapped) << step.text;
    QStaticText fresh(text);
    fresh.setTextFormat(Qt::PlainText);
    const QImage want = Drawn(font, [&](QPainter& p) { p.drawStaticText(QPointF(3, 4), fresh); });
    EXPECT_EQ(drawn, want) << step.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ShapedLines,
    ::testing::Values(
        LineCase{"volts", 9, false, {{"0.00V", false}, {"2.54V", true}, {"9.96V", true}, {"9.96V", true}, {"10.00V", false}}},
        LineCase{"rpm", 9, false, {{"1500", false}, {"1533", true}, {"7512", true}, {"9499", true}, {"950", false}}},
        LineCase{"bold knob", 12, true, {{"0", false}, {"7", true}, {"3", true}, {"", false}, {"4", false}}},
        LineCase{"words", 10, false, {{"RPM", false}, {"RPN", false}, {"V1", false}, {"V3", true}}}));

}  // namespace
