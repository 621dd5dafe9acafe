// kelvane_assets: draws every picture the studio ships.
//
//   kelvane_assets <svg source folder> <images folder> [picture ...]
//
// Most pictures are SVG files rendered at their exact pixel size. The wheel is
// assembled from SVG layers and controls painted at the wheel's hot-spots, the
// colour wheel is computed from the colour model, and the window icon is an ICO
// container of several sizes. Without picture names every picture is drawn.
// Each picture is drawn once per screen ratio the studio chooses among
// (name.png, name@1.5x.png, name@2x.png); the icon carries its own sizes.

#include "assets/tools/AssetPainting.h"
#include "lights/rules/PictureFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using kelvane_assets::Sources;

// Draws a picture of `size` device-independent pixels at a screen ratio.
using Drawing = std::function<QImage(const Sources&, QSize, double)>;

struct Picture {
  QString name;
  QSize size;
  Drawing draw;
};

Drawing Svg(const QString& file) {
  return [file](const Sources& src, QSize size, double ratio) {
    return kelvane_assets::RenderSvg(src.Path(file), size, ratio);
  };
}

Drawing SvgWithGrain(const QString& file) {
  return [file](const Sources& src, QSize size, double ratio) {
    QImage image = kelvane_assets::RenderSvg(src.Path(file), size, ratio);
    kelvane_assets::AddGrain(image, 0x4b1d);
    return image;
  };
}

std::vector<Picture> Catalogue() {
  std::vector<Picture> pictures = {
      {"kelvane.png", {762, 399}, kelvane_assets::DrawWheel},
      {"home.png", {1200, 700}, SvgWithGrain("home.svg")},
      {"disconnected.png", {1210, 700}, SvgWithGrain("disconnected.svg")},
      {"palette.png", {172, 172},
       [](const Sources&, QSize size, double ratio) { return kelvane_assets::DrawPalette(size, ratio); }},
      {"message_box.png", {330, 210}, Svg("message_box.svg")},
      {"alert.png", {98, 85}, Svg("alert.svg")},
      {"warnning_icon.png", {32, 32}, Svg("warnning_icon.svg")},
      {"setting_icon_30x30.png", {30, 30}, Svg("setting_icon_30x30.svg")},
      {"setting_icon.png", {24, 24}, Svg("setting_icon.svg")},
      {"back_2.png", {30, 30}, Svg("back_2.svg")},
      {"ecu_icon.png", {20, 20}, Svg("ecu_icon.svg")},
      {"encoder_icon.png", {120, 120}, Svg("encoder_icon.svg")},
      {"clutch.png", {330, 170}, Svg("clutch.svg")},
      {"t80a.png", {96, 112}, Svg("t80a.svg")},
      {"unfold.png", {20, 20}, Svg("unfold.svg")},
      {"add_icon.png", {18, 18}, Svg("add_icon.svg")},
      {"minus_icon.png", {18, 18}, Svg("minus_icon.svg")},
      {"switch_on.png", {32, 18}, Svg("switch_on.svg")},
      {"switch_off.png", {32, 18}, Svg("switch_off.svg")},
      {"slot.png", {36, 36}, Svg("slot.svg")},
      {"trackbar_base_1.png", {277, 14}, Svg("trackbar_base_1.svg")},
      {"trackbar_base_2.png", {277, 14}, Svg("trackbar_base_2.svg")},
      {"sparkle_base.png", {20, 380}, Svg("sparkle_base.svg")},
      {"sparkle_on.png", {20, 20}, Svg("sparkle_on.svg")},
      {"sparkle_off.png", {20, 20}, Svg("sparkle_off.svg")},
      {"min_normal.png", {45, 28}, Svg("min_normal.svg")},
      {"min_enter.png", {45, 28}, Svg("min_enter.svg")},
      {"min_pressed.png", {45, 28}, Svg("min_pressed.svg")},
      {"close_normal.png", {45, 28}, Svg("close_normal.svg")},
      {"close_enter.png", {45, 28}, Svg("close_enter.svg")},
      {"close_pressed.png", {45, 28}, Svg("close_pressed.svg")},
  };
  // The four trigger-reaction LEDs share one look.
  for (int n = 1; n <= 4; ++n) {
    pictures.push_back({QString("unselected_%1.png").arg(n), {28, 14}, Svg("led_unselected.svg")});
    pictures.push_back({QString("selected_%1.png").arg(n), {28, 14}, Svg("led_selected.svg")});
  }
  return pictures;
}

constexpr const char* kIconName = "KELVANE.ico";

void Draw(const Picture& picture, const Sources& src, const QDir& out) {
  for (const double ratio : pictures::kDrawnRatios) {
    const QString name = QString::fromStdString(pictures::FileName(picture.name.toStdString(), ratio));
    const QImage image = picture.draw(src, picture.size, ratio);
    if (image.size() != kelvane_assets::PixelSize(picture.size, ratio))
      throw std::runtime_error(name.toStdString() + ": drawn at the wrong size");
    const QString path = out.filePath(name);
    if (!image.save(path, "PNG"))
      throw std::runtime_error("cannot write " + path.toStdString());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // No display is needed: the offscreen platform carries QPainter and the fonts.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: kelvane_assets <svg source folder> <images folder> [picture ...]\n");
    return 2;
  }
  const Sources src{QDir(args[1])};
  QDir out(args[2]);
  if (!out.mkpath(".")) {
    std::fprintf(stderr, "kelvane_assets: cannot create %s\n", qPrintable(args[2]));
    return 1;
  }
  QStringList wanted = args.mid(3);
  const bool all = wanted.isEmpty();
  try {
    const std::vector<Picture> pictures = Catalogue();
    auto isWanted = [&](const QString& name) { return all || wanted.contains(name); };
    for (const Picture& picture : pictures) {
      if (!isWanted(picture.name)) continue;
      Draw(picture, src, out);
      wanted.removeAll(picture.name);
    }
    if (isWanted(kIconName)) {
      kelvane_assets::WriteIco(out.filePath(kIconName), src.Path("kelvane_icon.svg"), {16, 24, 32, 48, 64, 128, 256});
      wanted.removeAll(kIconName);
    }
    if (!wanted.isEmpty())
      throw std::runtime_error("unknown picture: " + wanted.join(", ").toStdString());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvane_assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
