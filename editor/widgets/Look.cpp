/*
 * Builds the plates the panels are made of, each overload following the same steps: create the
 * label on its parent, place it, then give it something to show. Button, Picture and the text
 * helpers go through those steps or through each other, so a panel gets a finished label back from
 * one call. The returned pointer is for use only, as the parent widget owns the label.
 */
#include "editor/widgets/Look.h"

#include "lights/widgets/Paint.h"
#include "shell/widgets/Fonts.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"
#include "shell/widgets/Resources.h"

namespace look {

QFont Font(double point_size, bool medium) { return StudioFont(point_size, medium ? QFont::Medium : QFont::Normal); }

pictures::Picture Picture(const QString& name) { return pictures::Get(name); }

MyLabel* Plate(QWidget* parent, QRect at, const QImage& image) {
  auto* p = new MyLabel(parent);
  p->setGeometry(at);
  p->setImage(image);
  return p;
}

MyLabel* Plate(QWidget* parent, QRect at, const DrawnShape& shape) {
  auto* p = new MyLabel(parent);
  p->setGeometry(at);
  p->setImage(shape);
  return p;
}

// The function is kept and runs later, so whatever it captures must still be alive when the plate
// is first shown.
MyLabel* Plate(QWidget* parent, QRect at, std::function<DrawnShape()> painted) {
  auto* p = new MyLabel(parent);
  p->setGeometry(at);
  p->setPainted(std::move(painted));
  return p;
}

MyLabel* Plate(QWidget* parent, QRect at, const pictures::Picture& picture) {
  auto* p = new MyLabel(parent);
  p->setGeometry(at);
  p->setPicture(picture);
  return p;
}

MyLabel* Button(QWidget* parent, QRect at) {
  MyLabel* b = Plate(parent, at,
                     PaintLabelA(4, 1, at.width() + 1, at.height() + 1, look::kLightEdge,
                                 look::kButtonFill, look::kButtonFill));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

MyLabel* Picture(QWidget* parent, const QString& name, QPoint at) {
  const pictures::Picture picture = Picture(name);
  return Plate(parent, QRect(at, picture.size()), picture);
}

// The text is set after its font and auto-size, so callers can read the plate's size at once, as
// Cled_panel does to centre its captions.
MyLabel* Text(QWidget* parent, const QString& text, QPoint at, const QFont& font, const QColor& color) {
  auto* t = new MyLabel(parent);
  t->setFont(font);
  t->setForeColor(color);
  t->setAutoSize(true);
  t->setText(text);
  t->move(at);
  return t;
}

MyLabel* Text(QWidget* parent, const QString& text, QPoint at, double points, bool medium, const QColor& color) {
  return Text(parent, text, at, Font(points, medium), color);
}

}  // namespace look
