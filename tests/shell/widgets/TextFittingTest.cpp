// Texts replaced before anyone sees them: CJK texts set while the window is
// built are fitted only if they are still there at the end.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "editor/widgets/Look.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/TextFitting.h"

namespace {

struct Script {
  const char* text;
  bool cjk;
};

std::ostream& operator<<(std::ostream& o, const Script& s) { return o << s.text; }

class CjkText : public ::testing::TestWithParam<Script> {};

TEST_P(CjkText, IsToldFromLatinText) {
  EXPECT_EQ(text_fitting::HasCjk(QString::fromUtf8(GetParam().text)), GetParam().cjk);
}

INSTANTIATE_TEST_SUITE_P(Texts, CjkText,
                         ::testing::Values(Script{"当前按钮设置", true}, Script{"OUT3 方向盘", true},
                                           Script{"（This device is only for racing.）", true},  // full-width
                                           Script{"IN1 ニ", true}, Script{"Export profile…", false},
                                           Script{"Save", false}, Script{"Müller 2.50V", false},
                                           Script{"", false}));

MyLabel* Caption(QWidget* parent, const char* text) {
  auto* l = new MyLabel(parent);
  l->setFont(look::Font(11));
  l->setAutoSize(true);
  l->setText(QString::fromUtf8(text));
  return l;
}

TEST(TextFitting, ChineseReplacedAtOnceIsNeverFittedAndWhatStaysIsFittedAtTheEnd) {
  QWidget page;
  MyLabel* replaced = Caption(&page, "Save");
  const QSize save = replaced->size();
  MyLabel* stays = nullptr;
  MyLabel* gone = nullptr;
  const int fitted_before = text_fitting::FittedLater();
  {
    text_fitting::Postponement outer;
    replaced->setText(QStringLiteral("当前按钮设置"));
    EXPECT_EQ(replaced->size(), save);  // not measured; a line of the font is as high
    replaced->setText(QStringLiteral("Mapping Functions"));
    EXPECT_EQ(replaced->size(), replaced->sizeHint());  // Latin texts fit at once

    stays = Caption(&page, "");
    const int empty = stays->width();
    {
      text_fitting::Postponement inner;
      stays->setText(QStringLiteral("方向盘设置"));
      stays->setFont(look::Font(14, true));  // a new font waits as well
    }
    EXPECT_EQ(stays->width(), empty);  // only the outermost end fits
    MyLabel* latin = Caption(&page, "Wheel");
    latin->setFont(look::Font(14, true));
    EXPECT_EQ(stays->height(), latin->height());  // the new font's line

    gone = Caption(&page, "保持");
    delete gone;  // a plate destroyed while waiting is let go
  }
  EXPECT_EQ(stays->size(), stays->sizeHint());
  EXPECT_EQ(replaced->size(), replaced->sizeHint());
  EXPECT_EQ(text_fitting::FittedLater() - fitted_before, 1);

  // With no postponement, CJK texts fit as they are set.
  stays->setText(QStringLiteral("重置"));
  EXPECT_EQ(stays->size(), stays->sizeHint());
}

}  // namespace
