#include "editor/Clight_board.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {
constexpr int kLamp = 30;

// A lamp that draws its number over its disc itself, with the painter that
// drew the disc: a lamp that lights or goes dark repaints one plate, not two.
// The number is a hidden plate of the lamp's, which keeps its text, font and
// place.
class Lamp : public MyLabel {
 public:
  using MyLabel::MyLabel;
  MyLabel* number = nullptr;

 protected:
  void PaintOver(QPainter& p) override {
    if (!number) return;
    // As the number's own painter would: as it starts, and clipped to the
    // number's plate (on a screen of 1.5x, rounded to device pixels as Qt
    // rounds that plate's).
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setClipRect(number->geometry(), Qt::IntersectClip);
    number->DrawTextWith(p, QPointF(number->pos()));
    p.restore();
  }
};

}  // namespace

void Clight_board::Set() {
  if (bmp1.isNull()) bmp1 = PaintCircle(kLamp, 1, look::kLampOffEdge, look::kLampOff);
  if (bmp2.isNull()) bmp2 = PaintCircle(kLamp, 1, Qt::white, look::kLampOn);
  if (font == QFont()) font = look::Font(9);
  length = std::max(length, 0);
  width = std::max(width, 1);

  const QSize lamp = bmp1.size();
  const QFontMetrics metrics(font);
  for (int i = 0; i < length; ++i) {
    const int row = i / width, column = i % width;
    const QPoint at = location + QPoint((lamp.width() + gapx) * column, (lamp.height() + gapy) * row);
    auto* lamp_plate = new Lamp(parent);
    lamp_plate->setGeometry(QRect(at, lamp));
    lamp_plate->setImage(bmp1);
    // The number is centred on the lamp, one pixel right and down.
    auto* number = new MyLabel(lamp_plate);
    number->setFont(font);
    number->setText(QString::number(i + 1));
    const QSize text(metrics.horizontalAdvance(number->text()), metrics.height());
    number->setGeometry((lamp.width() - text.width()) / 2 + 1, (lamp.height() - text.height()) / 2 + 1,
                        text.width(), text.height());
    number->hide();
    lamp_plate->number = number;
    lamp_plate->setAccessibleName(number->text());
    l.push_back(lamp_plate);
    ltext.push_back(number);
  }
  temp.assign(static_cast<std::size_t>(length), 0);
}

int Clight_board::Update(const int32_t* input, int len) {
  if (!input) return 0;
  len = std::clamp(len, 0, static_cast<int>(l.size()));
  int redrawn = 0;
  for (int i = 0; i < len; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (input[i] == temp[k]) continue;
    temp[k] = input[i];
    l[k]->setImage(input[i] == 0 ? bmp1 : bmp2);
    ++redrawn;
  }
  return redrawn;
}
