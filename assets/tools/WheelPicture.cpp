// The wheel picture: SVG body and paddles, with every control painted where
// the settings page lays its hot-spot, so that the markers fit their controls.

#include "assets/tools/AssetPainting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <numbers>

namespace kelvane_assets {
namespace {

// Hot-spots of the wheel picture (top-left corner and size), in input order.
constexpr std::array<QRect, 6> kButtons = {QRect(138, 19, 36, 36),  QRect(173, 255, 36, 36),
                                           QRect(153, 326, 36, 36), QRect(571, 326, 36, 36),
                                           QRect(552, 255, 36, 36), QRect(588, 19, 36, 36)};
constexpr std::array<QRect, 2> kToggles = {QRect(214, 26, 24, 24), QRect(524, 26, 24, 24)};
constexpr std::array<QRect, 2> kKnobs = {QRect(221, 312, 60, 60), QRect(487, 312, 60, 60)};
constexpr std::array<QRect, 4> kLedSquares = {QRect(251, 35, 28, 14), QRect(259, 21, 28, 14),
                                              QRect(473, 21, 28, 14), QRect(479, 35, 28, 14)};
constexpr QRect kRpmBar(287, 7, 186, 42);
constexpr int kRpmLights = 9;

QLinearGradient Vertical(const QRectF& r, QColor top, QColor bottom) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

QRectF Around(QPointF centre, double radius) {
  return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

// A push button: metal bezel around the 36-px cap that the marker covers.
void PaintButton(QPainter& p, const QRect& spot) {
  const QPointF c = QRectF(spot).center();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 110));
  p.drawEllipse(Around(c + QPointF(0, 1.5), 24.5));
  const QRectF bezel = Around(c, 23.5);
  p.setBrush(Vertical(bezel, QColor(112, 112, 112), QColor(38, 38, 38)));
  p.drawEllipse(bezel);
  p.setBrush(QColor(10, 10, 10));
  p.drawEllipse(Around(c, 20.5));
  const QRectF cap = Around(c, 18);
  p.setBrush(Vertical(cap, QColor(52, 52, 52), QColor(22, 22, 22)));
  p.drawEllipse(cap);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 30), 1));
  p.drawEllipse(Around(c, 22.8));
}

// A toggle switch seen from the front: hex nut, collar and the lever's tip.
// The marker ring is drawn around (corner + 10, corner + 10).
void PaintToggle(QPainter& p, const QRect& spot) {
  const QPointF c(spot.x() + 10, spot.y() + 10);
  QPolygonF hex;
  for (int i = 0; i < 6; ++i) {
    const double a = std::numbers::pi / 6 + i * std::numbers::pi / 3;
    hex << c + QPointF(15.5 * std::cos(a), 15.5 * std::sin(a));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 110));
  p.drawPolygon(hex.translated(0, 1.5));
  p.setPen(QPen(QColor(0, 0, 0, 160), 1));
  p.setBrush(Vertical(hex.boundingRect(), QColor(120, 120, 120), QColor(44, 44, 44)));
  p.drawPolygon(hex);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(14, 14, 14));
  p.drawEllipse(Around(c, 11));
  QRadialGradient tip(c + QPointF(-2, -2.5), 7);
  tip.setColorAt(0, QColor(235, 235, 235));
  tip.setColorAt(0.6, QColor(150, 150, 150));
  tip.setColorAt(1, QColor(70, 70, 70));
  p.setBrush(tip);
  p.drawEllipse(Around(c, 5.5));
}

// A rotary knob with a knurled edge, a pointer and the eight switch positions.
void PaintKnob(QPainter& p, const QRect& spot) {
  const QPointF c(spot.x() + 29, spot.y() + 29);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1.6, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 8; ++i) {
    const double a = (-90 - 105 + i * 30) * std::numbers::pi / 180;
    const QPointF d(std::cos(a), std::sin(a));
    p.drawLine(c + d * 32.5, c + d * 35.5);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 120));
  p.drawEllipse(Around(c + QPointF(0, 2), 26));
  const QRectF outer = Around(c, 25);
  p.setBrush(Vertical(outer, QColor(70, 70, 70), QColor(24, 24, 24)));
  p.drawEllipse(outer);
  p.setPen(QPen(QColor(0, 0, 0, 140), 1.2));
  for (int i = 0; i < 40; ++i) {
    const double a = i * 2 * std::numbers::pi / 40;
    const QPointF d(std::cos(a), std::sin(a));
    p.drawLine(c + d * 22.5, c + d * 25);
  }
  const QRectF cap = Around(c, 20.5);
  p.setPen(QPen(QColor(255, 255, 255, 28), 1));
  p.setBrush(Vertical(cap, QColor(58, 58, 58), QColor(26, 26, 26)));
  p.drawEllipse(cap);
  QRadialGradient sheen(c + QPointF(-6, -8), 16);
  sheen.setColorAt(0, QColor(255, 255, 255, 26));
  sheen.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sheen);
  p.drawEllipse(cap);
  p.setPen(QPen(QColor(255, 184, 0), 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(0, -8), c + QPointF(0, -17));
}

