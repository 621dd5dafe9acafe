// Which file holds a picture drawn for a screen ratio: the generator writes
// each picture at every ratio below, and the studio picks among them.
#pragma once

#include <QString>
#include <array>
#include <cmath>

namespace pictures {

// Device pixels per device-independent pixel the pictures are drawn for.
inline constexpr std::array<double, 3> kDrawnRatios = {1.0, 1.5, 2.0};

// "home.png" at 1, "home@1.5x.png" at 1.5, "home@2x.png" at 2.
inline QString FileName(const QString& name, double ratio) {
  if (ratio == 1.0) return name;
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot < 0 ? name : name.left(dot);
  const QString suffix = dot < 0 ? QString() : name.mid(dot);
  return stem + u'@' + QString::number(ratio) + u'x' + suffix;
}

// The pixel size of `logical` device-independent pixels drawn at `ratio`.
inline int PixelsAt(int logical, double ratio) { return static_cast<int>(std::lround(logical * ratio)); }

}  // namespace pictures
