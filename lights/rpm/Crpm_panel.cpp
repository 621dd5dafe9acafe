#include "lights/rpm/Crpm_panel.h"
#include "shell/widgets/Backdrop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "device/CKelvane.h"
#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/ColorModel.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

std::array<uint8_t, img::kRpmMapSize> Crpm_panel::_rpm_map_temp{};
Crpm_panel* Crpm_panel::current_ = nullptr;

namespace {

// Page layout, in the page's pixels.
constexpr QPoint kGridAt{150, 104};
constexpr QPoint kStepsAt{45, 104};
constexpr QPoint kSparkleAt{571, 108};
constexpr QPoint kBlockAt{775, 135};
// The preview: its bar under the grid, the speed under the step boxes, its
// controls in the colour block's column (they give way to the block).
constexpr int kPreviewTop = 502;
constexpr QRect kPreviewControls{775, 72, 350, 433};
constexpr int kHeadingTop = 72;
constexpr int kButtonTop = 549;
constexpr int kButtonHeight = 36;
constexpr int kButtonMargin = 45;  // left of the first button, right of "Done"
constexpr int kButtonPad = 50;     // a button is this much wider than its caption

// The page's texts, in the interface's language.
struct Text {
  int label;
  const char* english;
};
constexpr Text kTexts[] = {
    {2, QT_TRANSLATE_NOOP("Crpm_panel", "RPM Light Map Setting")},
    {3, QT_TRANSLATE_NOOP("Crpm_panel", "RPM")},
    {4, QT_TRANSLATE_NOOP("Crpm_panel", "LED")},
    {5, QT_TRANSLATE_NOOP("Crpm_panel", "Shift Indicator")},
    {6, QT_TRANSLATE_NOOP("Crpm_panel", "RPM Table LED Setting")},
    {7, QT_TRANSLATE_NOOP("Crpm_panel", "Clear Configuration")},
    {8, QT_TRANSLATE_NOOP("Crpm_panel", "Restore to Previous Settings")},
    {9, QT_TRANSLATE_NOOP("Crpm_panel", "Done")},
};

// A plate's rounded background at its current size.
void PaintButton(MyLabel* plate, const QColor& fill) {
  plate->setImage(PaintLabelA(4, 0, plate->width() + 2, plate->height() + 2, fill, fill, fill));
}

}  // namespace

Crpm_panel::~Crpm_panel() {
  if (current_ == this) current_ = nullptr;
}

