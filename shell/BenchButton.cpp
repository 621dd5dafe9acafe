/*
 * Builds a button from three labels: a plate, a drawn icon and a caption. The caption is made
 * first, since its measured width sets the plate's, and then moved onto the plate. One release
 * handler serves all three and calls the given callback.
 */
#include "shell/BenchButton.h"

#include <QCoreApplication>

#include <QMouseEvent>
#include <QPainter>

#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

// Only marked here; AddBenchButton translates it when called, so both must name the same context.
constexpr const char* kCaption = QT_TRANSLATE_NOOP("BenchButton", "Bench Test");
constexpr const char* kTip =
    QT_TRANSLATE_NOOP("BenchButton", "Check every input of the wheel: buttons, toggles, paddles, knobs");

// A ticked box.
DrawnShape BenchIcon() {
  return PaintedShape({16, 16}, [](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.4));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    p.setPen(QPen(look::kAmber, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {{4.5, 8.2}, {7, 10.8}, {11.8, 5.2}};
    p.drawPolyline(tick, 3);
  });
}

}  // namespace

MyLabel* AddBenchButton(QWidget* background, std::function<void()> open) {
  MyLabel* caption = look::Text(background, QCoreApplication::translate("BenchButton", kCaption), {}, 10);
  const int width = 12 + 16 + 6 + caption->width() + 12;
  MyLabel* button = look::Button(background, {20, 11, width, 30});
  button->setToolTip(QCoreApplication::translate("BenchButton", kTip));
  auto* icon = new MyLabel(button);
  icon->setImage(BenchIcon());
  icon->setGeometry(12, 7, 16, 16);
  caption->setParent(button);
  caption->move(12 + 16 + 6, (30 - caption->height()) / 2);
  // In Qt setParent hides a widget, so the caption has to be shown again.
  caption->show();
  auto up = [button, open](MyLabel* sender, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // The point is relative to the sending label; mapped to the plate, a release outside it opens
    // nothing.
    if (button->rect().contains(sender->mapTo(button, e->position().toPoint())) && open) open();
  };
  // With button as context the connections end when it is destroyed, and the captured pointer with
  // them.
  QObject::connect(button, &MyLabel::mouseUp, button, up);
  QObject::connect(caption, &MyLabel::mouseUp, button, up);
  QObject::connect(icon, &MyLabel::mouseUp, button, up);
  return button;
}
