// A plate's text: what a change of text costs and that the plate still fits.

#include <gtest/gtest.h>

#include <QImage>
#include <ostream>

#include "editor/widgets/Look.h"
#include "shell/controls/MyControls.h"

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

}  // namespace
