#include "lights/widgets/Paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "lights/rules/PictureFiles.h"

struct DrawnShape::Drawing {
  std::function<QImage(double)> draw;
  std::mutex mutex;
  std::vector<std::pair<int, QImage>> drawn;  // by ratio in hundredths, the last few
};

namespace {
int Hundredths(double ratio) { return static_cast<int>(std::lround(ratio * 100)); }
}  // namespace

DrawnShape::DrawnShape(QSize size, std::function<QImage(double ratio)> draw) : size_(size) {
  if (!draw) return;
  drawing_ = std::make_shared<Drawing>();
  drawing_->draw = std::move(draw);
}

QImage DrawnShape::At(double ratio) const {
  if (!drawing_) return {};
  // Ratios in hundredths, as screens report them.
  int hundredths = std::isfinite(ratio) ? Hundredths(ratio) : 100;
  if (hundredths <= 0) hundredths = 100;
  std::lock_guard lock(drawing_->mutex);
  auto& drawn = drawing_->drawn;
  for (const auto& [at, img] : drawn)
    if (at == hundredths) return img;
  ratio = hundredths / 100.0;
  QImage img = drawing_->draw(ratio);
  if (!img.isNull()) img.setDevicePixelRatio(ratio);
  if (drawn.size() >= 3) drawn.erase(drawn.begin());  // a window meets one or two screens
  drawn.emplace_back(hundredths, img);
  return img;
}

namespace {

// Paints in device-independent pixels on a picture of `ratio`: at 1x nothing
// changes, so the picture is the one painted without a ratio.
void ScaleTo(QPainter& painter, const QImage& img, QSize logical) {
  if (img.size() == logical) return;
  painter.scale(double(img.width()) / logical.width(), double(img.height()) / logical.height());
}

// Every picture starts fully transparent, 32-bit with alpha.
QImage Blank(int w, int h) {
  if (w <= 0 || h <= 0) return QImage();
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

void FillCircle(QPainter& p, double x, double y, double s, const QColor& c) {
  if (s <= 0) return;
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QRectF(x, y, s, s));
}

// A pen of the given width centred on the circle in (x, y, s, s), filled as the
// ring between the two edges of the pen: thin rings keep their full coverage.
void StrokeCircle(QPainter& p, double x, double y, double s, int width, const QColor& c) {
  if (s <= 0 || width <= 0) return;
  const double half = width / 2.0;
  QPainterPath ring;
  ring.setFillRule(Qt::OddEvenFill);
  ring.addEllipse(QRectF(x - half, y - half, s + width, s + width));
  if (s > width) ring.addEllipse(QRectF(x + half, y + half, s - width, s - width));
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPath(ring);
}

// Quarter arcs run clockwise on screen; Qt counts angles counter-clockwise,
// so every sweep is -90. An empty corner circle degenerates to its point.
void Arc(QPainterPath& path, double x, double y, double s, double start) {
  if (s > 0) {
    // An empty path would otherwise start with a line from (0, 0).
    if (path.elementCount() == 0) path.arcMoveTo(QRectF(x, y, s, s), start);
    path.arcTo(QRectF(x, y, s, s), start, -90);
    return;
  }
  const QPointF at(x, y);
  if (path.elementCount() == 0) path.moveTo(at);
  else path.lineTo(at);
}

void Line(QPainterPath& path, QPointF from, QPointF to) {
  path.lineTo(from);
  path.lineTo(to);
}

}  // namespace

DrawnShape PaintedShape(QSize size, std::function<void(QPainter&)> paint) {
  if (size.isEmpty() || !paint) return {};
  return DrawnShape(size, [size, paint = std::move(paint)](double ratio) {
    QImage img = Blank(pictures::PixelsAt(size.width(), ratio), pictures::PixelsAt(size.height(), ratio));
    if (img.isNull()) return img;
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    ScaleTo(painter, img, size);
    paint(painter);
    return img;
  });
}

