// kelvane_icons: the desktop's icons of the studio, from its own emblem.
//
//   kelvane_icons <emblem.svg> <hicolor folder> <icon name> <size> ...
//
// Writes <hicolor>/<N>x<N>/apps/<name>.png for every size and the emblem
// itself as <hicolor>/scalable/apps/<name>.svg, the layout of the icon theme.

#include "assets/tools/AssetPainting.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <exception>
#include <stdexcept>

int main(int argc, char** argv) {
  // Must come before QGuiApplication is built, which reads the platform then. A value set by the
  // user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  // The program name, three fixed arguments and at least one size make five.
  if (args.size() < 5) {
    std::fprintf(stderr, "usage: kelvane_icons <emblem.svg> <hicolor folder> <icon name> <size> ...\n");
    return 2;
  }
  const QString svg = args[1];
  const QDir hicolor(args[2]);
  const QString name = args[3];
  try {
    for (const QString& text : args.mid(4)) {
      bool ok = false;
      const int n = text.toInt(&ok);
      // toInt rejects text such as 48x48 as a whole. The throw ends the run, but icons of earlier
      // sizes stay written.
      if (!ok || n < 8 || n > 1024) throw std::runtime_error("not an icon size: " + text.toStdString());
      const QString dir = hicolor.filePath(QStringLiteral("%1x%1/apps").arg(n));
      if (!QDir().mkpath(dir)) throw std::runtime_error("cannot create " + dir.toStdString());
      QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The target is always square, so an emblem of another shape is stretched to fit.
        kelvane_assets::DrawSvg(painter, svg, QRectF(0, 0, n, n));
      }
      const QString path = dir + u'/' + name + QStringLiteral(".png");
      if (!image.save(path, "PNG")) throw std::runtime_error("cannot write " + path.toStdString());
    }
    const QString scalable = hicolor.filePath(QStringLiteral("scalable/apps"));
    const QString copy = scalable + u'/' + name + QStringLiteral(".svg");
    // QFile::copy refuses to overwrite, so a copy from an earlier run has to go first. A missing
    // file is no error here.
    QFile::remove(copy);
    // The folder is made first because QFile::copy does not create it.
    if (!QDir().mkpath(scalable) || !QFile::copy(svg, copy))
      throw std::runtime_error("cannot write " + copy.toStdString());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvane_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
