// See-through windows: a borderless window whose plates alone show, the rest
// cut away with a mask of the plates' opaque parts.
#pragma once

#include <QRegion>
#include <QRgb>

class QWidget;

// The window background colour that the desktop shows through.
inline constexpr QRgb kTransparencyKey = qRgb(97, 89, 96);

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
