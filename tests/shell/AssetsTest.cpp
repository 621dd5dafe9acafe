// The pictures and files the build lays beside the programs.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdlib>
#include <ostream>
#include <set>

#include "editor/Hotspots.h"
#include "lights/rules/ColorModel.h"
#include "lights/rules/PictureFiles.h"
#include "shell/widgets/Resources.h"

#ifndef KELVANE_IMAGES_DIR
#error "KELVANE_IMAGES_DIR must name the build's images folder"
#endif
#ifndef KELVANE_FILES_DIR
#error "KELVANE_FILES_DIR must name the build's files folder"
#endif

namespace {

QString ImagePath(const QString& name) { return QStringLiteral(KELVANE_IMAGES_DIR "/") + name; }

// A file that is missing or unreadable gives a null image, and converting a null image leaves it
// null, so callers can test isNull() on the result. The fixed format gives four bytes per pixel,
// which the raw scan-line walk over the window background relies on.
QImage Load(const QString& name) { return QImage(ImagePath(name)).convertToFormat(QImage::Format_ARGB32); }

// ---- sizes ----

struct Size {
  // The plain file name inside the images folder; the names of the copies for finer screens are
  // derived from it.
  const char* name;
  int w, h;
};

// googletest finds this through the argument's namespace and prints the picture's name for a
// failing row; without it the row would show as raw bytes.
std::ostream& operator<<(std::ostream& o, const Size& s) { return o << s.name; }

class PictureSizes : public ::testing::TestWithParam<Size> {};

TEST_P(PictureSizes, ExistsAtItsSize) {
  const Size& s = GetParam();
  const QImage image = Load(QString::fromLatin1(s.name));
  ASSERT_FALSE(image.isNull()) << "missing or unreadable: " << qPrintable(ImagePath(s.name));
  EXPECT_EQ(image.width(), s.w);
  EXPECT_EQ(image.height(), s.h);
}

// Each picture is drawn for finer screens too, at its size times the ratio.
TEST_P(PictureSizes, IsDrawnAtEveryRatio) {
  const Size& s = GetParam();
  for (const double ratio : pictures::kDrawnRatios) {
    // The name and the expected size both come from the pictures rules, so the test follows any
    // change to the naming or rounding there.
    const QString name = QString::fromStdString(pictures::FileName(s.name, ratio));
    const QImage image = Load(name);
    // Ends the test at the first missing copy, because a null image would only add misleading 0 x
    // 0 size failures.
    ASSERT_FALSE(image.isNull()) << "missing or unreadable: " << qPrintable(ImagePath(name));
    EXPECT_EQ(image.width(), pictures::PixelsAt(s.w, ratio)) << qPrintable(name);
    EXPECT_EQ(image.height(), pictures::PixelsAt(s.h, ratio)) << qPrintable(name);
  }
}

// Each row runs through both tests above, so a picture added here needs its copy for every drawn
// ratio as well as the plain file.
INSTANTIATE_TEST_SUITE_P(
    Images, PictureSizes,
    ::testing::Values(Size{"kelvane.png", 762, 399}, Size{"home.png", 1200, 700},
                      Size{"disconnected.png", 1210, 700}, Size{"palette.png", 172, 172},
                      Size{"message_box.png", 330, 210}, Size{"alert.png", 98, 85},
                      Size{"warnning_icon.png", 32, 32}, Size{"setting_icon_30x30.png", 30, 30},
                      Size{"setting_icon.png", 24, 24}, Size{"back_2.png", 30, 30}, Size{"ecu_icon.png", 20, 20},
                      Size{"encoder_icon.png", 120, 120}, Size{"clutch.png", 330, 170},
                      Size{"t80a.png", 96, 112}, Size{"unfold.png", 20, 20}, Size{"add_icon.png", 18, 18},
                      Size{"minus_icon.png", 18, 18}, Size{"switch_on.png", 32, 18},
                      Size{"switch_off.png", 32, 18}, Size{"slot.png", 36, 36},
                      Size{"trackbar_base_1.png", 277, 14}, Size{"trackbar_base_2.png", 277, 14},
                      Size{"sparkle_base.png", 20, 380}, Size{"sparkle_on.png", 20, 20},
                      Size{"sparkle_off.png", 20, 20}, Size{"min_normal.png", 45, 28},
                      Size{"min_enter.png", 45, 28}, Size{"min_pressed.png", 45, 28},
                      Size{"close_normal.png", 45, 28}, Size{"close_enter.png", 45, 28},
                      Size{"close_pressed.png", 45, 28}, Size{"unselected_1.png", 28, 14},
                      Size{"unselected_2.png", 28, 14}, Size{"unselected_3.png", 28, 14},
                      Size{"unselected_4.png", 28, 14}, Size{"selected_1.png", 28, 14},
                      Size{"selected_2.png", 28, 14}, Size{"selected_3.png", 28, 14},
                      Size{"selected_4.png", 28, 14}));

// The main window's background is painted as an opaque plate: nothing
// under it is drawn, so no pixel of it, at any ratio, may be see-through.
TEST(Pictures, WindowBackgroundHasNoSeeThroughPixel) {
  for (const double ratio : pictures::kDrawnRatios) {
    const QString name = QString::fromStdString(pictures::FileName("home.png", ratio));
    const QImage image = Load(name);
    ASSERT_FALSE(image.isNull()) << qPrintable(name);
    int see_through = 0;
    for (int y = 0; y < image.height(); ++y) {
      // The cast holds because Load converted the image to 32-bit ARGB. The line pointer is
      // fetched anew for each row, so nothing is assumed about how rows follow one another in
      // memory.
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      // The comparison adds 0 or 1, so a bad picture gives one failure with its count of
      // see-through pixels instead of one failure per pixel.
      for (int x = 0; x < image.width(); ++x) see_through += qAlpha(line[x]) != 255;
    }
    EXPECT_EQ(see_through, 0) << qPrintable(name);
  }
}

TEST(Pictures, EveryPictureTheStudioLoadsIsThere) {
  QStringList names = resources::StudioPictures();
  // The trigger pictures are named by number and a two-way flag, so both forms of 31 to 34 are
  // added to the list.
  for (int n = 31; n <= 34; ++n) names << hotspots::TriggerPicture(n, false) << hotspots::TriggerPicture(n, true);
  for (const QString& name : names) {
    // Keeps what follows the last slash: "a/b.png" becomes "b.png", and a name without a slash
    // stays whole.
    const QString file = name.section(u'/', -1);  // a picture may be named with its folder
    EXPECT_FALSE(QImage(ImagePath(file)).isNull()) << qPrintable(file);
  }
}

TEST(Pictures, WindowIconHoldsSmallAndLargeSizes) {
  // An icon file holds several images. The reader can step through them, where loading it as a
  // QImage would give just one.
  QImageReader reader(ImagePath(QStringLiteral("KELVANE.ico")));
  ASSERT_TRUE(reader.canRead()) << qPrintable(reader.errorString());
  std::set<int> sides;
  for (int i = 0; i < reader.imageCount(); ++i) {
    ASSERT_TRUE(reader.jumpToImage(i));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << "entry " << i;
    EXPECT_EQ(image.width(), image.height());
    // A set, so entries of the same side at different colour depths count once.
    sides.insert(image.width());
  }
  // The four sides must be present; further sizes in the icon are allowed.
  for (int side : {16, 32, 48, 256}) EXPECT_TRUE(sides.count(side)) << side << " px";
}

TEST(Pictures, WheelCarriesAControlUnderEveryHotSpot) {
  const QImage wheel = Load(QStringLiteral("kelvane.png"));
  ASSERT_FALSE(wheel.isNull());
  for (const hotspots::Spot& spot : hotspots::Spots()) {
    // The spot's rectangle is used directly as pixel coordinates of the unscaled wheel picture, so
    // moving a spot or redrawing the wheel can break this check.
    const QPoint c = spot.rect.center();
    EXPECT_EQ(qAlpha(wheel.pixel(c)), 255) << "hot-spot " << spot.number;
  }
  // The last pixel of the 762 x 399 picture, its lower right corner.
  EXPECT_EQ(qAlpha(wheel.pixel(761, 398)), 0);  // outside the wheel the home screen shows
}

// ---- the colour wheel ----

struct Corner {
  // The cursor's top left corner in palette pixels, not its middle; the test adds half the
  // cursor's size to reach the pixel it compares.
  double x, y;
};

std::ostream& operator<<(std::ostream& o, const Corner& c) { return o << '(' << c.x << ", " << c.y << ')'; }

class PaletteColours : public ::testing::TestWithParam<Corner> {};

// The pixel under the cursor's middle shows the colour the cursor picks there.
TEST_P(PaletteColours, ShowsTheColourTheCursorPicks) {
  const QImage palette = Load(QStringLiteral("palette.png"));
  ASSERT_FALSE(palette.isNull());
  double x = GetParam().x, y = GetParam().y, h = 0, s = 0;
  // Fills h and s from the corner. The pixel lookup below reads the parameter again, so it does
  // not depend on what this call leaves in x and y.
  Location2HSV(x, y, h, s);
  uint8_t r = 0, g = 0, b = 0;
  HSVtoRGB(r, g, b, TruncToInt(h), TruncToInt(s), 100);
  const double half = kCursorSize / 2.0;
  const QRgb shown = palette.pixel(int(GetParam().x + half), int(GetParam().y + half));
  // The colour of a fully transparent pixel means nothing, so the pixel must have some opacity
  // before its channels are compared. The tolerance of 2 per channel leaves room for rounding, as
  // hue and saturation are converted as whole numbers.
  EXPECT_GT(qAlpha(shown), 0);
  EXPECT_LE(std::abs(qRed(shown) - r), 2) << "hue " << h << " saturation " << s;
  EXPECT_LE(std::abs(qGreen(shown) - g), 2) << "hue " << h << " saturation " << s;
  EXPECT_LE(std::abs(qBlue(shown) - b), 2) << "hue " << h << " saturation " << s;
}

// Hue runs anticlockwise from the right, while y grows downwards. Corner{127, 22} is 52 right of
// and 53 above the centre at 75, 75: an angle of about 45 degrees, about 74 pixels out, as far as
// the red point at 149, 75.
INSTANTIATE_TEST_SUITE_P(Cursor, PaletteColours,
                         ::testing::Values(Corner{75, 75},    // centre: white
                                           Corner{33, 33},    // where the cursor starts
                                           Corner{149, 75},   // right: red
                                           Corner{75, 2},     // top: hue 90
                                           Corner{2, 75},     // left: hue 180
                                           Corner{75, 148},   // bottom: hue 270
                                           Corner{127, 22},   // hue 45 near the rim
                                           Corner{100, 110},  // inside, lower right
                                           Corner{40, 60}));

TEST(Palette, IsTransparentOutsideTheWheel) {
  const QImage palette = Load(QStringLiteral("palette.png"));
  ASSERT_FALSE(palette.isNull());
  // The four corners of the 172 x 172 picture, and a point at the top middle that holds the wheel
  // clear of the upper edge.
  for (const QPoint p : {QPoint(0, 0), QPoint(171, 0), QPoint(0, 171), QPoint(171, 171), QPoint(86, 5)})
    EXPECT_EQ(qAlpha(palette.pixel(p)), 0) << p.x() << ',' << p.y();
}

// ---- the help page ----

TEST(HelpPage, IsSelfContained) {
  QFile page(QStringLiteral(KELVANE_FILES_DIR "/kelvane guidebook.htm"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << qPrintable(page.fileName());
  const QString html = QString::fromUtf8(page.readAll());
  EXPECT_TRUE(html.contains(QLatin1String("<meta charset=\"utf-8\">"), Qt::CaseInsensitive));
  // The search covers the whole text and ignores case, so even a web address written as plain
  // words, or a picture embedded through src=, fails the test.
  for (const char* outside : {"http:", "https:", "<script", "<link", "src=", "@import", "url("})
    EXPECT_FALSE(html.contains(QLatin1String(outside), Qt::CaseInsensitive)) << outside;
  EXPECT_TRUE(html.contains(QLatin1String("files/can_1.bin")));
}

}  // namespace
