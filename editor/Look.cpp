#include "editor/Look.h"

#include <QCoreApplication>
#include <QHash>
#include <stdexcept>

#include "shell/Fonts.h"

namespace look {

QFont Font(double point_size, bool medium) { return StudioFont(point_size, medium ? QFont::Medium : QFont::Normal); }

QImage Picture(const QString& name) {
  static QHash<QString, QImage> cache;
  if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
  const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/images/") + name;
  QImage image(path);
  if (image.isNull()) throw std::runtime_error("The picture " + path.toStdString() + " is missing or unreadable.");
  cache.insert(name, image);
  return image;
}

}  // namespace look