void Crpm_panel::Set() {
  current_ = this;
  // The hub's map, steps and level after a full read or a restore: the
  // page's "Restore to Previous Settings" goes back to them.
  connect(model, &HubModel::changed, this, [](const settings::KeySet&, settings::Origin why) {
    if (why != settings::Origin::kPage) UpdateSettings();
  });
  l[0] = base = new MyLabel(parent);
  base->setGeometry(kLeft, kTop, kWidth, kHeight);
  base->setPainted([] {  // when the page first opens
    return PaintLabelA(5, 1, kWidth, kHeight, look::kPanelFrame, look::kPanelFill, look::kPanelFill);
  });
  base->setFocusPolicy(Qt::ClickFocus);
  AttachBackdrop(base);

  l[1] = look::Plate(base, {20, 18, 30, 30}, look::Picture(QStringLiteral("back_2.png")));
  l[1]->setCursor(Qt::PointingHandCursor);

  l[2] = look::Text(base, {}, {}, 14, true);
  for (int i : {3, 4, 5, 6}) l[i] = look::Text(base, {}, {}, 10.5, false, look::kHeadingText);
  for (int i : {10, 11, 12}) {
    l[i] = new MyLabel(base);
    l[i]->setGeometry(0, kButtonTop, 120, kButtonHeight);
    l[i]->setCursor(Qt::PointingHandCursor);
    l[i - 3] = look::Text(l[i], {}, {}, 10, true);
  }
  l[9]->setForeColor(Qt::black);

  map.parent = base;
  map.model = model;
  map.location = kGridAt;
  map.Set();
  rpm_interval.parent = base;
  rpm_interval.model = model;
  rpm_interval.location = kStepsAt;
  rpm_interval.Set();
  sparkle.parent = base;
  sparkle.model = model;
  sparkle.location = kSparkleAt;
  sparkle.Set();
  led_panel.parent = base;
  led_panel.location = kBlockAt;
  led_panel.compact = true;
  led_panel.color = [this] { return Anchor(); };
  led_panel.Set();
  led_panel.l[0]->setFocusPolicy(Qt::ClickFocus);

  preview.settings = [this] { return Edited(); };
  preview.Set(base, {kGridAt.x(), kPreviewTop}, {kStepsAt.x(), kPreviewTop + 7}, kPreviewControls,
              kGridAt);

  connect(&map, &Cmap::cellDown, this, &Crpm_panel::OnCellDown);
  connect(&map, &Cmap::cellMove, this, &Crpm_panel::OnCellMove);
  connect(&map, &Cmap::cellUp, this, &Crpm_panel::OnCellUp);
  connect(qApp, &QApplication::focusChanged, this, &Crpm_panel::OnFocusChanged);
  connect(map.base, &MyLabel::keyPressed, this, [this](MyLabel*, QKeyEvent* e) {
    if (OnGridKey(e->key(), e->modifiers())) e->accept();
  });
  base->installEventFilter(this);
  Clickable(l[1], &Crpm_panel::OnDone);
  Clickable(l[10], &Crpm_panel::OnClear);
  Clickable(l[11], &Crpm_panel::OnReset);
  Clickable(l[12], &Crpm_panel::OnDone);
  WireColorSlots();

  LayOut();
  HideBlock();
  base->hide();
}

void Crpm_panel::Clickable(MyLabel* plate, void (Crpm_panel::*handler)()) {
  // A click is a left release over the plate (or its caption) it began on.
  auto up = [this, plate, handler](MyLabel* sender, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (!plate->rect().contains(sender->mapTo(plate, e->position().toPoint()))) return;
    (this->*handler)();
  };
  connect(plate, &MyLabel::mouseUp, this, up);
  for (QObject* child : plate->children())
    if (auto* caption = qobject_cast<MyLabel*>(child)) connect(caption, &MyLabel::mouseUp, this, up);
}

void Crpm_panel::Translate() {
  for (const Text& t : kTexts) l[t.label]->setText(tr(t.english));
  for (Ccolor_slot& s : led_panel.color_slot) {
    if (s.item_delete) s.item_delete->setText(QCoreApplication::translate("texts", "Delete"));
    if (s.item_add) s.item_add->setText(QCoreApplication::translate("texts", "Add"));
  }
  LayOut();
}

void Crpm_panel::LayOut() {
  l[2]->move(l[1]->x() + l[1]->width() + 12, l[1]->y() + (l[1]->height() - l[2]->height()) / 2);
  // Headings centred over their columns; the block's heading at its left.
  auto centre_over = [](MyLabel* heading, int left, int width) {
    heading->move(left + (width - heading->width()) / 2, kHeadingTop);
  };
  centre_over(l[3], kStepsAt.x(), 70);
  centre_over(l[4], kGridAt.x(), rpm::kPitchX * (rpm::kColumns - 1) + rpm::kFrameSize);
  centre_over(l[5], kSparkleAt.x(), 20);
  l[6]->move(kBlockAt.x() + 5, kHeadingTop);

  // Buttons as wide as their captions plus 50, captions centred; the second
  // 10 px right of the first, "Done" at the right.
  for (int i : {10, 11, 12}) {
    MyLabel* plate = l[i];
    MyLabel* caption = l[i - 3];
    plate->resize(caption->width() + kButtonPad, kButtonHeight);
    caption->move((plate->width() - caption->width()) / 2, (plate->height() - caption->height()) / 2);
  }
  l[10]->move(kButtonMargin, kButtonTop);
  l[11]->move(l[10]->x() + l[10]->width() + 10, kButtonTop);
  l[12]->move(kWidth - kButtonMargin - l[12]->width(), kButtonTop);
  PaintButton(l[10], look::kDarkButton);
  PaintButton(l[11], look::kDarkButton);
  PaintButton(l[12], look::kAmber);
}

