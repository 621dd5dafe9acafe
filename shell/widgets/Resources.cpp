#include "shell/widgets/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include "shell/widgets/ResourceLookup.h"

namespace resources {

std::string FilePathText(const QString& path) {
#ifdef _WIN32
  return path.toStdString();
#else
  return QFile::encodeName(path).toStdString();
#endif
}

#ifndef KELVANE_DATA_FROM_BIN
#define KELVANE_DATA_FROM_BIN "../share/kelvane"
#endif

QString ProgramDir() { return QCoreApplication::applicationDirPath(); }

QStringList DataDirs() { return DataDirCandidates(ProgramDir(), QStringLiteral(KELVANE_DATA_FROM_BIN)); }

QString DataDir() {
  // Looked up once: the folders do not move while the studio runs.
  static const QString found = FindDataDir(DataDirs());
  return found.isEmpty() ? ProgramDir() : found;
}

QString ImagesDir() { return DataDir() + QStringLiteral("/images"); }
QString FilesDir() { return DataDir() + QStringLiteral("/files"); }
QString ImagePath(const QString& name) { return ImagesDir() + u'/' + name; }
QString FilePath(const QString& name) { return FilesDir() + u'/' + name; }
QString FirmwarePath() { return FilePath(QStringLiteral("can_1.bin")); }

const QStringList& StudioPictures() {
  static const QStringList names = {
      // Window, home screen and dialog chrome.
      "KELVANE.ico", "home.png", "kelvane.png", "warnning_icon.png", "disconnected.png",
      "min_normal.png", "min_enter.png", "min_pressed.png",
      "close_normal.png", "close_enter.png", "close_pressed.png",
      "message_box.png", "alert.png",
      // Panels.
      "back_2.png", "add_icon.png", "minus_icon.png", "clutch.png", "t80a.png",
      "encoder_icon.png", "ecu_icon.png", "setting_icon.png", "setting_icon_30x30.png",
      "palette.png", "slot.png", "sparkle_base.png", "sparkle_off.png", "sparkle_on.png",
      "switch_off.png", "switch_on.png", "trackbar_base_1.png", "trackbar_base_2.png",
      "unfold.png",
  };
  return names;
}

void CheckPictures(const QStringList& names) {
  const QFileInfo dir(ImagesDir());
  if (!dir.isDir())
    throw ResourceError("The picture folder images was not found in " +
                        LookedIn(DataDirs(), QStringLiteral("images")).toStdString() + ".");
  if (!dir.isReadable() || !dir.isExecutable())
    throw ResourceError("The picture folder " + ImagesDir().toStdString() + " cannot be read.");
  QStringList missing;
  for (const QString& name : names) {
    QImageReader reader;
    if (!OpenPicture(reader, ImagePath(name))) missing << name;
  }
  if (!missing.isEmpty())
    throw ResourceError("Pictures missing or unreadable in " + ImagesDir().toStdString() + ": " +
                        missing.join(QStringLiteral(", ")).toStdString() + ".");
}

QImage Image(const QString& name) {
  // Pictures are shared by many plates; each is decoded once.
  static QHash<QString, QImage> cache;
  if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
  QImage image = ReadPicture(ImagePath(name));
  if (image.isNull())
    throw ResourceError("The picture " + ImagePath(name).toStdString() + " is missing or unreadable.");
  // Kept in the form the screen is drawn in, so a repaint converts nothing.
  image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  cache.insert(name, image);
  return image;
}

bool OpenPicture(QImageReader& reader, const QString& path) {
  // Left to itself, a reader asks every format plugin installed whether it
  // knows the file (loading each, with its libraries) before it tries the
  // format of the name.
  reader.setFileName(path);
  reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
  reader.setAutoDetectImageFormat(false);
  if (reader.canRead()) return true;
  reader.setFileName(path);
  reader.setFormat({});
  reader.setAutoDetectImageFormat(true);
  return reader.canRead();
}

QImage ReadPicture(const QString& path) {
  QImageReader reader;
  if (!OpenPicture(reader, path)) return {};
  return reader.read();
}

}  // namespace resources
