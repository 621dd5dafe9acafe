// The studio's drawn shapes: discs, rings and rounded plates that panels set as
// a plate's stretched background, drawn for the screen.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

class QPainter;

// A shape the code draws, kept as how to draw it, so that a plate draws it for
// the device pixels it paints on. Its geometry is in device-independent
// pixels; at 1x it is the picture the studio has always shown.
class DrawnShape {
 public:
  DrawnShape() = default;
  // `draw` makes the picture for a ratio: size * ratio pixels (rounded).
  DrawnShape(QSize size, std::function<QImage(double ratio)> draw);

  bool isNull() const { return drawing_ == nullptr; }
  // Device-independent size.
  QSize size() const { return size_; }
  // The shape drawn for a screen of `ratio` (in hundredths), devicePixelRatio
  // set; null for a null shape. Drawn once per ratio and shared by the copies
  // of this shape, so plates that switch between a few shapes draw nothing.
  QImage At(double ratio) const;
  // The shape at 1x, for code that keeps a plain picture.
  operator QImage() const { return At(1); }

  // The same shape: a copy of the one made.
  friend bool operator==(const DrawnShape& a, const DrawnShape& b) { return a.drawing_ == b.drawing_; }

  struct Drawing;

 private:
  QSize size_;
  std::shared_ptr<Drawing> drawing_;
};

// A shape that `paint` draws on a transparent picture in device-independent
// pixels (0, 0)..size, for icons drawn in code; the painter is anti-aliased.
DrawnShape PaintedShape(QSize size, std::function<void(QPainter&)> paint);

// A dia x dia shape: a disc of color2 ringed by a pen of width penwidth in
// color1, drawn from (penwidth / 2, penwidth / 2), so not always centred.
DrawnShape PaintCircle(int dia, int penwidth, const QColor& color1, const QColor& color2);

// A dia x dia shape: a disc of color3 with an inner ring of color1 (width
// penwidth1) and an outer ring of color2 (width penwidth2); no rings if penwidth1 is 0.
DrawnShape PaintDonut(int dia, int penwidth1, int penwidth2, const QColor& color1,
                      const QColor& color2, const QColor& color3);

// A Width x Height shape: a rounded rectangle (corner radius `radius`) filled
// with a vertical gradient color2 (top) -> color3 (bottom), bordered in color1.
// It spans 0..Width - 2 and 0..Height - 2.
DrawnShape PaintLabelA(int radius, int penwidth, int Width, int Height, const QColor& color1,
                       const QColor& color2, const QColor& color3);

