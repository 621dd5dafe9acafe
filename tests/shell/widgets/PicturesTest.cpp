// Pictures drawn for the screen's ratio: which file serves a ratio, the size
// it is shown at, and a plate painting it on a finer screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <array>
#include <ostream>

#include "lights/widgets/Paint.h"
#include "lights/rules/PictureFiles.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Pictures.h"
#include "shell/widgets/Resources.h"
#include "tests/support/Images.h"

namespace {

struct Choice {
  double screen;
  std::vector<double> drawn;
  double chosen;
};

std::ostream& operator<<(std::ostream& o, const Choice& c) { return o << "screen " << c.screen; }

class DrawnRatio : public ::testing::TestWithParam<Choice> {};

TEST_P(DrawnRatio, IsTheClosestAtOrAboveTheScreen) {
  const Choice& c = GetParam();
  EXPECT_EQ(pictures::ChooseDrawnRatio(c.screen, c.drawn), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DrawnRatio,
                         ::testing::Values(Choice{1, {1, 1.5, 2}, 1}, Choice{1.25, {1, 1.5, 2}, 1.5},
                                           Choice{1.5, {1, 1.5, 2}, 1.5}, Choice{1.75, {1, 1.5, 2}, 2},
                                           Choice{2, {1, 1.5, 2}, 2}, Choice{3, {1, 1.5, 2}, 2},
                                           Choice{0.5, {1, 1.5, 2}, 1}, Choice{2, {1}, 1},
                                           Choice{1.25, {1, 2}, 2}, Choice{1, {}, 1}));

QImage File(const QString& name) {
  return QImage(resources::ImagePath(name)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(Pictures, AreShownAtTheirSizeTimesTheRatio) {
  const pictures::Picture close = pictures::Get(QStringLiteral("close_normal.png"));
  EXPECT_EQ(close.size(), QSize(45, 28));
  for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
    const QImage shown = close.At(ratio);
    EXPECT_EQ(shown.size(), QSize(pictures::PixelsAt(45, ratio), pictures::PixelsAt(28, ratio))) << ratio;
    EXPECT_EQ(shown.devicePixelRatio(), ratio);
  }
  // A drawn ratio comes straight from its own file.
  EXPECT_EQ(close.At(2), File(QStringLiteral("close_normal@2x.png")));
  EXPECT_EQ(close.At(1.5), File(QStringLiteral("close_normal@1.5x.png")));
}

TEST(Pictures, AreDecodedWhenFirstShownAndThenShared) {
  const int before = pictures::DecodedFiles();
  const pictures::Picture a = pictures::Get(QStringLiteral("alert.png"));
  EXPECT_EQ(pictures::DecodedFiles(), before);  // the size comes from the header
  const pictures::Picture b = pictures::Get(QStringLiteral("alert.png"));
  EXPECT_EQ(a, b);
  const QImage first = a.At(2);
  EXPECT_EQ(b.At(2).cacheKey(), first.cacheKey());
  EXPECT_EQ(pictures::DecodedFiles(), before + 1);
}

TEST(Pictures, AMissingPictureThrows) {
  EXPECT_THROW(pictures::Get(QStringLiteral("no_such_picture.png")), resources::ResourceError);
}

// Files are read by the format their name gives; one whose content is of
// another format is read by its content, and one of no format is refused.
TEST(Pictures, AreReadByTheirNameElseByTheirContent) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage image(5, 3, QImage::Format_ARGB32);
  image.fill(QColor(10, 200, 30, 128));
  const QString png = dir.filePath(QStringLiteral("a.png")), misnamed = dir.filePath(QStringLiteral("b.ico")),
                junk = dir.filePath(QStringLiteral("c.png"));
  ASSERT_TRUE(image.save(png, "PNG"));
  ASSERT_TRUE(image.save(misnamed, "PNG"));
  QFile file(junk);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  for (const QString& path : {png, misnamed}) {
    QImageReader reader;
    EXPECT_TRUE(resources::OpenPicture(reader, path)) << qPrintable(path);
    EXPECT_EQ(reader.size(), QSize(5, 3));
    EXPECT_EQ(resources::ReadPicture(path), QImage(path)) << qPrintable(path);
  }
  QImageReader reader;
  EXPECT_FALSE(resources::OpenPicture(reader, junk));
  EXPECT_TRUE(resources::ReadPicture(junk).isNull());
}

// A plate renders the file drawn for the device pixels it paints on, pixel
// for pixel, in its device-independent geometry.
TEST(Pictures, APlatePaintsThePictureForItsRatio) {
  MyLabel plate;
  plate.setGeometry(0, 0, 30, 30);
  plate.setPicture(pictures::Get(QStringLiteral("back_2.png")));
  for (const double ratio : {1.0, 1.5, 2.0}) {
    const int side = pictures::PixelsAt(30, ratio);
    QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    target.fill(Qt::transparent);
    plate.render(&target);
    EXPECT_EQ(plate.size(), QSize(30, 30));
    const QImage file = File(QString::fromStdString(pictures::FileName("back_2.png", ratio)));
    ASSERT_EQ(file.size(), QSize(side, side)) << ratio;
    EXPECT_LE(MaxDifference(target, file), 2) << ratio;
  }
  EXPECT_EQ(plate.image(), File(QStringLiteral("back_2.png")));
}

// A drawn shape is drawn for the device pixels the plate paints on: ratio times
// the pixels, the same as drawing the shape at that ratio directly.
TEST(Pictures, APlatePaintsADrawnShapeForItsRatio) {
  MyLabel plate;
  plate.setGeometry(0, 0, 30, 30);
  const DrawnShape lamp = PaintCircle(30, 1, Qt::white, QColor(255, 168, 0));
  plate.setImage(lamp);
  for (const double ratio : {2.0, 1.0, 1.5, 2.0}) {
    const int side = pictures::PixelsAt(30, ratio);
    QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    target.fill(Qt::transparent);
    plate.render(&target);
    const QImage direct = lamp.At(ratio);
    ASSERT_EQ(direct.size(), QSize(side, side)) << ratio;
    EXPECT_EQ(MaxDifference(target, direct), 0) << ratio;
  }
  EXPECT_EQ(plate.image(), lamp.At(1));
  EXPECT_EQ(plate.size(), QSize(30, 30));
}

// A painted background is made when the plate is first shown, once.
TEST(Pictures, APaintedBackgroundWaitsUntilShown) {
  QWidget window;
  window.resize(40, 40);
  auto* plate = new MyLabel(&window);
  plate->setGeometry(0, 0, 40, 40);
  int painted = 0;
  plate->setPainted([&painted] {
    ++painted;
    return PaintLabelA(0, 0, 41, 41, Qt::red, Qt::red, Qt::red);
  });
  plate->hide();
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(painted, 0);
  plate->show();
  const QImage shown = window.grab().toImage();
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::red));
  window.grab();
  EXPECT_EQ(plate->image().pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(painted, 1);
}

}  // namespace
