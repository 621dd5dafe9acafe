#include "shell/widgets/MyControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <ostream>

#include "lights/widgets/Paint.h"
#include "shell/widgets/WindowShape.h"

namespace {

// ---- RewriteDigitsOnly ----

struct RewriteCase {
  const char* in;
  const char* out;
};

std::ostream& operator<<(std::ostream& o, const RewriteCase& c) { return o << '"' << c.in << '"'; }

class RewriteCases : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteCases, KeepsACanonicalNumber) {
  const RewriteCase& c = GetParam();
  EXPECT_EQ(RewriteDigitsOnly(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RewriteCases,
    ::testing::Values(RewriteCase{"", ""}, RewriteCase{"7", "7"}, RewriteCase{"007", "7"},
                      RewriteCase{"000", "0"}, RewriteCase{"32767", "32767"},
                      RewriteCase{"32768", "0"},  // too large for 16 bits
                      RewriteCase{"99999999999999999999", "0"},
                      RewriteCase{"00000000000000000042", "42"},
                      RewriteCase{"12a3", "123"}, RewriteCase{"abc", ""},
                      RewriteCase{" 42 ", "42"},
                      RewriteCase{"-5", "5"},  // no sign: the entry holds 0..32767
                      RewriteCase{"\xd9\xa3", ""}));  // only the digits 0..9 count

// ---- A window to type and click in ----

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(300, 200);
    box = new MyTextBox(window.get());
    box->setGeometry(10, 10, 130, 24);
    boxa = new MyTextBoxA(window.get());
    boxa->setGeometry(10, 40, 130, 24);
    plain = new MyLabel(window.get());
    plain->setGeometry(10, 100, 40, 40);
    named = new MyLabel(window.get());
    named->setName(QStringLiteral("ManualHide"));
    named->setGeometry(60, 100, 40, 40);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Keys as text: '\b' is backspace, '\r' Enter, anything else its own key.
  static void Type(QWidget* w, const QString& keys) {
    for (QChar k : keys) {
      if (k == u'\b') QTest::keyClick(w, Qt::Key_Backspace);
      else if (k == u'\r') QTest::keyClick(w, Qt::Key_Return);
      else QTest::keyClick(w, k.toLatin1());
    }
  }

  // A click as the window system delivers it.
  void Click(MyLabel* l) {
    const QPoint at = l->mapTo(window.get(), QPoint(5, 5));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
  }

  std::unique_ptr<QWidget> window;
  MyTextBox* box = nullptr;
  MyTextBoxA* boxa = nullptr;
  MyLabel* plain = nullptr;
  MyLabel* named = nullptr;
};

// ---- MyTextBoxA typing ----

struct TypingCase {
  const char* start;
  const char* keys;
  const char* result;
};

std::ostream& operator<<(std::ostream& o, const TypingCase& c) {
  return o << '"' << c.start << "\" + keys \"" << c.keys << '"';
}

class TypingTest : public ControlsTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, DigitsOnlyAndRewrittenAfterEveryKey) {
  const TypingCase& c = GetParam();
  int key_downs = 0;
  QObject::connect(boxa, &MyTextBox::keyDown, [&](MyTextBox* sender, QKeyEvent*) {
    EXPECT_EQ(sender, boxa);
    ++key_downs;
  });
  boxa->setFocus();
  boxa->setText(QString::fromLatin1(c.start));
  const QString keys = QString::fromLatin1(c.keys);
  Type(boxa, keys);
  EXPECT_EQ(boxa->text(), QString::fromLatin1(c.result));
  EXPECT_EQ(boxa->cursorPosition(), boxa->text().size());
  EXPECT_EQ(key_downs, keys.size());  // swallowed keys are reported too
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypingTest,
    ::testing::Values(TypingCase{"3276", "8", "0"}, TypingCase{"3276", "7", "32767"},
                      TypingCase{"12", "a", "12"},       // letters change nothing
                      TypingCase{"12", "-+ .", "12"},
                      TypingCase{"5", "\b", ""},         // deleting the last digit ...
                      TypingCase{"5", "\b\b", ""},       // ... leaves it empty
                      TypingCase{"", "007", "7"}, TypingCase{"0", "0", "0"},
                      TypingCase{"12", "\r", "12"},      // Enter is swallowed
                      TypingCase{"120", "\b\b9", "19"}));

