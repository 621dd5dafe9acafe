#include "editor/Look.h"

#include <QCoreApplication>
#include <QHash>
#include <stdexcept>

namespace look {

QFont Font(double point_size, bool medium) {
  QFont f(medium ? QStringLiteral("Source Han Sans SC Medium") : QStringLiteral("Source Han Sans SC Normal"));
  f.setPointSizeF(point_size);
  if (medium) f.setWeight(QFont::Medium);
  return f;
}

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
