// The shape of a see-through window: the opaque parts of its plates.
#include "shell/widgets/WindowShape.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include "shell/widgets/MyControls.h"

namespace {

// Where a picture stretched over `size` is opaque.
QRegion OpaquePart(const QImage& image, QSize size) {
  if (image.isNull()) return {};
  if (!image.hasAlphaChannel()) return QRegion(QRect(QPoint(), size));
  QImage fitted = image;
  fitted.setDevicePixelRatio(1);
  if (fitted.size() != size) fitted = fitted.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return QRegion(QBitmap::fromImage(fitted.createAlphaMask(Qt::ThresholdAlphaDither)));
}

class MaskFitter : public QObject {
 public:
  explicit MaskFitter(QWidget* form) : QObject(form), form_(form) { form->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == form_ && (e->type() == QEvent::Show || e->type() == QEvent::Resize)) {
      const QRegion shape = OpaqueShape(*form_);
      if (shape == QRegion(form_->rect())) form_->clearMask();
      else form_->setMask(shape);
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  QWidget* form_;
};

}  // namespace

QRegion OpaqueShape(const QWidget& form) {
  QRegion shape;
  for (QObject* child : form.children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow() || w->isHidden()) continue;
    const auto* plate = qobject_cast<const MyLabel*>(w);
    // A plate that paints all it covers needs no look at its picture.
    if (!plate || plate->backColor().alpha() >= 128 || w->testAttribute(Qt::WA_OpaquePaintEvent)) {
      shape += w->geometry();
      continue;
    }
    // The picture as the screen shows it, so that nothing more is decoded or drawn.
    shape += OpaquePart(plate->imageAt(form.devicePixelRatioF()), w->size()).translated(w->pos());
  }
  return shape;
}

void FitMaskToPlates(QWidget* form) {
  if (!form || form->findChild<MaskFitter*>(QString(), Qt::FindDirectChildrenOnly)) return;
  new MaskFitter(form);
}

void Transparent(QWidget* form) {
  if (!form) return;
  form->setWindowFlags(form->windowFlags() | Qt::FramelessWindowHint);
  form->setAttribute(Qt::WA_TranslucentBackground, false);
  // The key colour is the opaque backing; the mask hides where it would show.
  QPalette pal = form->palette();
  pal.setColor(QPalette::Window, QColor(kTransparencyKey));
  form->setPalette(pal);
  form->setAutoFillBackground(true);
  FitMaskToPlates(form);
}