TEST_F(ControlsTest, PastedTextIsRewrittenToo) {
  QClipboard* clip = QGuiApplication::clipboard();
  clip->setText(QStringLiteral("a1b2c3"));
  if (clip->text() != QStringLiteral("a1b2c3")) GTEST_SKIP() << "no clipboard on this platform";
  boxa->setFocus();
  boxa->setText(QStringLiteral("9"));
  boxa->paste();
  EXPECT_EQ(boxa->text(), QStringLiteral("9123"));
  clip->setText(QStringLiteral("99999"));
  QTest::keyClick(boxa, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(boxa->text(), QStringLiteral("0"));
  EXPECT_EQ(boxa->cursorPosition(), 1);
}

// ---- MyTextBoxA: gaining the focus and Escape ----

// A click into a box that does not have the focus yet, as the window system delivers it.
void ClickInto(QWidget* window, QWidget* w, QPoint at = {5, 5}) {
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window, at));
}

TEST_F(ControlsTest, GainingTheFocusSelectsTheNumberSoTypingReplacesIt) {
  boxa->setText(QStringLiteral("4500"));
  ClickInto(window.get(), boxa, {60, 12});  // in the middle of the digits
  ASSERT_TRUE(boxa->hasFocus());
  EXPECT_EQ(boxa->selectedText(), QStringLiteral("4500"));
  Type(boxa, QStringLiteral("4200"));
  EXPECT_EQ(boxa->text(), QStringLiteral("4200"));

  // A further click in the focused box places the caret as usual.
  ClickInto(window.get(), boxa, {2, 12});
  EXPECT_FALSE(boxa->hasSelectedText());

  // From the keyboard (Tab, or the owner moving the focus on Enter) it selects too.
  box->setFocus(Qt::MouseFocusReason);
  boxa->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(boxa->selectedText(), QStringLiteral("4200"));
  box->setFocus(Qt::MouseFocusReason);
  boxa->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(boxa->selectedText(), QStringLiteral("4200"));
}

TEST_F(ControlsTest, EscapeRestoresTheNumberHeldOnGainingTheFocus) {
  boxa->setText(QStringLiteral("4500"));
  ClickInto(window.get(), boxa);
  Type(boxa, QStringLiteral("12"));
  ASSERT_EQ(boxa->text(), QStringLiteral("12"));
  QTest::keyClick(boxa, Qt::Key_Escape);
  EXPECT_EQ(boxa->text(), QStringLiteral("4500"));
  EXPECT_TRUE(boxa->hasFocus());
  EXPECT_EQ(boxa->selectedText(), QStringLiteral("4500"));  // typing replaces it again
  Type(boxa, QStringLiteral("7"));
  EXPECT_EQ(boxa->text(), QStringLiteral("7"));

  // A number the box cannot hold as typed (a hub value) comes back as it was,
  // not rewritten by the key's release.
  box->setFocus(Qt::MouseFocusReason);
  boxa->setText(QStringLiteral("40000"));
  ClickInto(window.get(), boxa);
  Type(boxa, QStringLiteral("3"));
  QTest::keyClick(boxa, Qt::Key_Escape);
  EXPECT_EQ(boxa->text(), QStringLiteral("40000"));

  // Leaving and coming back: Escape restores what the box held on the new visit.
  box->setFocus(Qt::MouseFocusReason);
  boxa->setText(QStringLiteral("88"));
  ClickInto(window.get(), boxa);
  Type(boxa, QStringLiteral("9"));
  QTest::keyClick(boxa, Qt::Key_Escape);
  EXPECT_EQ(boxa->text(), QStringLiteral("88"));
}

// ---- MyTextBox ----

