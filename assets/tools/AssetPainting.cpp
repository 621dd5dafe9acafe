/*
 * Renders SVG files and computed pictures into QImage buffers, and packs such images into ICO
 * files. The picture functions size their canvas with PixelSize and draw over a transparent
 * ground; ScaleTo then lets callers keep working in device-independent coordinates. Every SVG goes
 * through LoadSvg, which throws std::runtime_error on a bad file, so callers need a catch around
 * the drawing. WriteIco renders one image per size, IcoContainer encodes them and lays out the
 * directory. Nothing is kept between calls: each loads its own renderer.
 */
#include "assets/tools/AssetPainting.h"

#include "lights/rules/ColorModel.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kelvane_assets {

QImage Blank(QSize size) {
  // QImage leaves new pixels uninitialised, so the fill is needed before anything is painted over
  // them.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

namespace {

// Turns Qt text into a standard exception, so a tool's main can print it through what().
std::runtime_error Failure(const QString& what) { return std::runtime_error(what.toStdString()); }

void LoadSvg(QSvgRenderer& renderer, const QString& file) {
  if (!renderer.load(file) || !renderer.isValid()) throw Failure("cannot read " + file);
}

// Box blur of one channel, three passes, which comes close to a Gaussian.
void BoxBlur(std::vector<float>& a, int w, int h, int radius) {
  // A radius of 0 leaves the channel as it is, so SoftShadow then gives a hard-edged copy.
  if (radius <= 0) return;
  std::vector<float> tmp(a.size());
  const float norm = 1.0f / float(2 * radius + 1);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      float sum = 0;
      // Seeds the window for x = 0, repeating the edge sample beyond the border. With radius 2 the
      // sum is three times a[0] plus a[1] and a[2], and norm is 1/5.
      for (int x = -radius; x <= radius; ++x) sum += a[y * w + std::clamp(x, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        tmp[y * w + x] = sum * norm;
        // Slides the window one step: the sample entering on the right is added and the one
        // leaving on the left is dropped, so the cost per pixel does not grow with the radius.
        sum += a[y * w + std::min(x + radius + 1, w - 1)] - a[y * w + std::max(x - radius, 0)];
      }
    }
    // The columns read tmp and write back to a, so the next pass starts from a result blurred in
    // both directions.
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      for (int y = -radius; y <= radius; ++y) sum += tmp[std::clamp(y, 0, h - 1) * w + x];
      for (int y = 0; y < h; ++y) {
        a[y * w + x] = sum * norm;
        sum += tmp[std::min(y + radius + 1, h - 1) * w + x] - tmp[std::max(y - radius, 0) * w + x];
      }
    }
  }
}

void PutLe16(QByteArray& out, quint16 v) {
  out.append(char(v & 0xFF));
  out.append(char(v >> 8));
}

void PutLe32(QByteArray& out, quint32 v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// A 32-bit DIB as an ICO entry holds it: header with doubled height, BGRA rows
// bottom-up, then the 1-bit AND mask (1 = transparent), rows padded to 32 bits.
QByteArray DibEntry(const QImage& source) {
  // Straight, not premultiplied, alpha is what the entry stores, and this format also makes the
  // QRgb casts below valid.
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width(), h = image.height();
  // Rounds the mask row up to whole 32-bit words: 16 pixels take 4 bytes, 48 pixels take 8.
  const int maskStride = ((w + 31) / 32) * 4;
  QByteArray out;
  PutLe32(out, 40);
  PutLe32(out, quint32(w));
  PutLe32(out, quint32(2 * h));
  PutLe16(out, 1);
  PutLe16(out, 32);
  PutLe32(out, 0);
  // Byte count of the colour rows plus the mask, without the header: a 16x16 image gives 1024 + 64
  // = 1088.
  PutLe32(out, quint32(w * h * 4 + maskStride * h));
  for (int i = 0; i < 4; ++i) PutLe32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      out.append(char(qBlue(row[x])));
      out.append(char(qGreen(row[x])));
      out.append(char(qRed(row[x])));
      out.append(char(qAlpha(row[x])));
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Starts each row with all pixels opaque. The leftmost pixel is the highest bit, so x = 10
    // sets 0x20 in byte 1.
    QByteArray bits(maskStride, '\0');
    for (int x = 0; x < w; ++x)
      if (qAlpha(row[x]) == 0) bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
    out.append(bits);
  }
  return out;
}

}  // namespace

