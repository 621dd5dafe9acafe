/*
 * Shows and edits the shift level, which is held in one byte of the model's image and not in the
 * slider. Pointer and key input end alike: a level is worked out, written to that byte, and
 * Update() redraws the knob from it. During a drag only the knob and its line move, and the byte
 * changes on release. Set() has to run first, because the other methods use the labels it creates.
 */
#include "lights/rpm/Csparkle.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include <chrono>

#include "device/SKelvane_Flash.h"
#include "editor/widgets/Look.h"
#include "lights/rules/RpmRules.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"

namespace {

long long NowMs() {
  using namespace std::chrono;
  // The steady clock is not moved by changes to the system time, so a press can't come out with a
  // negative length.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int kKnobSize = 20;
constexpr int kLineTop = 10;

}  // namespace

void Csparkle::Set() {
  base = new MyLabel(parent);
  // The knob's top runs from 0 to rpm::kKnobTravel, so the plane is one knob taller than the
  // travel.
  base->setGeometry(location.x(), location.y(), kKnobSize, rpm::kKnobTravel + kKnobSize);
  base->setFocusPolicy(Qt::ClickFocus);
  base->setPicture(look::Picture(QStringLiteral("sparkle_base.png")));

  l[1] = new MyLabel(base);  // tick at the top of the travel
  l[1]->setGeometry(3, 9, 14, 2);
  l[1]->setBackColor(Qt::white);
  // Presses on the tick, and likewise on the line, fall through to the plane, which takes the
  // focus.
  l[1]->setAttribute(Qt::WA_TransparentForMouseEvents);
  l[2] = new MyLabel(base);  // line from the tick down to the knob
  l[2]->setGeometry(8, kLineTop, 4, 3);
  l[2]->setBackColor(Qt::white);
  l[2]->setAttribute(Qt::WA_TransparentForMouseEvents);
  l[3] = new MyLabel(base);  // the knob; named, so a press leaves the focus to the plane
  l[3]->setName(QStringLiteral("knob"));
  // Starts at the bottom of the travel and stays there if the stored level is off, since Update()
  // doesn't move the knob then.
  l[3]->setGeometry(0, rpm::kKnobTravel, kKnobSize, kKnobSize);
  l[3]->raise();

  connect(l[3], &MyLabel::mouseDown, this, &Csparkle::OnKnobDown);
  connect(l[3], &MyLabel::mouseMove, this, &Csparkle::OnKnobMove);
  connect(l[3], &MyLabel::mouseUp, this, &Csparkle::OnKnobUp);
  connect(base, &MyLabel::keyPressed, this, [this](MyLabel*, QKeyEvent* e) {
    // Only a key pressed without modifiers that the slider has used is accepted.
    if (e->modifiers() == Qt::NoModifier && OnKey(e->key())) e->accept();
  });

  // Read as a slider of the level, 0 (off) to 10; the knob is its value.
  accessible::Traits level;
  level.role = QAccessible::Slider;
  level.name = [] { return QCoreApplication::translate("accessible", "Shift indicator row"); };
  level.range = accessible::Traits::Range{[this] { return int(rpm::ShownLevel(model->Image().at(img::kShiftLevel))); },
                                          [] { return 0; }, [] { return 10; }, [this](int v) {
                                            model->Image().at(img::kShiftLevel) = static_cast<uint8_t>(v);
                                            Update();
                                          }};
  accessible::Describe(base, std::move(level));
  for (MyLabel* part : {l[1], l[2], l[3]}) accessible::Hide(part);
  Update();
}

// The reference lets the limited level go back into the image. When off, the knob keeps its last
// row, and Space in OnKey() reads that row to switch on again.
void Csparkle::Update() {
  uint8_t& stored = model->Image().at(img::kShiftLevel);
  stored = rpm::ShownLevel(stored);
  if (stored == 0) {
    l[1]->hide();
    l[2]->hide();
    l[3]->setPicture(look::Picture(QStringLiteral("sparkle_off.png")));
    accessible::ValueChanged(base);
    return;
  }
  l[1]->show();
  l[2]->show();
  l[3]->setPicture(look::Picture(QStringLiteral("sparkle_on.png")));
  MoveKnob(rpm::KnobTop(stored));
  accessible::ValueChanged(base);
}

void Csparkle::MoveKnob(int top) {
  l[3]->move(0, top);
  // The line starts at y 10, so with this height it ends 13 pixels below the knob's top, behind
  // the raised knob, leaving no gap between them.
  l[2]->resize(l[2]->width(), top + 3);
}

// The event's position is relative to the knob, which itself moves during the drag, so it is
// mapped to the fixed plane first. With the knob at 100, grabbed at y 5 and the pointer now at y
// 25 within it, the result is 125 - 5 = 120, then limited to the travel.
int Csparkle::PointerTop(MyLabel* sender, const QMouseEvent* e) const {
  const QPoint on_base = sender->mapTo(base, e->position().toPoint());
  return rpm::ClampKnobTop(on_base.y() - mouse_location_to_controller.y());
}

void Csparkle::OnKnobDown(MyLabel*, QMouseEvent* e) {
  start = NowMs();
  mouse_down = true;
  // The grab point within the knob, which keeps the knob from jumping to the pointer when the drag
  // starts.
  mouse_location_to_controller = e->position().toPoint();
  base->setFocus(Qt::MouseFocusReason);
}

void Csparkle::OnKnobMove(MyLabel* sender, QMouseEvent* e) {
  if (!mouse_down) return;
  MoveKnob(PointerTop(sender, e));
}

void Csparkle::OnKnobUp(MyLabel* sender, QMouseEvent* e) {
  if (!mouse_down) return;
  mouse_down = false;
  end = NowMs();
  dur = end - start;
  // The press length, the level before the press and the row under the knob together decide
  // between a click that toggles and a drop on a row.
  const int level = rpm::ReleaseLevel(dur, model->Image().at(img::kShiftLevel), PointerTop(sender, e));
  model->Image().at(img::kShiftLevel) = static_cast<uint8_t>(level);
  Update();
}

bool Csparkle::OnKey(int key) {
  uint8_t& stored = model->Image().at(img::kShiftLevel);
  const int level = stored;
  const int at = std::max(level, 1);  // off: the knob's row counts as the lowest
  int target = 0;
  switch (key) {
    // From off, Up and Down both switch on at level 1; otherwise they stop at the ends, so Up at
    // the highest level stays there.
    case Qt::Key_Up: target = level == 0 ? 1 : std::min(at + 1, rpm::kMaxLevel); break;
    case Qt::Key_Down: target = level == 0 ? 1 : std::max(at - 1, 1); break;
    case Qt::Key_PageUp: target = rpm::kMaxLevel; break;
    case Qt::Key_PageDown: target = 1; break;
    case Qt::Key_Space:
      // A short click: a lit indicator goes off, an off one comes on at the knob's row.
      stored = static_cast<uint8_t>(rpm::ReleaseLevel(0, level, l[3]->y()));
      Update();
      return true;
    default: return false;
  }
  // A long drag dropped on the row.
  stored = static_cast<uint8_t>(rpm::ReleaseLevel(rpm::kShortClickMs, level, rpm::KnobTop(target)));
  Update();
  return true;
}