// The shift-light pod: one smoked housing around the bar of nine lenses and
// the four trigger-reaction LED squares beside it.
void PaintShiftPod(QPainter& p) {
  QPainterPath pod;
  pod.addRoundedRect(QRectF(kRpmBar).adjusted(-4, -4, 4, 4), 9, 9);
  for (const QRect& square : kLedSquares) {
    QPainterPath r;
    r.addRoundedRect(QRectF(square).adjusted(-3.5, -3.5, 3.5, 3.5), 4, 4);
    pod = pod.united(r);
  }
  const QRectF box = pod.boundingRect();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 110));
  p.drawPath(pod.translated(0, 1.5));
  p.setPen(QPen(QColor(255, 255, 255, 44), 1));
  p.setBrush(Vertical(box, QColor(18, 18, 18), QColor(6, 6, 6)));
  p.drawPath(pod);

  p.setPen(QPen(QColor(0, 0, 0, 200), 1));
  for (const QRect& square : kLedSquares) {
    const QRectF lens = QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(Vertical(lens, QColor(34, 34, 34), QColor(18, 18, 18)));
    p.drawRoundedRect(lens, 2, 2);
  }

  // Lenses tinted from green through amber to red, as shift lights are read.
  const QColor tints[3] = {QColor(40, 210, 90), QColor(255, 184, 0), QColor(255, 52, 52)};
  const double pitch = double(kRpmBar.width()) / kRpmLights;
  for (int i = 0; i < kRpmLights; ++i) {
    const QPointF c(kRpmBar.x() + pitch * (i + 0.5), kRpmBar.y() + kRpmBar.height() / 2.0);
    QColor tint = tints[i / 3];
    QRadialGradient lens(c, 8.5);
    tint.setAlpha(80);
    lens.setColorAt(0, tint);
    tint.setAlpha(22);
    lens.setColorAt(1, tint);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(QColor(12, 12, 12));
    p.drawEllipse(Around(c, 8.5));
    p.setPen(Qt::NoPen);
    p.setBrush(lens);
    p.drawEllipse(Around(c, 8));
    p.setBrush(QColor(255, 255, 255, 46));
    p.drawEllipse(QRectF(c.x() - 4.5, c.y() - 6, 5, 3));
  }
  // glass reflection over the upper half of the bar
  const QRectF bar = QRectF(kRpmBar).adjusted(-1, -1, 1, -kRpmBar.height() / 2.0);
  p.setBrush(Vertical(bar, QColor(255, 255, 255, 20), QColor(255, 255, 255, 0)));
  p.drawRoundedRect(bar, 6, 6);
}

// A twill carbon weave: each tow passes over two and under two, one step on
// per row.
QImage Carbon(QSize size, double ratio) {
  constexpr int kCell = 4;
  const QSize tile_size(4 * kCell, 4 * kCell);
  QImage tile = Blank(PixelSize(tile_size, ratio));
  {
    QPainter t(&tile);
    ScaleTo(t, tile_size, tile);
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) {
        const QRectF cell(col * kCell, row * kCell, kCell, kCell);
        const bool across = (col + row) % 4 < 2;
        QLinearGradient g = across ? QLinearGradient(cell.topLeft(), cell.bottomLeft())
                                   : QLinearGradient(cell.topLeft(), cell.topRight());
        g.setColorAt(0, QColor(22, 22, 22));
        g.setColorAt(0.45, QColor(38, 38, 38));
        g.setColorAt(1, QColor(17, 17, 17));
        t.fillRect(cell, g);
      }
  }
  QImage out = Blank(PixelSize(size, ratio));
  QPainter p(&out);
  p.fillRect(out.rect(), QBrush(tile));
  return out;
}

}  // namespace

QImage DrawWheel(const Sources& src, QSize size, double ratio) {
  const QSize pixels = PixelSize(size, ratio);
  const QImage paddles = RenderSvg(src.Path("wheel_paddles.svg"), size, ratio);
  const QImage body = RenderSvg(src.Path("wheel_body.svg"), size, ratio);
  // Shadows are offset and blurred in device-independent pixels.
  const double down = double(pixels.height()) / size.height();
  auto blur = [ratio](double radius) { return int(std::lround(radius * ratio)); };

  QImage silhouette = Blank(pixels);
  {
    QPainter p(&silhouette);
    p.drawImage(0, 0, paddles);
    p.drawImage(0, 0, body);
  }
  QImage wheel = Blank(pixels);
  QPainter p(&wheel);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawImage(QPointF(0, 3 * down), SoftShadow(silhouette, blur(4), QColor(0, 0, 0, 150)));
  p.drawImage(0, 0, paddles);
  p.drawImage(QPointF(0, 2 * down), SoftShadow(body, blur(3), QColor(0, 0, 0, 120)));
  p.drawImage(0, 0, body);

  // carbon over the centre plate, then the trim that sits on it
  QImage carbon = Carbon(size, ratio);
  {
    QPainter c(&carbon);
    c.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    c.drawImage(0, 0, RenderSvgElement(src.Path("wheel_body.svg"), "plate", size, ratio));
  }
  p.setOpacity(0.85);
  p.drawImage(0, 0, carbon);
  p.setOpacity(1);
  p.drawImage(0, 0, RenderSvg(src.Path("wheel_trim.svg"), size, ratio));

  // the controls are drawn in device-independent coordinates
  ScaleTo(p, size, wheel);
  PaintShiftPod(p);
  for (const QRect& spot : kButtons) PaintButton(p, spot);
  for (const QRect& spot : kToggles) PaintToggle(p, spot);
  for (const QRect& spot : kKnobs) PaintKnob(p, spot);
  p.end();
  return wheel;
}

}  // namespace kelvane_assets