void Crpm_panel::WireColorSlots() {
  if (wired_ || !led_panel.l[6]) return;
  wired_ = true;
  MyLabel* wheel = led_panel.l[6];
  connect(wheel, &MyLabel::mouseDown, this,
          [this](MyLabel*, QMouseEvent* e) { OnPaletteDown(e->position()); });
  for (MyLabel* part : {led_panel.l[6], led_panel.l[7]}) {
    connect(part, &MyLabel::mouseMove, this, [this, wheel](MyLabel* sender, QMouseEvent* e) {
      OnCursorMove(sender->mapTo(wheel, e->position()), e->buttons() != Qt::NoButton);
    });
  }
  connect(led_panel.l[5], &MyLabel::mouseUp, this, [this](MyLabel* sender, QMouseEvent* e) {
    if (sender->rect().contains(e->position().toPoint())) OnToggleLight();
  });
  led_panel.OnWheelKeys([this](QPointF pos) { OnCursorMove(pos, true); });
}

RpmSlotHooks Crpm_panel::SlotHooks() {
  RpmSlotHooks hooks;
  hooks.anchor_color = [this](double& H, double& S, double& V) {
    const SLedData a = Anchor();
    H = a.H;
    S = a.S;
    V = a.V;
  };
  hooks.pick = [this](const Sslot& slot) { return OnPickColor(slot); };
  return hooks;
}

void Crpm_panel::UpdateSettings() {
  Crpm_panel* page = current_;
  const SKelvane_Flash& image = (page ? *page->model : HubModel::Default()).Image();
  std::memcpy(_rpm_map_temp.data(), image.bytes() + img::kRpmMap, img::kRpmMapSize);
  if (!page) return;
  page->rpm_interval.Update();
  page->sparkle.Update();
  page->map.Update(0, 0, rpm::kColumns - 1, rpm::kRows - 1);
  page->Remember();
}

void Crpm_panel::Show() {
  HideBlock();
  Remember();
  base->show();
  base->raise();
  preview.Start();
}

RpmPreview::Settings Crpm_panel::Edited() const {
  RpmPreview::Settings s;
  const SKelvane_Flash& image = model->Image();
  std::memcpy(s.map.data(), image.bytes() + img::kRpmMap, img::kRpmMapSize);
  const std::array<uint16_t, rpm::kSteps> stored = rpm::StepsOf(image);
  for (int y = 0; y < rpm::kSteps; ++y) {
    // A box not holding a number (being typed in) counts as the stored step.
    const MyTextBoxA* box = rpm_interval.textbox[y];
    const std::optional<int> typed = box ? rpm::StepNumber(box->text().toStdString()) : std::nullopt;
    s.steps[y] = typed ? static_cast<uint16_t>(*typed) : stored[y];
  }
  s.level = image.at(img::kShiftLevel);
  return s;
}

void Crpm_panel::Remember() {
  std::memcpy(opened_map_.data(), model->Image().bytes() + img::kRpmMap, img::kRpmMapSize);
  for (int y = 0; y < rpm::kSteps; ++y)
    opened_steps_[y] = rpm_interval.textbox[y] ? rpm_interval.textbox[y]->text() : QString();
  opened_level_ = model->Image().at(img::kShiftLevel);
}

bool Crpm_panel::HasUnsentEdits() const {
  if (!base || base->isHidden()) return false;  // "Done" sent what the page had
  if (std::memcmp(opened_map_.data(), model->Image().bytes() + img::kRpmMap, img::kRpmMapSize) != 0) return true;
  if (model->Image().at(img::kShiftLevel) != opened_level_) return true;
  for (int y = 0; y < rpm::kSteps; ++y)
    if (rpm_interval.textbox[y] && rpm_interval.textbox[y]->text() != opened_steps_[y]) return true;
  return false;
}

