// Which folder holds the studio's images/ and files/: beside the program in
// the build tree, share/kelvane relative to it once installed. Only where
// to look; loading the pictures is Resources' business.
#pragma once

#include <QString>
#include <QStringList>

namespace resources {

// The folders tried, in order, for a program in `program_dir`; `data_from_bin`
// is the installed data folder relative to the installed bin folder.
QStringList DataDirCandidates(const QString& program_dir, const QString& data_from_bin);

// The first candidate with an images/ folder, or empty.
QString FindDataDir(const QStringList& candidates);

// "A/images or B/images": for messages that say where the pictures were looked for.
QString LookedIn(const QStringList& candidates, const QString& sub);

}  // namespace resources