namespace {

// The anti-aliased coverage of each layer of a round picture, painted once in
// white for its sizes: a colour drag repaints its cursor and marker at every
// pointer move, and tinting the coverage costs a fraction of rasterising the
// circles again.
struct Coverage {
  int side = 0;  // device pixels
  std::vector<std::vector<uint8_t>> layers;  // per layer, alpha of each pixel
  // Per pixel: 0 when no layer covers it, k + 1 when layer k covers it whole
  // and none above it covers any of it (the pixel is layer k's colour when
  // that is opaque), kMixed otherwise; and the pixels that are mixed, the
  // edges, which alone need blending.
  std::vector<uint8_t> top;
  std::vector<uint32_t> mixed;
  static constexpr uint8_t kMixed = 0xff;
};

using CoverageKey = std::tuple<int, int, int, int, int>;  // shape, dia, pen widths, ratio in hundredths

std::shared_ptr<const Coverage> CoverageOf(const CoverageKey& key, const std::function<void(QPainter&, int)>& paint,
                                           int layers) {
  static std::mutex mutex;
  static std::map<CoverageKey, std::shared_ptr<const Coverage>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() >= 64) cache.clear();  // bounded: the studio uses a handful of sizes
  auto c = std::make_shared<Coverage>();
  const int dia = std::get<1>(key);
  c->side = pictures::PixelsAt(dia, std::get<4>(key) / 100.0);
  for (int layer = 0; layer < layers; ++layer) {
    QImage img = Blank(c->side, c->side);
    if (img.isNull()) break;
    {
      QPainter painter(&img);
      painter.setRenderHint(QPainter::Antialiasing);
      ScaleTo(painter, img, QSize(dia, dia));
      paint(painter, layer);
    }
    std::vector<uint8_t> alpha(static_cast<std::size_t>(c->side) * static_cast<std::size_t>(c->side));
    for (int y = 0; y < c->side; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < c->side; ++x) alpha[static_cast<std::size_t>(y * c->side + x)] = uint8_t(qAlpha(row[x]));
    }
    c->layers.push_back(std::move(alpha));
  }
  c->top.assign(static_cast<std::size_t>(c->side) * static_cast<std::size_t>(c->side), 0);
  for (std::size_t i = 0; i < c->top.size(); ++i) {
    for (std::size_t k = c->layers.size(); k-- > 0;) {
      const uint8_t a = c->layers[k][i];
      if (a == 0) continue;
      c->top[i] = a == 255 ? static_cast<uint8_t>(k + 1) : Coverage::kMixed;
      break;
    }
    if (c->top[i] == Coverage::kMixed) c->mixed.push_back(static_cast<uint32_t>(i));
  }
  cache.emplace(key, c);
  return c;
}

// x * a / 255 per channel of a premultiplied pixel, rounded as the raster engine does.
QRgb Scaled(QRgb x, uint a) {
  uint t = (x & 0xff00ff) * a;
  t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
  t &= 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a;
  x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
  x &= 0xff00ff00;
  return x | t;
}

// The layers of `c` in `colours`, each drawn over the ones before.
QImage Tint(const Coverage& c, std::initializer_list<QColor> colors) {
  if (c.side <= 0) return QImage();
  QImage img(c.side, c.side, QImage::Format_ARGB32_Premultiplied);
  std::array<QRgb, 3> premultiplied{};
  std::array<const uint8_t*, 3> alpha{};
  std::size_t n = 0;
  bool opaque = true;
  for (const QColor& color : colors) {
    if (n == c.layers.size() || n == premultiplied.size()) break;
    premultiplied[n] = qPremultiply(color.rgba());
    opaque = opaque && qAlpha(premultiplied[n]) == 255;
    alpha[n] = c.layers[n].data();
    ++n;
  }
  auto blend = [&](std::size_t i) {
    QRgb px = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const uint a = alpha[k][i];
      if (a == 0) continue;
      const QRgb top = a == 255 ? premultiplied[k] : Scaled(premultiplied[k], a);
      px = qAlpha(top) == 255 ? top : top + Scaled(px, 255 - qAlpha(top));
    }
    return px;
  };
  QRgb* out = reinterpret_cast<QRgb*>(img.bits());  // rows of 32-bit pixels follow each other
  const std::size_t count = static_cast<std::size_t>(c.side) * static_cast<std::size_t>(c.side);
  if (opaque && n == c.layers.size() && img.bytesPerLine() == c.side * 4) {
    // In opaque colours a pixel under one layer whole is that layer's
    // colour, and one outside them all is clear: only the edges are blended.
    std::array<QRgb, 256> whole{};
    for (std::size_t k = 0; k < n; ++k) whole[k + 1] = premultiplied[k];
    for (std::size_t i = 0; i < count; ++i) out[i] = whole[c.top[i]];
    for (const uint32_t i : c.mixed) out[i] = blend(i);
  } else {
    for (int y = 0; y < c.side; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(c.side);
      for (int x = 0; x < c.side; ++x) row[x] = blend(at + static_cast<std::size_t>(x));
    }
  }
  return img;
}

}  // namespace