// ---- The grid ----

SLedData Crpm_panel::Anchor() const { return map.Stored(x1, y1); }

void Crpm_panel::SelectSelection() { map.Select(x1, y1, x2, y2); }

void Crpm_panel::OnCellDown(rpm::Cell cell, QMouseEvent*) {
  pressing_ = true;
  x1 = cell.x;
  y1 = cell.y;
  // The block shows the anchor's colour; the current colour stays.
  led_panel.ShowColor(Anchor());
}

void Crpm_panel::OnCellMove(rpm::Cell cell, QMouseEvent*) {
  if (!pressing_) return;
  if (cell.x == x2 && cell.y == y2) return;
  x2 = cell.x;
  y2 = cell.y;
  SelectSelection();
}

void Crpm_panel::OnCellUp(rpm::Cell cell, QMouseEvent*) {
  if (!pressing_) return;
  pressing_ = false;
  x2 = cell.x;
  y2 = cell.y;
  ShowBlock();
  SelectSelection();
}

// ---- The colour block and its focus rule ----

void Crpm_panel::ShowBlock() {
  block_shown_ = true;
  preview.SetControlsShown(false);
  l[6]->show();
  led_panel.l[0]->show();
  led_panel.l[0]->raise();
  led_panel.l[0]->setFocus(Qt::OtherFocusReason);
}

void Crpm_panel::HideBlock() {
  block_shown_ = false;
  preview.SetControlsShown(true);
  l[6]->hide();
  led_panel.l[0]->hide();
  map.Select(rpm::kNoCell, rpm::kNoCell, rpm::kNoCell, rpm::kNoCell);
}

bool Crpm_panel::eventFilter(QObject* watched, QEvent* e) {
  // However the page is put away (not merely minimised with the window), the
  // block waits for the next selection.
  if (watched == base && e->type() == QEvent::Hide && !e->spontaneous()) {
    if (block_shown_) HideBlock();
    preview.Stop();
  }
  return QObject::eventFilter(watched, e);
}

void Crpm_panel::OnFocusChanged(QWidget*, QWidget* now) {
  // The block stays while the focus rests on it or its parts; the focus
  // going anywhere else on the page hides it and clears the selection.
  // The grid holding the keyboard's focus keeps it: the keys edit the selection.
  if (!block_shown_ || now == nullptr || !base->isAncestorOf(now)) return;
  if (now == led_panel.l[0] || led_panel.l[0]->isAncestorOf(now)) return;
  if (now == map.base && (grid_keys_ || map.base->keyboardFocused())) return;
  HideBlock();
}

bool Crpm_panel::OnGridKey(int key, Qt::KeyboardModifiers mods) {
  const bool extend = mods == Qt::ShiftModifier;
  if (mods != Qt::NoModifier && !extend) return false;
  // From the selection's end cell; with none shown, the first key selects it.
  int x = std::clamp(x2, 0, rpm::kColumns - 1), y = std::clamp(y2, 0, rpm::kRows - 1);
  const bool moves = block_shown_;
  switch (key) {
    case Qt::Key_Left: x -= moves; break;
    case Qt::Key_Right: x += moves; break;
    case Qt::Key_Up: y -= moves; break;
    case Qt::Key_Down: y += moves; break;
    case Qt::Key_Home: x = 0; break;
    case Qt::Key_End: x = rpm::kColumns - 1; break;
    case Qt::Key_PageUp: y = 0; break;
    case Qt::Key_PageDown: y = rpm::kRows - 1; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: break;  // selects the cell, as a click on it
    default: return false;
  }
  const rpm::Cell to{std::clamp(x, 0, rpm::kColumns - 1), std::clamp(y, 0, rpm::kRows - 1)};
  // As the pointer does it: a click on the cell, or with Shift a drag from the anchor to it.
  grid_keys_ = true;
  const rpm::Cell from = extend && block_shown_ ? rpm::Cell{x1, y1} : to;
  OnCellDown(from, nullptr);
  if (extend) OnCellMove(to, nullptr);
  OnCellUp(to, nullptr);
  map.base->setFocus(Qt::TabFocusReason);
  grid_keys_ = false;
  return true;
}

