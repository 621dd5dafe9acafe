// Where the studio finds what it ships: the pictures in images/ and the
// firmware file and help page in files/, beside the program or installed.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <stdexcept>

class QImageReader;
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

// Sets `reader` on the picture file at `path` and says whether it can be read.
// The reader takes the format its name gives ("png", "ico"), so no other
// format's plugin is loaded to look at the file; one whose content is of
// another format is still read, by its content.
bool OpenPicture(QImageReader& reader, const QString& path);
// The picture file at `path` decoded the same way; null when it cannot be.
QImage ReadPicture(const QString& path);

}  // namespace resources
