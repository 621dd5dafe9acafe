#include "shell/widgets/Pictures.h"

#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "lights/rules/PictureFiles.h"
#include "shell/widgets/Resources.h"

namespace pictures {

struct Picture::Entry {
  QString name;
  QSize size;
  std::vector<double> drawn;          // ratios whose files are there; found on first use
  std::map<int, QImage> shown;        // by ratio in hundredths
};

namespace {

// Plates live on the interface thread, and so do their pictures; entries stay
// for the life of the program, as plates hold handles on them.
std::map<QString, std::unique_ptr<Picture::Entry>>& Registry() {
  static std::map<QString, std::unique_ptr<Picture::Entry>> entries;
  return entries;
}

int decoded_files = 0;

QString FileFor(const QString& name, double ratio) {
  return QString::fromStdString(FileName(name.toStdString(), ratio));
}

QImage Decode(const QString& file) {
  QImage image = resources::ReadPicture(resources::ImagePath(file));
  if (image.isNull()) return image;
  ++decoded_files;
  // Kept in the form the screen is drawn in, so a repaint converts nothing.
  image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  return image;
}

}  // namespace

double ChooseDrawnRatio(double screen, std::span<const double> drawn) {
  if (drawn.empty()) return 1;
  for (const double r : drawn)
    if (r >= screen - 0.005) return r;
  return drawn.back();
}

QString Picture::name() const { return entry_ ? entry_->name : QString(); }

QSize Picture::size() const { return entry_ ? entry_->size : QSize(); }

QImage Picture::At(double ratio) const {
  if (!entry_) return {};
  if (!(ratio > 0.0) || !std::isfinite(ratio)) ratio = 1;
  const int key = static_cast<int>(std::lround(ratio * 100));
  if (auto it = entry_->shown.find(key); it != entry_->shown.end()) return it->second;

  if (entry_->drawn.empty())
    for (const double r : kDrawnRatios)
      if (r == 1.0 || QFileInfo::exists(resources::ImagePath(FileFor(entry_->name, r))))
        entry_->drawn.push_back(r);
  const double from = ChooseDrawnRatio(ratio, entry_->drawn);
  QImage image = Decode(FileFor(entry_->name, from));
  if (image.isNull() && from != 1.0) image = Decode(entry_->name);
  if (!image.isNull()) {
    const QSize want(PixelsAt(entry_->size.width(), ratio), PixelsAt(entry_->size.height(), ratio));
    if (image.size() != want) image = image.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
  }
  // A picture that cannot be read stays empty rather than being tried at every paint.
  entry_->shown.emplace(key, image);
  return image;
}

Picture Get(const QString& name) {
  auto& entries = Registry();
  if (auto it = entries.find(name); it != entries.end()) return Picture(it->second.get());
  QImageReader reader;
  const bool readable = resources::OpenPicture(reader, resources::ImagePath(name));
  const QSize size = reader.size();
  if (!readable || !size.isValid())
    throw resources::ResourceError("The picture " + resources::ImagePath(name).toStdString() +
                                   " is missing or unreadable.");
  auto& entry = entries[name];
  entry = std::make_unique<Picture::Entry>(Picture::Entry{name, size, {}, {}});
  return Picture(entry.get());
}

int DecodedFiles() { return decoded_files; }

}  // namespace pictures
