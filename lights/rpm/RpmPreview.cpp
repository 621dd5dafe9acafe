/*
 * Works out how the row of lamps under the map looks at one engine speed and shows it with a
 * readout, a row mark and a line of text. Tick() does the work: it takes the speed from the sweep,
 * the live value or the held value, derives the lights from the settings callback and refreshes
 * what changed. The timer, SetMode() and Hold() all lead to it, while SetLiveSpeed() and
 * SetSweepSeconds() only store values for the next tick. Set() builds the widgets and must come
 * before Start(). Sweep progress is kept as a start time on one running clock, so mode and length
 * changes move that start time to keep the speed steady.
 */
#include "lights/rpm/RpmPreview.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "editor/widgets/Look.h"
#include "lights/color/Cled_panel.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/ColorModel.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

// The page's texts, in the interface's language where they are shown.
constexpr const char* kHeading = QT_TRANSLATE_NOOP("RpmPreview", "Preview");
// The order is fixed: MakeButton() and PaintButtons() take index 0 as the sweep and index 1 as
// live. The macro only marks the texts for translation; the lookup happens where they are shown.
constexpr const char* kButtons[2] = {QT_TRANSLATE_NOOP("RpmPreview", "Preview sweep"),
                                     QT_TRANSLATE_NOOP("RpmPreview", "Live")};
constexpr const char* kSweepCaption = QT_TRANSLATE_NOOP("RpmPreview", "Sweep: %1 s up and down");
constexpr const char* kHoldCaption = QT_TRANSLATE_NOOP("RpmPreview", "Hold a speed (drag, or \u2212 and +)");
constexpr const char* kLiveWaiting = QT_TRANSLATE_NOOP("RpmPreview", "Live: waiting for the hub's engine speed");

// The bar: nine lamps lined up with the grid's columns.
constexpr int kBarPad = 8;
// Nine columns have eight pitches between them, plus one frame for the last column and the padding
// at both ends.
constexpr int kBarWidth = rpm::kPitchX * (rpm::kColumns - 1) + rpm::kFrameSize + 2 * kBarPad;
constexpr int kBarHeight = rpm::kLampSize + 2 * kBarPad;

}  // namespace

void RpmPreview::Set(QWidget* page, QPoint bar_at, QPoint readout_at, QRect area, QPoint grid_at) {
  grid_at_ = grid_at;
  row_mark = look::Plate(page, {grid_at.x() - 12, grid_at.y(), 4, rpm::kFrameSize},
                         PaintLabelA(2, 0, 4, rpm::kFrameSize, look::kAmber, look::kAmber, look::kAmber));
  row_mark->hide();
  // Moved left by the padding that PaintBar() adds again, so the first lamp's column starts
  // exactly at bar_at.x().
  bar = look::Plate(page, {bar_at.x() - kBarPad, bar_at.y(), kBarWidth, kBarHeight});
  readout = look::Text(page, QCoreApplication::translate("RpmPreview", "0 rpm"), readout_at, 10.5, true, look::kAmber);

  controls = look::Plate(page, area);
  look::Text(controls, QCoreApplication::translate("RpmPreview", kHeading), {5, 0}, 10.5, false, look::kHeadingText);
  int x = 5;
  // The buttons are as wide as their translated captions, so each one is placed 10 pixels after
  // the end of the one before.
  for (int i = 0; i < 2; ++i) x += MakeButton(i, QCoreApplication::translate("RpmPreview", kButtons[i]), {x, 30})->width() + 10;

  MyLabel* sweep_caption = look::Text(controls, QCoreApplication::translate("RpmPreview", kSweepCaption).arg(kStartSweepS), {5, 82}, 10,
                                      false, look::kPreviewText);
  sweep.parent = controls;
  sweep.location = QPoint(0, 104);
  sweep.min = kMinSweepS;
  sweep.max = kMaxSweepS;
  sweep.value = kStartSweepS;
  sweep.Set();
  // Reads the caption when asked, so the name carries the current number of seconds.
  sweep.name = [sweep_caption] { return sweep_caption->text(); };
  auto on_sweep = [this, sweep_caption](int v) {
    SetSweepSeconds(v);
    sweep_caption->setText(QCoreApplication::translate("RpmPreview", kSweepCaption).arg(v));
  };
  connect(&sweep, &Ctrackbar::moved, this, on_sweep);
  connect(&sweep, &Ctrackbar::added, this, on_sweep);
  connect(&sweep, &Ctrackbar::minused, this, on_sweep);

  MyLabel* hold_caption = look::Text(controls, QCoreApplication::translate("RpmPreview", kHoldCaption), {5, 152}, 10,
                                     false, look::kPreviewText);
  hold.parent = controls;
  hold.location = QPoint(0, 174);
  hold.min = 0;
  // A starting range only; once settings are available, Tick() replaces it with the top of the
  // sweep or the held speed, whichever is higher.
  hold.max = 10000;
  hold.value = 0;
  hold.Set();
  hold.name = [hold_caption] { return hold_caption->text(); };
  auto on_hold = [this](int v) { Hold(v); };
  connect(&hold, &Ctrackbar::moved, this, on_hold);
  connect(&hold, &Ctrackbar::added, this, on_hold);
  connect(&hold, &Ctrackbar::minused, this, on_hold);

  row_text = look::Text(controls, {}, {5, 226}, 10);
  assumption = new QLabel(QCoreApplication::translate("RpmPreview", rpm::kShiftLightsAssumption), controls);
  assumption->setGeometry(5, 256, area.width() - 10, 40);
  assumption->setWordWrap(true);
  assumption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  assumption->setFont(look::Font(9));
  assumption->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(look::kRestingText)));

  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(clock_.elapsed()); });
  clock_.start();
  PaintButtons();
  // Paints the first state if the settings callback is already in place. Without it Tick() returns
  // early, and the tick in Start() or a later one does the first painting.
  Tick(0);
}

