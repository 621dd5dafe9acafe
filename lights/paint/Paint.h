// The studio's drawn shapes: discs, rings and rounded plates as small pictures
// that panels set as a plate's stretched background, and the see-through window.
#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QRgb>

class QWidget;

// The window background colour that the desktop shows through.
inline constexpr QRgb kTransparencyKey = qRgb(97, 89, 96);

// A dia x dia picture: a disc of color2 ringed by a pen of width penwidth in
// color1, drawn from (penwidth / 2, penwidth / 2), so not always centred.
QImage PaintCircle(int dia, int penwidth, const QColor& color1, const QColor& color2);

// A dia x dia picture: a disc of color3 with an inner ring of color1 (width
// penwidth1) and an outer ring of color2 (width penwidth2); no rings if penwidth1 is 0.
QImage PaintDonut(int dia, int penwidth1, int penwidth2, const QColor& color1,
                  const QColor& color2, const QColor& color3);

// A Width x Height picture: a rounded rectangle (corner radius `radius`) filled
// with a vertical gradient color2 (top) -> color3 (bottom), bordered in color1.
// It spans 0..Width - 2 and 0..Height - 2.
QImage PaintLabelA(int radius, int penwidth, int Width, int Height, const QColor& color1,
                   const QColor& color2, const QColor& color3);

// Makes a top-level window borderless with a see-through background. The
// window stays opaque, so that the window system never blends it and a small
// change repaints only its own pixels; what is see-through is cut out of it
// with a mask (OpaqueShape) each time it is shown or resized.
void Transparent(QWidget* form);

// The part of `form` its plates cover: the opaque pixels (alpha of at least
// half) of each shown child plate's picture or background colour, and the
// whole of any other shown child. The rest shows the desktop.
QRegion OpaqueShape(const QWidget& form);

// Keeps `form`'s mask to OpaqueShape whenever it is shown or resized (none
// when its plates cover it all). Transparent does this.
void FitMaskToPlates(QWidget* form);
