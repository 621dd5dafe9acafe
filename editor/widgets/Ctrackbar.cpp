/*
 * Builds a slider from nested plates and turns drags, icon clicks, keys and screen-reader input
 * into changes of one integer. Each of these paths stores the new `value`, calls Update() to place
 * the knobs, the fill and the tip, and then emits a signal, so handlers run once the plates
 * already match. Icon and arrow steps report `added` or `minused`; drags, jumps and the screen
 * reader report `moved`. An owner that assigns `value`, `min` or `max` itself has to call Update()
 * afterwards, which emits nothing.
 */
#include "editor/widgets/Ctrackbar.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>

#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace trackbar {

// Value 50 in 0..100 gives 50 * 263 / 100 = 131. An empty or reversed range returns first, since
// it would divide by zero or break std::clamp; the 64-bit arithmetic keeps wide ranges from
// overflowing.
int KnobPos(int value, int min, int max) {
  if (max <= min) return 0;
  const long long v = std::clamp(value, min, max);
  return static_cast<int>((v - min) * kTravel / (static_cast<long long>(max) - min));
}

// In 0..100, x = 131 gives 100 * 131 / 263 = 49; the division rounds down, so 100 is reached only
// at x = 263.
int DragValue(int x, int min, int max) {
  x = std::clamp(x, 0, kTravel);
  return static_cast<int>((static_cast<long long>(max) - min) * x / kTravel + min);
}

}  // namespace trackbar

using namespace trackbar;

namespace {
constexpr int kTipWidth = 36, kTipHeight = 20;
}  // namespace

void Ctrackbar::Set() {
  base = look::Plate(parent, {location.x(), location.y(), 345, 30});
  minus = look::Plate(base, {7, 6, 18, 18}, look::Picture(QStringLiteral("minus_icon.png")));
  add = look::Plate(base, {319, 5, 18, 18}, look::Picture(QStringLiteral("add_icon.png")));
  back_container = look::Plate(base, {32, 8, kTrackWidth, kTrackHeight},
                               look::Picture(QStringLiteral("trackbar_base_1.png")));
  const DrawnShape knob = PaintCircle(kKnob, 1, Qt::black, Qt::white);
  back_slider = look::Plate(back_container, {0, 0, kKnob, kKnob}, knob);
  // Ends at the knob's centre and lies over back_slider, so a press on the knob's left half meets
  // fore_slider and one on the right half back_slider; both therefore need the drag handlers.
  fore_container = look::Plate(back_container, {0, 0, kKnob / 2, kTrackHeight});
  fore_bar = look::Plate(fore_container, {0, 0, kTrackWidth, kTrackHeight},
                         look::Picture(QStringLiteral("trackbar_base_2.png")));
  fore_slider = look::Plate(fore_bar, {0, 0, kKnob, kKnob}, knob);
  // Named plates leave the keyboard focus where it is.
  for (MyLabel* knob_part : {back_slider, fore_slider}) {
    knob_part->setName(QStringLiteral("slider"));
    connect(knob_part, &MyLabel::mouseDown, this, &Ctrackbar::OnSliderDown);
    connect(knob_part, &MyLabel::mouseMove, this, &Ctrackbar::OnSliderMove);
    connect(knob_part, &MyLabel::mouseUp, this, &Ctrackbar::OnSliderUp);
  }
  connect(add, &MyLabel::mouseUp, this, [this] { OnAdd(); });
  connect(minus, &MyLabel::mouseUp, this, [this] { OnMinus(); });
  for (MyLabel* part : {minus, add, back_container}) {
    connect(part, &MyLabel::keyPressed, this, [this](MyLabel*, QKeyEvent* e) {
      if (e->modifiers() == Qt::NoModifier && OnKey(e->key())) e->accept();
    });
  }

  // Above the track, on the slider's parent so that it may stand outside it.
  value_tip = look::Plate(parent, {0, 0, kTipWidth, kTipHeight}, PaintLabelA(4, 0, kTipWidth, kTipHeight, look::kSliderTip, look::kSliderTip, look::kSliderTip));
  value_tip->setName(QStringLiteral("slider"));
  value_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
  value_text_ = look::Text(value_tip, {}, {}, 9, true);
  value_tip->hide();

  accessible::Traits slider;
  slider.role = QAccessible::Slider;
  slider.name = [this] { return name ? name() : QString(); };
  // The getters read the fields at each query, so later changes of min and max count. The setter
  // emits even when the value stays the same, unlike JumpTo().
  slider.range = accessible::Traits::Range{
      [this] { return value; }, [this] { return min; }, [this] { return max; }, [this](int v) {
        value = std::clamp(v, min, max);
        Update();
        emit moved(value);
      }};
  accessible::Describe(base, std::move(slider));
  accessible::Hide(back_container);  // the track and knob: the slider's value
  accessible::Hide(value_tip);
  Update();
}