// Each side is rounded on its own, halves away from zero: 45x28 at 1.5 becomes 68x42. The real
// scale can thus differ slightly from the ratio, which is why ScaleTo divides by the image's
// actual size.
QSize PixelSize(QSize size, double ratio) {
  return {int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio))};
}

void ScaleTo(QPainter& painter, QSize size, const QImage& image) {
  // An empty size would divide by zero; the painter is left unscaled instead.
  if (size.isEmpty()) return;
  painter.scale(double(image.width()) / size.width(), double(image.height()) / size.height());
}

QImage RenderSvg(const QString& file, QSize size, double ratio) {
  QSvgRenderer renderer;
  LoadSvg(renderer, file);
  // The comparison uses the unscaled size, so one source passes at every ratio.
  if (renderer.defaultSize() != size)
    throw Failure(QString("%1 is drawn for %2x%3, wanted %4x%5")
                      .arg(file)
                      .arg(renderer.defaultSize().width())
                      .arg(renderer.defaultSize().height())
                      .arg(size.width())
                      .arg(size.height()));
  QImage image = Blank(PixelSize(size, ratio));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Fills the whole rounded pixel rectangle, so rounding leaves no bare strip at the right or
  // bottom edge.
  renderer.render(&painter, QRectF(image.rect()));
  return image;
}

QImage RenderSvgElement(const QString& file, const QString& id, QSize size, double ratio) {
  QSvgRenderer renderer;
  LoadSvg(renderer, file);
  if (!renderer.elementExists(id)) throw Failure(file + " has no element " + id);
  const QRectF view = renderer.viewBoxF();
  const double sx = size.width() / view.width(), sy = size.height() / view.height();
  // boundsOnElement leaves out the transforms of parent elements, so they are applied here to get
  // the place within the view box.
  const QRectF b = renderer.transformForElement(id).mapRect(renderer.boundsOnElement(id));
  QImage image = Blank(PixelSize(size, ratio));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  ScaleTo(painter, size, image);
  // The target is the element's box moved to the view box origin and scaled to `size`. With a view
  // box starting at x = 10 and 200 wide, drawn at width 100, an element at x = 30 lands at (30 -
  // 10) * 0.5 = 10.
  renderer.render(&painter, id,
                  QRectF((b.x() - view.x()) * sx, (b.y() - view.y()) * sy, b.width() * sx, b.height() * sy));
  return image;
}

void DrawSvg(QPainter& painter, const QString& file, const QRectF& target) {
  QSvgRenderer renderer;
  LoadSvg(renderer, file);
  renderer.render(&painter, target);
}

QImage SoftShadow(const QImage& layer, int radius, QColor color) {
  const int w = layer.width(), h = layer.height();
  const QImage src = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::vector<float> a(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = float(qAlpha(row[x]));
  }
  BoxBlur(a, w, h, radius);
  // qRgba below writes straight colour values, so the buffer is unpremultiplied until the final
  // conversion.
  QImage out(layer.size(), QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // Scales the blurred alpha by the colour's own: with a colour alpha of 150, full coverage of
      // 255 gives 150 and 128 gives 75.
      const int alpha = std::clamp(int(a[size_t(y) * w + x] * color.alphaF() + 0.5f), 0, 255);
      row[x] = qRgba(color.red(), color.green(), color.blue(), alpha);
    }
  }
  return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void AddGrain(QImage& image, quint32 seed) {
  image = image.convertToFormat(QImage::Format_ARGB32);
  // A xorshift generator never leaves zero, so a zero seed is replaced by 1.
  quint32 state = seed ? seed : 1;
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // The state has already advanced for this pixel, so the grain depends only on seed, position
      // and image width, not on which other pixels are transparent.
      if (qAlpha(row[x]) != 255) continue;
      const int d = int(state % 5) - 2;  // -2 .. +2 levels
      // One offset for all three channels changes the brightness and hardly the hue.
      row[x] = qRgb(std::clamp(qRed(row[x]) + d, 0, 255), std::clamp(qGreen(row[x]) + d, 0, 255),
                    std::clamp(qBlue(row[x]) + d, 0, 255));
    }
  }
}

