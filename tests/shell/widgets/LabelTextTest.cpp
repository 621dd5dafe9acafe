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
#include "tests/support/DrawnFont.h"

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
// would have for the same text: also back to a length it had before, and
// after its font changed.
TEST(LabelText, AutoSizeAlwaysFitsTheText) {
  MyLabel live;
  live.setFont(look::Font(10));
  live.setAutoSize(true);
  double points = 10;
  for (const char* text : {"0", "7", "10", "64", "100", "2.50V", "9.96V", "11.11V", "6400", "1111", "RPM", "5",
                           "88", "3.75V", "12.34V", "14pt", "9", "42", "7.07V"}) {
    if (QByteArray(text) == "14pt") {
      points = 14;
      live.setFont(look::Font(points));
      continue;
    }
    live.setText(QString::fromUtf8(text));
    MyLabel fresh;
    fresh.setFont(look::Font(points));
    fresh.setAutoSize(true);
    fresh.setText(QString::fromUtf8(text));
    EXPECT_EQ(live.size(), fresh.size()) << text << " at " << points << " pt";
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

// Fonts of the test's own: digits all alike, digits of their own widths,
// and digits of one width that the font sets closer beside some characters.
// Only in the first may a changed reading keep its shape; in the others it
// is shaped afresh, as the pictures show.
drawn_font::Spec Even() { return {QStringLiteral("Kelvane Test Even"), {600, 600, 600, 600, 600, 600, 600, 600, 600, 600}, {}}; }
drawn_font::Spec Proportional() {
  return {QStringLiteral("Kelvane Test Proportional"), {400, 460, 520, 580, 640, 700, 760, 820, 880, 940}, {}};
}
drawn_font::Spec Kerned() {
  return {QStringLiteral("Kelvane Test Kerned"),
          {600, 600, 600, 600, 600, 600, 600, 600, 600, 600},
          {{{'1', '1'}, -150}, {{'7', '.'}, -160}, {{'V', '4'}, 120}}};
}

QFont Installed(const drawn_font::Spec& spec) {
  const QString family = drawn_font::Install(spec);
  EXPECT_EQ(family, spec.family);
  QFont font(family);
  font.setPixelSize(32);
  return font;
}

struct FontCase {
  const char* name;
  drawn_font::Spec (*spec)();
  std::vector<LineStep> steps;
};

std::ostream& operator<<(std::ostream& o, const FontCase& c) { return o << c.name; }

class UnevenDigits : public ::testing::TestWithParam<FontCase> {};

TEST_P(UnevenDigits, AChangedReadingIsShapedAfresh) {
  const FontCase& c = GetParam();
  const QFont font = Installed(c.spec());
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
  // An auto-sized plate showing the same readings is the size, and draws
  // the picture, of a plate given the last text alone.
  MyLabel live;
  live.setFont(font);
  live.setAutoSize(true);
  live.setBackColor(Qt::black);
  for (const LineStep& step : c.steps) {
    live.setText(QString::fromUtf8(step.text));
    live.grab();
    MyLabel fresh;
    fresh.setFont(font);
    fresh.setAutoSize(true);
    fresh.setBackColor(Qt::black);
    fresh.setText(QString::fromUtf8(step.text));
    EXPECT_EQ(live.size(), fresh.size()) << step.text;
    EXPECT_EQ(live.grab().toImage(), fresh.grab().toImage()) << step.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, UnevenDigits,
    ::testing::Values(
        FontCase{"even", Even, {{"1500", false}, {"1533", true}, {"7512", true}, {"2.50V", false}, {"7.54V", true}}},
        FontCase{"proportional", Proportional,
                 {{"1500", false}, {"1533", false}, {"7512", false}, {"2.50V", false}, {"9.96V", false},
                  {"3", false}, {"7", false}, {"1", false}}},
        // 1 beside 1, 7 before the stop, 4 after V: each change there is shaped anew.
        FontCase{"kerned", Kerned,
                 {{"1500", false}, {"1100", false}, {"1200", false}, {"2.50V", false}, {"7.50V", false},
                  {"V3", false}, {"V4", false}, {"2500", false}, {"2600", true}}}));

}  // namespace