bool Ctrackbar::ValueShown() const { return value_tip && !value_tip->isHidden(); }

void Ctrackbar::PlaceValueTip() {
  if (!ValueShown()) return;
  value_text_->setText(QString::number(value));
  value_text_->move((kTipWidth - value_text_->width()) / 2, (kTipHeight - value_text_->height()) / 2);
  // The tip is a child of `parent`, not of the track, so the knob's position has to be mapped
  // there.
  const QPoint knob = back_slider->mapTo(parent, QPoint(kKnob / 2, 0));
  value_tip->move(knob.x() - kTipWidth / 2, knob.y() - kTipHeight - 6);
  value_tip->raise();
}

void Ctrackbar::Update() {
  // Before Set() there is nothing to place; `value` is kept and shown by the call at the end of
  // Set().
  if (!back_slider) return;
  const int pos = KnobPos(value, min, max);
  // The fill reaches the knob's centre; the knob's copy in it sits on the knob.
  fore_container->setGeometry(0, 0, kKnob / 2 + pos, kTrackHeight);
  back_slider->move(pos, 0);
  fore_slider->move(pos, 0);
  PlaceValueTip();
  accessible::ValueChanged(base);
}

void Ctrackbar::OnSliderDown(MyLabel*, QMouseEvent* e) {
  mouse_down = true;
  mouse_location_to_controller = e->position().toPoint();
  // Shown before it is placed, because PlaceValueTip() returns at once for a hidden tip.
  if (value_tip) value_tip->show();
  PlaceValueTip();
}

void Ctrackbar::OnSliderMove(MyLabel* sender, QMouseEvent* e) {
  if (!mouse_down || !sender) return;
  // The event's position is relative to a knob that moves during the drag; the track stands still,
  // so its pixels are used.
  DragTo(sender->mapTo(back_container, e->position()).toPoint().x());
}

void Ctrackbar::OnSliderUp(MyLabel*, QMouseEvent*) {
  mouse_down = false;
  if (value_tip) value_tip->hide();
}

void Ctrackbar::DragTo(int track_x) {
  if (!mouse_down) return;
  // Subtracting the grab point keeps the knob from jumping to the pointer: gripped at 4 with the
  // pointer at 135, its left edge goes to 131.
  value = DragValue(track_x - mouse_location_to_controller.x(), min, max);
  Update();
  emit moved(value);
}

void Ctrackbar::OnAdd() {
  if (value + 1 > max) return;
  ++value;
  Update();
  emit added(value);
}

void Ctrackbar::OnMinus() {
  if (value - 1 < min) return;
  --value;
  Update();
  emit minused(value);
}

// Returns true for a slider key even at a bound, where nothing moves, so the caller still accepts
// the event.
bool Ctrackbar::OnKey(int key) {
  constexpr int kPage = 10;
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down: OnMinus(); return true;
    case Qt::Key_Right:
    case Qt::Key_Up: OnAdd(); return true;
    case Qt::Key_PageDown: JumpTo(value - kPage); return true;
    case Qt::Key_PageUp: JumpTo(value + kPage); return true;
    case Qt::Key_Home: JumpTo(min); return true;
    case Qt::Key_End: JumpTo(max); return true;
    default: return false;
  }
}

// Callers may pass a value out of range: Page Up at 95 of 100 asks for 105, lands on 100 and emits
// once; pressed again it does nothing.
void Ctrackbar::JumpTo(int v) {
  v = std::clamp(v, min, max);
  if (v == value) return;  // at the bound the knob does not move
  value = v;
  Update();
  emit moved(value);
}
