/*
 * Lists the folders that may hold the data, picks the first one with an images folder, and words
 * the same list for error messages.
 */
#include "shell/widgets/ResourceLookup.h"

#include <QDir>
#include <QFileInfo>

namespace resources {

QStringList DataDirCandidates(const QString& program_dir, const QString& data_from_bin) {
  QStringList dirs{QDir::cleanPath(program_dir)};
  if (!data_from_bin.isEmpty()) {
    const QString installed = QDir::cleanPath(program_dir + u'/' + data_from_bin);
    // cleanPath has already folded "." and ".." away, so a relative folder of "." does not list
    // the program folder twice.
    if (!dirs.contains(installed)) dirs << installed;
  }
  return dirs;
}

QString FindDataDir(const QStringList& candidates) {
  for (const QString& dir : candidates)
    if (QFileInfo(dir + QStringLiteral("/images")).isDir()) return dir;
  return {};
}

QString LookedIn(const QStringList& candidates, const QString& sub) {
  QStringList paths;
  for (const QString& dir : candidates) paths << QDir::toNativeSeparators(dir + u'/' + sub);
  return paths.join(QStringLiteral(" or "));
}

}  // namespace resources
