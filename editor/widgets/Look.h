// Fonts, pictures and the small plates the studio's panels are built from.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

#include "lights/widgets/Paint.h"
#include "shell/widgets/Pictures.h"

class MyLabel;
class QWidget;

namespace look {

// The studio's type: "Source Han Sans SC Normal" or "... Medium".
QFont Font(double point_size, bool medium = false);

// A picture from images/ beside the program, decoded when first shown and
// drawn for the screen it is shown on. A missing picture throws, as at
// start-up every picture must be there.
pictures::Picture Picture(const QString& name);

// A plate on `parent` over `at`, showing `image` stretched (none when null).
MyLabel* Plate(QWidget* parent, QRect at, const QImage& image = QImage());
// The same showing a drawn shape, drawn for the screen it is shown on.
MyLabel* Plate(QWidget* parent, QRect at, const DrawnShape& shape);
// The same with a background drawn when the plate is first shown.
MyLabel* Plate(QWidget* parent, QRect at, std::function<DrawnShape()> painted);
// The same showing a picture of images/.
MyLabel* Plate(QWidget* parent, QRect at, const pictures::Picture& picture);
// A button plate over `at`: dark, light-edged, with the pointing cursor.
MyLabel* Button(QWidget* parent, QRect at);
// A plate showing the picture `name` from images/ at its own size.
MyLabel* Picture(QWidget* parent, const QString& name, QPoint at);

// A text plate that fits its text, its top left at `at`.
MyLabel* Text(QWidget* parent, const QString& text, QPoint at, const QFont& font,
              const QColor& color = QColor(255, 255, 255));
MyLabel* Text(QWidget* parent, const QString& text, QPoint at, double points = 10, bool medium = false,
              const QColor& color = QColor(255, 255, 255));

}  // namespace look