QImage DrawPalette(QSize size, double ratio) {
  // The cursor is 23 px; with its corner at (75, 75), the wheel's centre, its
  // middle lies at (86.5, 86.5). Its corner stays within 75 px of (75, 75).
  constexpr double kHalfCursor = 11.5;
  constexpr double kRadius = 75.0;
  const double cx = 75.0 + kHalfCursor, cy = 75.0 + kHalfCursor;
  constexpr int kSub = 4;  // edge coverage samples per axis
  const QSize pixels = PixelSize(size, ratio);
  // Device-independent units per pixel: 172 units drawn on 258 pixels give 0.667.
  const double kx = double(size.width()) / pixels.width(), ky = double(size.height()) / pixels.height();
  QImage image(pixels, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int py = 0; py < pixels.height(); ++py) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(py));
    for (int px = 0; px < pixels.width(); ++px) {
      int inside = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          // Tests the middle of each of the 16 subcells, in device-independent units, against the
          // circle.
          const double dx = (px + (sx + 0.5) / kSub) * kx - cx, dy = (py + (sy + 0.5) / kSub) * ky - cy;
          if (dx * dx + dy * dy <= kRadius * kRadius) ++inside;
        }
      if (inside == 0) continue;
      // The cursor corner whose middle lies on this pixel's centre.
      double x = (px + 0.5) * kx - kHalfCursor, y = (py + 0.5) * ky - kHalfCursor, h = 0, s = 0;
      Location2HSV(x, y, h, s);
      uint8_t r = 0, g = 0, b = 0;
      HSVtoRGB(r, g, b, int32_t(h), int32_t(s), 100);
      // Coverage becomes alpha with rounding: 8 of 16 samples give (2040 + 8) / 16 = 128, all 16
      // give 255.
      row[px] = qRgba(r, g, b, (inside * 255 + kSub * kSub / 2) / (kSub * kSub));
    }
  }
  return image;
}

QByteArray IcoContainer(const QList<QImage>& images) {
  QList<QByteArray> entries;
  for (const QImage& image : images) {
    if (image.width() > 256 || image.height() > 256 || image.isNull())
      throw Failure("an icon entry must be 1..256 px");
    if (image.width() == 256) {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      entries.append(png);
    } else {
      entries.append(DibEntry(image));
    }
  }
  QByteArray out;
  PutLe16(out, 0);
  PutLe16(out, 1);  // icon
  PutLe16(out, quint16(images.size()));
  // Image data starts after the 6-byte header and 16 bytes per directory entry, so seven images
  // start at 118.
  quint32 offset = 6 + 16 * quint32(images.size());
  for (int i = 0; i < images.size(); ++i) {
    out.append(char(images[i].width() & 0xFF));  // 0 stands for 256
    out.append(char(images[i].height() & 0xFF));
    out.append(char(0));  // no palette
    out.append(char(0));
    PutLe16(out, 1);
    PutLe16(out, 32);
    PutLe32(out, quint32(entries[i].size()));
    PutLe32(out, offset);
    // Offsets add up in list order, so the entries must be appended below in that same order.
    offset += quint32(entries[i].size());
  }
  for (const QByteArray& entry : entries) out.append(entry);
  return out;
}

void WriteIco(const QString& path, const QString& svg, const QList<int>& sizes) {
  QSvgRenderer renderer;
  LoadSvg(renderer, svg);
  QList<QImage> images;
  for (int side : sizes) {
    QImage image = Blank(QSize(side, side));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // Releases the image before it goes into the list, so that no painter is active on it when it
    // is copied.
    painter.end();
    images.append(image);
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(IcoContainer(images)) < 0)
    throw Failure("cannot write " + path);
}

}  // namespace kelvane_assets