TEST_F(ControlsTest, TextBoxTakesTwentyCharactersAndNoEnter) {
  int enters = 0;
  QObject::connect(box, &MyTextBox::keyDown, [&](MyTextBox*, QKeyEvent* e) {
    if (e->key() == Qt::Key_Return) ++enters;
  });
  box->setFocus();
  Type(box, QStringLiteral("abcdefghij0123456789xyz"));
  EXPECT_EQ(box->text(), QStringLiteral("abcdefghij0123456789"));
  Type(box, QStringLiteral("\r"));
  EXPECT_EQ(box->text(), QStringLiteral("abcdefghij0123456789"));
  EXPECT_EQ(enters, 1);
}

TEST_F(ControlsTest, TextBoxIsDark) {
  const QImage img = box->grab().toImage();
  EXPECT_EQ(img.pixelColor(img.width() - 3, img.height() / 2), QColor(19, 19, 19));
}

// ---- MyLabel clicks and drags ----

TEST_F(ControlsTest, UnnamedPlateTakesTheFocusNamedOneDoesNot) {
  int lost = 0;
  QObject::connect(box, &MyTextBox::lostFocus, [&](MyTextBox* sender) {
    EXPECT_EQ(sender, box);
    ++lost;
  });
  MyLabel* downs = nullptr;
  MyLabel* ups = nullptr;
  QObject::connect(named, &MyLabel::mouseDown, [&](MyLabel* s, QMouseEvent*) { downs = s; });
  QObject::connect(named, &MyLabel::mouseUp, [&](MyLabel* s, QMouseEvent*) { ups = s; });
  box->setFocus();
  ASSERT_TRUE(box->hasFocus());

  Click(named);  // a list's scroll bar or item: the entry keeps the focus
  EXPECT_EQ(downs, named);
  EXPECT_EQ(ups, named);
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(lost, 0);

  Click(plain);  // the entry loses the focus, which commits it
  EXPECT_TRUE(plain->hasFocus());
  EXPECT_FALSE(box->hasFocus());
  EXPECT_EQ(lost, 1);
}

TEST_F(ControlsTest, PressedPlateKeepsThePointerUntilRelease) {
  QPoint last_move;
  int moves = 0;
  MyLabel* released = nullptr;
  QObject::connect(plain, &MyLabel::mouseMove, [&](MyLabel*, QMouseEvent* e) {
    last_move = e->position().toPoint();
    ++moves;
  });
  QObject::connect(plain, &MyLabel::mouseUp, [&](MyLabel* s, QMouseEvent*) { released = s; });
  QWindow* w = window->windowHandle();
  const QPoint origin = plain->mapTo(window.get(), QPoint(0, 0));
  QTest::mousePress(w, Qt::LeftButton, {}, origin + QPoint(5, 5));
  QTest::mouseMove(w, origin + QPoint(20, 20));
  QTest::mouseMove(w, origin + QPoint(120, 70));  // over the named plate's row, off this one
  QTest::mouseRelease(w, Qt::LeftButton, {}, origin + QPoint(120, 70));
  EXPECT_GE(moves, 2);
  EXPECT_EQ(last_move, QPoint(120, 70));  // in the pressed plate's own coordinates
  EXPECT_EQ(released, plain);
}

// ---- Painting ----

TEST_F(ControlsTest, PictureStretchedOverBackColourAndParentShowsThrough) {
  QImage pic(2, 2, QImage::Format_ARGB32_Premultiplied);
  pic.setPixelColor(0, 0, Qt::red);
  pic.setPixelColor(1, 0, Qt::green);
  pic.setPixelColor(0, 1, Qt::blue);
  pic.setPixelColor(1, 1, Qt::transparent);
  plain->setImage(pic);
  plain->setBackColor(Qt::yellow);
  const QImage img = plain->grab().toImage();
  EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(36, 3), QColor(Qt::green));
  EXPECT_EQ(img.pixelColor(3, 36), QColor(Qt::blue));
  EXPECT_EQ(img.pixelColor(36, 36), QColor(Qt::yellow));

  // Without a back colour the transparent parts of a disc show the parent.
  QPalette pal = window->palette();
  pal.setColor(QPalette::Window, QColor(200, 0, 200));
  window->setPalette(pal);
  window->setAutoFillBackground(true);
  named->setImage(PaintCircle(40, 0, Qt::blue, Qt::blue));
  const QImage all = window->grab().toImage();
  const QPoint o = named->pos();
  EXPECT_EQ(all.pixelColor(o + QPoint(1, 1)), QColor(200, 0, 200));
  EXPECT_EQ(all.pixelColor(o + QPoint(20, 20)), QColor(Qt::blue));
}

