// Where the studio finds what it ships: the pictures in images/ and the
// firmware file and help page in files/, beside the program or installed.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>

namespace resources {

// A path for the plain C++ file code (device/FilePath.h): UTF-8 on Windows,
// the file system's own encoding of the name elsewhere.
std::string FilePathText(const QString& path);

// A picture or folder the studio cannot start without.
class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

QString ProgramDir();
// The folders that may hold images/ and files/ (ResourceLookup.h), and the
// one that does: beside the program, or share/kelvane once installed.
QStringList DataDirs();
QString DataDir();
QString ImagesDir();
QString FilesDir();
QString ImagePath(const QString& name);
QString FilePath(const QString& name);

// The firmware file the maker supplies; the studio ships none.
QString FirmwarePath();

// Every picture the studio shows.
const QStringList& StudioPictures();

// Throws ResourceError naming the folder, or every picture among `names`
// that is missing or cannot be decoded.
void CheckPictures(const QStringList& names = StudioPictures());

// Loads a picture from images/; throws ResourceError when it cannot.
QImage Image(const QString& name);

}  // namespace resources