MyLabel* RpmPreview::MakeButton(int i, const QString& caption, QPoint at) {
  // The caption is made first because its width sets the button's: 18 pixels are left on either
  // side.
  MyLabel* text = look::Text(controls, caption, {}, 10, true);
  MyLabel* b = buttons[i] = new MyLabel(controls);
  b->setGeometry(at.x(), at.y(), text->width() + 36, 32);
  b->setCursor(Qt::PointingHandCursor);
  text->setParent(b);
  text->move((b->width() - text->width()) / 2, (b->height() - text->height()) / 2);
  // Changing a widget's parent hides it, so the caption has to be shown again.
  text->show();
  auto up = [this, i, b](MyLabel* sender, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // The release may come from the caption or the button, so its position is mapped to the
    // button. Letting go outside the button cancels the press.
    if (!b->rect().contains(sender->mapTo(b, e->position().toPoint()))) return;
    const Mode m = i == 0 ? Mode::kSweep : Mode::kLive;
    // A second press on the running mode stops it where it is.
    SetMode(mode_ == m ? Mode::kHold : m);
  };
  connect(b, &MyLabel::mouseUp, this, up);
  connect(text, &MyLabel::mouseUp, this, up);
  return b;
}

// While a speed is held, neither button is lit. The captions are not stored anywhere, so they are
// found as the button's children.
void RpmPreview::PaintButtons() {
  for (int i = 0; i < 2; ++i) {
    const bool on = (i == 0 && mode_ == Mode::kSweep) || (i == 1 && mode_ == Mode::kLive);
    MyLabel* b = buttons[i];
    const QColor fill = on ? look::kAmber : look::kDarkButton;
    b->setImage(PaintLabelA(4, 0, b->width() + 2, b->height() + 2, fill, fill, fill));
    for (QObject* child : b->children())
      if (auto* caption = qobject_cast<MyLabel*>(child)) caption->setForeColor(on ? Qt::black : Qt::white);
  }
}

// Ticks at once instead of leaving old lights up until the first timer interval has passed.
void RpmPreview::Start() {
  if (!clock_.isValid()) clock_.start();
  timer_.start();
  Tick(clock_.elapsed());
}

// The clock runs on while the timer is stopped, so after Start() a sweep stands where it would
// have been had it never paused.
void RpmPreview::Stop() { timer_.stop(); }

void RpmPreview::SetControlsShown(bool shown) {
  if (controls) controls->setVisible(shown);
}

void RpmPreview::SetLiveSpeed(int rpm) {
  live_speed_ = std::max(0, rpm);
  // The arrival time lets ShowRowText() tell when the live speed has gone stale.
  live_at_ms_ = clock_.isValid() ? clock_.elapsed() : 0;
}

void RpmPreview::SetMode(Mode m) {
  if (m == Mode::kSweep && settings) {
    // The sweep goes on up from the speed shown.
    const Settings s = settings();
    const long long top = rpm::SweepTop(s.steps);
    // Sets the start time back by the part of the rising half already covered. At 2000 rpm with a
    // top of 8000 and a 10 s sweep that is 2000 * 5000 / 8000 = 1250 ms. A speed above the top
    // begins at the peak. The top must be above 0, as it is the divisor.
    sweep_origin_ms_ = now_ms_ - std::min<long long>(speed_, top) * (sweep_ms_ / 2) / top;
  }
  // Stopping a sweep or live view holds the speed shown at that moment.
  if (m == Mode::kHold) held_ = speed_;
  mode_ = m;
  if (buttons[0]) PaintButtons();
  Tick(now_ms_);
}

// Sets the mode directly, because SetMode() would overwrite the new held speed with the one still
// shown.
void RpmPreview::Hold(int rpm) {
  held_ = std::max(0, rpm);
  mode_ = Mode::kHold;
  if (buttons[0]) PaintButtons();
  Tick(now_ms_);
}