std::vector<QWidget*> Crpm_panel::KeyOrder() const {
  std::vector<QWidget*> order{l[1]};
  // The step boxes top to bottom, the grid and its colour block, the shift indicator.
  std::vector<QWidget*> steps(rpm_interval.textbox.begin(), rpm_interval.textbox.end());
  std::stable_sort(steps.begin(), steps.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  order.insert(order.end(), steps.begin(), steps.end());
  order.push_back(map.base);
  const std::vector<QWidget*> block = led_panel.KeyOrder();
  order.insert(order.end(), block.begin(), block.end());
  order.push_back(sparkle.base);
  // The preview's controls (shown while no selection is coloured), then the buttons.
  order.insert(order.end(), {preview.buttons[0], preview.buttons[1], preview.sweep.minus, preview.sweep.add,
                             preview.hold.minus, preview.hold.add, l[10], l[11], l[12]});
  std::erase(order, nullptr);
  return order;
}

void Crpm_panel::SwitchOnIfAnchorOff() {
  if (Anchor().V != 0) return;
  led_panel.ShowSwitch(true);
  map.SetV(x1, y1, x2, y2, 100);
}

void Crpm_panel::OnPaletteDown(QPointF pos) {
  SwitchOnIfAnchorOff();
  led_panel.PlaceCursor(PressOnPalette(led_panel.drag, pos.x(), pos.y()));
}

void Crpm_panel::OnCursorMove(QPointF pos, bool button_held) {
  if (!button_held || !led_panel.drag.mouse_down) return;
  SwitchOnIfAnchorOff();
  const std::optional<CursorMove> move = MoveCursor(led_panel.drag, pos.x(), pos.y());
  if (!move) return;
  led_panel.PlaceCursor(move->corner);
  const SLedData stored = ToStored(move->H, move->S, 100);
  // The selection shows the colour at full value, whatever each cell's own V.
  const QColor color = ToQColor(HSVtoRGB(stored.H, stored.S, 100));
  led_panel.PaintCursor(color);
  map.SetColor(x1, y1, x2, y2, color, stored.H, stored.S);
}

void Crpm_panel::OnToggleLight() {
  const SLedData a = Anchor();
  const uint8_t V = a.V == 0 ? 100 : 0;
  led_panel.ShowSwitch(V != 0);
  map.SetV(x1, y1, x2, y2, V);
  led_panel.PlaceCursor(CornerOf(a.H, a.S));
  led_panel.PaintCursor(ToQColor(HSVtoRGB(a.H, a.S, V)));
}

QColor Crpm_panel::OnPickColor(const Sslot& slot) {
  const QColor color = ToQColor(HSVtoRGB(slot.H, slot.S, 100));
  // Only a selection with its block open is coloured.
  if (!block_shown_) return color;
  SwitchOnIfAnchorOff();
  map.SetColor(x1, y1, x2, y2, color, slot.H, slot.S);
  return color;
}

// ---- The buttons ----

void Crpm_panel::OnClear() { map.SetV(0, 0, rpm::kColumns - 1, rpm::kRows - 1, 0); }

void Crpm_panel::OnReset() {
  std::memcpy(model->Image().bytes() + img::kRpmMap, _rpm_map_temp.data(), img::kRpmMapSize);
  map.Update(0, 0, rpm::kColumns - 1, rpm::kRows - 1);
}

void Crpm_panel::OnDone() {
  // A focused step box loses the focus first and corrects itself.
  if (parent) parent->setFocus(Qt::OtherFocusReason);
  HideBlock();
  base->hide();

  // Eight map pages, then the steps. The link sends them from its own
  // thread and leaves the hub its pause after each page, measured from the
  // end of that page's send, so the window does not wait for them.
  settings::KeySet edited{settings::At(img::kRpmMap)};
  if (rpm_interval.Store()) edited.Add(settings::At(img::kRpmSteps));
  model->Commit(edited);
}