DrawnShape PaintCircle(int dia, int penwidth, const QColor& color1, const QColor& color2) {
  if (dia <= 0) return {};
  const int d = dia, p = penwidth;
  return DrawnShape(QSize(d, d), [=](double ratio) {
    const int s = p < d ? d - 2 * p : d;
    const int o = p / 2;
    const auto coverage = CoverageOf({0, d, p, 0, Hundredths(ratio)}, [&](QPainter& painter, int layer) {
      if (layer == 0) FillCircle(painter, o, o, s, Qt::white);
      else if (p > 0) StrokeCircle(painter, o, o, d - 2 * p, p, Qt::white);
    }, 2);
    return Tint(*coverage, {color2, color1});
  });
}

DrawnShape PaintDonut(int dia, int penwidth1, int penwidth2, const QColor& color1,
                      const QColor& color2, const QColor& color3) {
  if (dia <= 0) return {};
  const int d = dia, p1 = penwidth1, p2 = penwidth2;
  return DrawnShape(QSize(d, d), [=](double ratio) {
    const int s = p1 < d ? d - 2 * p1 : d;
    const int o = p1 / 2;
    const auto coverage = CoverageOf({1, d, p1, p2, Hundredths(ratio)}, [&](QPainter& painter, int layer) {
      if (layer == 0) FillCircle(painter, o, o, s, Qt::white);
      if (p1 <= 0) return;
      if (layer == 1) StrokeCircle(painter, o, o, d - 2 * p1, p1, Qt::white);
      const int o2 = p2 / 2 - 1;
      if (layer == 2) StrokeCircle(painter, o2, o2, d - 2 * p2 - 1, p2, Qt::white);
    }, 3);
    return Tint(*coverage, {color3, color1, color2});
  });
}

namespace {

QImage DrawLabelA(int radius, int penwidth, int Width, int Height, const QColor& color1,
                  const QColor& color2, const QColor& color3, double ratio) {
  QImage img = Blank(pictures::PixelsAt(Width, ratio), pictures::PixelsAt(Height, ratio));
  if (img.isNull()) return img;
  const double R = radius, p = penwidth;
  const double W = Width - 2, H = Height - 2;
  const double r = penwidth < radius ? radius - penwidth / 2 : radius;

  QPainter painter(&img);
  painter.setRenderHint(QPainter::Antialiasing);
  ScaleTo(painter, img, QSize(Width, Height));

  QPainterPath fill;
  Arc(fill, p, p, 2 * r, 180);
  Line(fill, {p + r, p}, {W - r - p, p});
  Arc(fill, W - 2 * R, p, 2 * r, 90);
  Line(fill, {W - p, p + r}, {W - p, H - r - p});
  Arc(fill, W - 2 * R, H - 2 * R, 2 * r, 0);
  Line(fill, {W - r - p, H - p}, {p + r, H - p});
  Arc(fill, p, H - 2 * R, 2 * r, 270);
  Line(fill, {p, H - r - p}, {p, p + r});
  fill.closeSubpath();
  QLinearGradient gradient(0, 0, 0, H > 0 ? H : 1);
  gradient.setColorAt(0, color2);
  gradient.setColorAt(1, color3);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawPath(fill);

  if (penwidth > 0) {
    const double h = penwidth / 2;
    const double e = 2 * R + penwidth / 2;
    QPainterPath border;
    Arc(border, h, h, 2 * R, 180);
    Line(border, {R + h, h}, {W - h - R, h});
    Arc(border, W - e, h, 2 * R, 90);
    Line(border, {W - h, R + h}, {W - h, H - h - R});
    Arc(border, W - e, H - e, 2 * R, 0);
    Line(border, {W - h - R, H - h}, {R + h, H - h});
    Arc(border, h, H - e, 2 * R, 270);
    Line(border, {h, H - h - R}, {h, R + h});
    border.closeSubpath();
    painter.setPen(QPen(color1, p));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
  }
  return img;
}

}  // namespace

DrawnShape PaintLabelA(int radius, int penwidth, int Width, int Height, const QColor& color1,
                       const QColor& color2, const QColor& color3) {
  if (Width <= 0 || Height <= 0) return {};
  return DrawnShape(QSize(Width, Height), [=](double ratio) {
    // Panels ask for the same plates again and again (page backgrounds of
    // 1160 x 615, frames, buttons); one shared picture per set of arguments
    // and ratio keeps them from holding a copy each. QImage copies share their pixels.
    using Key = std::tuple<int, int, int, int, QRgb, QRgb, QRgb, int>;
    static std::mutex mutex;
    static std::map<Key, QImage> cache;
    const Key key{radius, penwidth, Width, Height, color1.rgba(), color2.rgba(), color3.rgba(), Hundredths(ratio)};
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= 256) cache.clear();  // bounded: plates come from a short list
    QImage img = DrawLabelA(radius, penwidth, Width, Height, color1, color2, color3, ratio);
    img.setDevicePixelRatio(ratio);
    cache.emplace(key, img);
    return img;
  });
}