void RpmPreview::SetSweepSeconds(int s) {
  const int ms = std::clamp(s, kMinSweepS, kMaxSweepS) * 1000;
  if (ms == sweep_ms_) return;
  // Keep the speed where it is: the phase is carried over to the new length.
  const long long phase = now_ms_ - sweep_origin_ms_;
  // The second modulo keeps the result from 0 up to the sweep length even if the phase is
  // negative.
  const long long within = ((phase % sweep_ms_) + sweep_ms_) % sweep_ms_;
  // Going from 10 s to 5 s at 2000 ms into the sweep gives 2000 * 5000 / 10000 = 1000 ms, a fifth
  // of the way in both cases. The old length is needed here, so it is replaced only afterwards.
  sweep_origin_ms_ = now_ms_ - within * ms / sweep_ms_;
  sweep_ms_ = ms;
}

void RpmPreview::Tick(long long ms) {
  // Stored before the early return, so the other methods have the current time even without
  // settings.
  now_ms_ = ms;
  if (!settings) return;
  const Settings s = settings();
  switch (mode_) {
    case Mode::kSweep: speed_ = rpm::SweepSpeed(s.steps, ms - sweep_origin_ms_, sweep_ms_); break;
    case Mode::kLive: speed_ = live_speed_; break;
    case Mode::kHold: speed_ = held_; break;
  }
  const rpm::ShiftLights now = rpm::LightsAt(s.map, s.steps, s.level, speed_, rpm::FlashLit(ms));
  // The bar and mark are redone only when the row, the flashing or a lamp's colour differs, as
  // this runs on every timer tick. Until PaintBar() has run once, painted_ forces the painting.
  bool same = painted_ && now.row == shown_.row && now.flashing == shown_.flashing;
  for (int x = 0; same && x < rpm::kColumns; ++x)
    same = std::memcmp(&now.lights[x], &shown_.lights[x], sizeof(SLedData)) == 0;
  shown_ = now;
  if (!same) {
    PaintBar();
    // A negative row means the speed is below the bottom step, so there is no row to mark.
    row_mark->setVisible(shown_.row >= 0);
    if (shown_.row >= 0) row_mark->move(row_mark->x(), grid_at_.y() + rpm::kPitchY * shown_.row);
  }
  const QString text = QCoreApplication::translate("RpmPreview", "%1 rpm").arg(speed_);
  if (readout->text() != text) readout->setText(text);
  // The hold slider shows the speed however it is set, unless it is being dragged.
  const int top = std::max(rpm::SweepTop(s.steps), held_);
  if (!hold.mouse_down && (hold.max != top || hold.value != speed_)) {
    hold.max = top;
    // A live speed can exceed the range, and the knob then rests at its end while the readout
    // gives the true speed.
    hold.value = std::min(speed_, top);
    hold.Update();
  }
  ShowRowText(s);
}

void RpmPreview::ShowRowText(const Settings& s) {
  QString text;
  // SetLiveSpeed() never stores a negative time, so a negative one means no speed has arrived yet.
  // Only the text changes here: the bar keeps showing the last live speed.
  if (mode_ == Mode::kLive && (live_at_ms_ < 0 || now_ms_ - live_at_ms_ > kLiveStaleMs)) {
    text = QCoreApplication::translate("RpmPreview", kLiveWaiting);
  } else if (shown_.row < 0) {
    // The steps are stored in the grid's order from the top down, so the last one is the lowest
    // row's.
    text = QCoreApplication::translate("RpmPreview", "Below the bottom step (%1 rpm): all dark").arg(s.steps[rpm::kSteps - 1]);
  } else {
    text = QCoreApplication::translate("RpmPreview", "The %1 rpm row").arg(s.steps[static_cast<std::size_t>(shown_.row)]);
    if (shown_.flashing) text += QCoreApplication::translate("RpmPreview", ", flashing: the shift row is reached");
  }
  if (row_text->text() != text) row_text->setText(text);
}

void RpmPreview::PaintBar() {
  painted_ = true;
  // The painting function gets its own copy of the lights and doesn't depend on this object.
  const rpm::ShiftLights lights = shown_;
  bar->setImage(PaintedShape({kBarWidth, kBarHeight}, [lights](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look::kMeterEdge, 1));
    p.setBrush(look::kMeterFill);
    // The half-pixel inset puts the one-pixel outline on whole pixels, and a radius of half the
    // height makes the ends round.
    p.drawRoundedRect(QRectF(0.5, 0.5, kBarWidth - 1, kBarHeight - 1), kBarHeight / 2.0, kBarHeight / 2.0);
    p.setPen(Qt::NoPen);
    for (int x = 0; x < rpm::kColumns; ++x) {
      const SLedData& c = lights.lights[static_cast<std::size_t>(x)];
      p.setBrush(ToQColor(HSVtoRGB(c.H, c.S, c.V)));
      // Uses the grid's pitch and lamp inset, so each lamp sits under its own column.
      p.drawEllipse(QRectF(kBarPad + rpm::kPitchX * x + rpm::kLampInset, kBarPad, rpm::kLampSize, rpm::kLampSize));
    }
  }));
}