// A plate repainting a few parts of itself paints there the pixels it paints
// when repainted whole, at every ratio, on whole device pixels or not.
TEST(PlateParts, PaintTheSamePixelsAsTheWholePlate) {
  for (const double ratio : {1.0, 1.5, 2.0})
    for (const QPoint at : {QPoint(0, 0), QPoint(3, 5)}) {
      MyLabel plate;
      plate.setGeometry(0, 0, 40, 30);
      QImage pic(qRound(40 * ratio), qRound(30 * ratio), QImage::Format_ARGB32_Premultiplied);
      for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
          pic.setPixel(x, y, qPremultiply(qRgba((x * 37) % 256, (y * 53) % 256, (x * y) % 256, 128 + (x + y) % 128)));
      pic.setDevicePixelRatio(ratio);
      plate.setImage(pic);
      const auto render = [&](const QRegion& region) {
        QImage out(qRound(50 * ratio), qRound(40 * ratio), QImage::Format_ARGB32_Premultiplied);
        out.setDevicePixelRatio(ratio);
        out.fill(QColor(1, 2, 3));
        plate.render(&out, at, region);
        return out;
      };
      const QImage whole = render(QRegion());
      // (render() puts the region's top left at `at`: the region starts at the corner.)
      const QImage parts = render(QRegion(0, 0, 7, 5) + QRegion(11, 3, 9, 13) + QRegion(25, 20, 15, 10));
      int painted = 0;
      for (int y = 0; y < parts.height(); ++y)
        for (int x = 0; x < parts.width(); ++x) {
          if (parts.pixel(x, y) == qRgb(1, 2, 3)) continue;
          ++painted;
          ASSERT_EQ(parts.pixel(x, y), whole.pixel(x, y)) << "ratio " << ratio << " at " << x << "," << y;
        }
      EXPECT_GT(painted, int(ratio * ratio * (7 * 5 + 9 * 13 + 15 * 10) * 0.9)) << ratio;
    }
}

TEST_F(ControlsTest, TextDrawnFromTheTopLeftCorner) {
  plain->setGeometry(0, 0, 200, 60);
  plain->setBackColor(Qt::black);
  QFont f = plain->font();
  f.setPixelSize(20);
  plain->setFont(f);
  plain->setText(QStringLiteral("MMMM"));
  const QImage img = plain->grab().toImage();
  int top = img.height(), leftmost = img.width();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y).red() > 128) {
        top = std::min(top, y);
        leftmost = std::min(leftmost, x);
      }
  EXPECT_LT(top, 10);  // no margin, not centred (centred it would start near 20)
  EXPECT_LT(leftmost, 4);
  EXPECT_EQ(img.pixelColor(199, 59), QColor(Qt::black));
}

TEST_F(ControlsTest, AutoSizeFitsTheText) {
  named->setAutoSize(true);
  named->setText(QStringLiteral("RPM Light Map"));
  const QSize fit = named->size();
  named->setText(QStringLiteral("RPM"));
  EXPECT_LT(named->width(), fit.width());
  EXPECT_GT(named->height(), 0);
}

TEST(Transparent, OnlyWhatNoPlateCoversIsSeeThrough) {
  QWidget w;
  w.resize(60, 60);
  Transparent(&w);
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(w.testAttribute(Qt::WA_TranslucentBackground));  // opaque, cut to shape
  auto* plate = new MyLabel(&w);
  plate->setGeometry(0, 0, 20, 20);
  plate->setBackColor(Qt::red);
  w.show();
  const QImage img = w.grab().toImage();
  EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_TRUE(w.mask().contains(QPoint(10, 10)));
  EXPECT_FALSE(w.mask().contains(QPoint(40, 40)));
}

}  // namespace
