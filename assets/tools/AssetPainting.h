#pragma once
// Painting helpers of the picture generator: SVG rendering at exact sizes,
// soft shadows, grain, the colour wheel, the wheel picture and ICO files.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace kelvane_assets {

struct Sources {
  QDir dir;
  QString Path(const QString& file) const { return dir.filePath(file); }
};

// A fully transparent ARGB picture.
QImage Blank(QSize size);

// The pixel size of a picture of `size` device-independent pixels drawn for
// a screen of `ratio` device pixels each.
QSize PixelSize(QSize size, double ratio);

// Scales `painter` so that device-independent coordinates of a picture of
// `size` fill `image`, which was made at PixelSize(size, ratio).
void ScaleTo(QPainter& painter, QSize size, const QImage& image);

// Renders an SVG file at `ratio` into a picture of PixelSize(size, ratio); the
// file must declare `size`, so that a source drawn for another size is caught.
// Throws on error.
QImage RenderSvg(const QString& file, QSize size, double ratio = 1);

// Renders one element (by id) of an SVG file at its place, as RenderSvg
// renders the whole file. Throws on error.
QImage RenderSvgElement(const QString& file, const QString& id, QSize size, double ratio = 1);

// Renders an SVG file into `target` of an open painter. Throws on error.
void DrawSvg(QPainter& painter, const QString& file, const QRectF& target);

// The alpha of `layer`, blurred by `radius` pixels of the layer, in `colour`.
QImage SoftShadow(const QImage& layer, int radius, QColor color);

// Adds a faint, repeatable grain to opaque pixels so that large gradients do
// not band.
void AddGrain(QImage& image, quint32 seed);

// The hue/saturation wheel: each pixel shows the colour that the cursor picks
// when its middle lies on the pixel's centre.
QImage DrawPalette(QSize size, double ratio = 1);

// The steering wheel with its controls at their hot-spots.
QImage DrawWheel(const Sources& src, QSize size, double ratio = 1);

// An ICO container: 32-bit DIB entries below 256 pixels, PNG at 256.
QByteArray IcoContainer(const QList<QImage>& images);

// Renders `svg` at each size and writes the ICO file. Throws on error.
void WriteIco(const QString& path, const QString& svg, const QList<int>& sizes);

}  // namespace kelvane_assets
