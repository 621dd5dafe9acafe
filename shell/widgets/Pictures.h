// Loading the studio's pictures for the screen they are shown on. Each picture
// lies in images/ drawn at several ratios (lights/rules/PictureFiles.h); a plate asks
// for the one that matches the device pixels it paints on. Files are decoded
// when first shown, once per ratio, and shared by every plate that shows them.
// Which folder they come from is resources::ImagesDir()'s business.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <span>

namespace pictures {

// Which drawn ratio serves a screen of `screen` device pixels per pixel: the
// smallest drawn one that is at least as fine, else the finest there is.
// `drawn` is in ascending order; 1 when it is empty.
double ChooseDrawnRatio(double screen, std::span<const double> drawn);

// A shared handle on one picture of images/, cheap to copy. Only its size is
// read when it is made; pixels are decoded when first asked for.
class Picture {
 public:
  Picture() = default;

  bool isNull() const { return entry_ == nullptr; }
  QString name() const;
  // Device-independent size: the size of the 1x file.
  QSize size() const;
  // The picture for a screen of `ratio`, devicePixelRatio set and
  // size() * ratio pixels (rounded); drawn from the closest file at or above
  // the ratio, scaled down smoothly when that is finer. Null when no file of
  // it can be read.
  QImage At(double ratio) const;

  friend bool operator==(const Picture& a, const Picture& b) { return a.entry_ == b.entry_; }

  struct Entry;

 private:
  explicit Picture(Entry* entry) : entry_(entry) {}
  Entry* entry_ = nullptr;
  friend Picture Get(const QString& name);
};

// The picture `name` ("home.png"). Throws resources::ResourceError when its
// 1x file is missing or unreadable, as the studio cannot start without it.
Picture Get(const QString& name);

// Files decoded so far, for tests and benchmarks.
int DecodedFiles();

}  // namespace pictures
