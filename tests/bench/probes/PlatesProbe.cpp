// Probe: a frameless 1200 x 700 window of 300 plates, each decoding and
// showing a small PNG of its own from images/ beside the program; reports its
// first frame.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include "tests/bench/probes/ProbeFrame.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QDir images(QApplication::applicationDirPath() + QStringLiteral("/images"));
  QStringList small;
  for (const QString& name : images.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
    if (name.contains(u'@')) continue;
    const QPixmap probe(images.filePath(name));
    if (!probe.isNull() && probe.width() <= 48 && probe.height() <= 48) small << name;
  }
  if (small.isEmpty()) return 1;
  QWidget window;
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.setFixedSize(1200, 700);
  for (int i = 0; i < 300; ++i) {
    auto* plate = new QLabel(&window);
    plate->setScaledContents(true);
    // QImage, not QPixmap(file): the pixmap cache would decode each file only once.
    plate->setPixmap(QPixmap::fromImage(QImage(images.filePath(small[i % small.size()]))));
    plate->setGeometry(10 + (i % 25) * 47, 10 + (i / 25) * 56, 40, 40);
  }
  window.installEventFilter(new ProbeFirstFrame(&window));
  window.show();
  return QApplication::exec();
}
