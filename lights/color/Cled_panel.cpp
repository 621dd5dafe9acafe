/*
 * Builds one colour editor block and keeps its plates in step with a few public fields. Set()
 * creates the plates; afterwards a caller changes is_input or is_blink and calls Update(), or
 * hands a colour to ShowColor(). The cursor's press and release only change the drag record, and
 * the movement between them is not handled here. Slot contents are shared by the editors, and
 * Update() refreshes just the slot that the shared color_id selects. Keys are turned into the
 * clicks and drags the mouse would make.
 */
#include "lights/color/Cled_panel.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>

#include "editor/widgets/Ccombobox.h"
#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

constexpr int kTabTop = 6;
constexpr int kUnderline = 4;
// Marks are placed by their centre; the chosen one is larger.
constexpr QPoint kOnMark{214, 62};
constexpr QPoint kFlashMark{268, 62};

QFont TabFont(bool chosen) { return look::Font(10.5, chosen); }
QFont CaptionFont() { return look::Font(10); }

}  // namespace

QRect ChoiceMarkRect(QPoint centre, bool chosen) {
  if (!chosen) return {centre.x() - 6, centre.y() - 6, 12, 12};
  // PaintCircle(12, 3) draws its dot and ring around (4, 4) of the picture,
  // not its middle; the 16-px mark is placed so that point meets the centre.
  constexpr int kDia = 12, kPen = 3, kSide = 16;
  // In whole numbers: (2 + 6) * 16 / 24 = 5, the drawn centre (4, 4) scaled to the 16-px mark.
  // Around (214, 62) the chosen mark therefore starts at (209, 57), the other at (208, 56).
  constexpr int kDrawn = (kPen / 2 * 2 + (kDia - 2 * kPen)) * kSide / (2 * kDia);
  return {centre.x() - kDrawn, centre.y() - kDrawn, kSide, kSide};
}

void ShowChoiceMark(MyLabel* mark, QPoint centre, bool chosen) {
  if (!mark) return;
  mark->setGeometry(ChoiceMarkRect(centre, chosen));
  mark->setImage(chosen ? PaintCircle(12, 3, look::kChoiceMark, Qt::white) : PaintCircle(12, 0, look::kChoiceMark, look::kChoiceMark));
}

// Seven slots to a row: slot 9 is the third of the second row, at (107, 312).
QPoint Cled_panel::SlotPlace(int i) { return {5 + 51 * (i % 7), 270 + 42 * (i / 7)}; }

// The owner sets parent, location and compact first. The reaction's list is a child of l[0], so it
// can only be added after this call, and its visibility then needs another Update().
void Cled_panel::Set() {
  l[0] = look::Plate(parent, {location.x(), location.y(), kWidth, kHeight});
  MyLabel* block = l[0];

  l[1] = look::Text(block, QStringLiteral("Lighting"), {5, kTabTop}, TabFont(false));
  l[2] = look::Text(block, QStringLiteral("Trigger Reaction"), {0, kTabTop}, TabFont(true));
  l[3] = look::Plate(block, {0, 0, 1, kUnderline});
  l[4] = look::Plate(block, {0, 0, 1, kUnderline});
  l[3]->setBackColor(Qt::white);
  l[4]->setBackColor(Qt::white);

  l[5] = look::Plate(block, {kWidth - 5 - 32, kTabTop + 2, 32, 18});
  ShowSwitch(true);

  l[6] = look::Plate(block, {kWheelAt.x(), kWheelAt.y(), kPaletteSize, kPaletteSize},
                     look::Picture(QStringLiteral("palette.png")));
  // A child of the wheel, so the cursor's position is already in wheel coordinates.
  l[7] = look::Plate(l[6], {kCursorStart.x(), kCursorStart.y(), kCursorSize, kCursorSize});
  PaintCursor(QColor(0, 0, 255));

  // The effect handler reads the value from the name: "0" On, "1" Flash.
  l[8] = look::Text(block, QStringLiteral("On"), {}, CaptionFont());
  l[9] = look::Text(block, QStringLiteral("Flash"), {}, CaptionFont());
  l[10] = new MyLabel(block);
  l[11] = new MyLabel(block);
  l[8]->setName(QStringLiteral("0"));
  l[10]->setName(QStringLiteral("0"));
  l[9]->setName(QStringLiteral("1"));
  l[11]->setName(QStringLiteral("1"));
  // The captions have fitted their text by now, so half their height centres them on the mark's
  // line, 12 px right of its centre.
  l[8]->move(kOnMark.x() + 12, kOnMark.y() - l[8]->height() / 2);
  l[9]->move(kFlashMark.x() + 12, kFlashMark.y() - l[9]->height() / 2);

  for (int i = 0; i < kSlotCount; ++i) {
    Ccolor_slot& s = color_slot[static_cast<std::size_t>(i)];
    s.number = i;
    s.parent = block;
    s.location = SlotPlace(i);
    // Number, parent and place must be filled in first, as the slot names, parents and places its
    // widgets from them.
    s.Set();
  }

  // A slot from the keyboard: Space and Enter as a click on what shows (the
  // colour, or the empty frame), Delete as its menu's "Delete".
  for (Ccolor_slot& s : color_slot) {
    // Holding a reference to the slot is sound: the slots are members of this panel, and the
    // connection ends with it.
    QObject::connect(s.base, &MyLabel::keyPressed, this, [&s](MyLabel*, QKeyEvent* e) {
      if (e->modifiers() != Qt::NoModifier) return;
      // isHidden() tells whether the swatch itself was hidden, whatever its parents do, so this is
      // the filled state that the slot's Update() last showed.
      const bool filled = s.slot && !s.slot->isHidden();
      switch (e->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
          e->accept();
          (filled ? s.slot : s.base)->Click();
          break;
        case Qt::Key_Delete:
          e->accept();
          if (filled && s.item_delete) s.item_delete->trigger();
          break;
        default: break;
      }
    });
  }

  DescribeForReaders();
  QObject::connect(l[7], &MyLabel::mouseDown, this, &Cled_panel::OnCursorDown);
  QObject::connect(l[6], &MyLabel::mouseUp, this, &Cled_panel::OnCursorUp);
  QObject::connect(l[7], &MyLabel::mouseUp, this, &Cled_panel::OnCursorUp);
  Update();
}

void Cled_panel::DescribeForReaders() {
  using accessible::Traits;
  for (auto [tab, trigger] : {std::pair{l[1], false}, std::pair{l[2], true}}) {
    Traits t;
    t.role = QAccessible::PageTab;
    // The state is read from the fields at each query, so a change needs only a StateChanged()
    // call, not a new description.
    t.selected = [this, trigger = trigger] { return is_input == trigger; };
    accessible::Describe(tab, std::move(t));
  }
  Traits on_off;
  on_off.role = QAccessible::CheckBox;
  on_off.checked = [this] { return switch_on_; };
  accessible::Describe(l[5], std::move(on_off));
  Traits wheel;
  wheel.role = QAccessible::ColorChooser;
  wheel.name = [] { return QCoreApplication::translate("accessible", "Colour"); };
  wheel.value = [this] { return color ? accessible::ColorText(color()) : QString(); };
  accessible::Describe(l[6], std::move(wheel));
  accessible::Hide(l[7]);  // the cursor: the wheel's value
  for (auto [choice, blink] : {std::pair{l[8], false}, std::pair{l[9], true}}) {
    Traits t;
    t.role = QAccessible::RadioButton;
    t.checked = [this, blink = blink] { return is_blink == blink; };
    accessible::Describe(choice, std::move(t));
  }
}

void Cled_panel::LayOutTabs() {
  const bool trigger = is_input;
  l[1]->setFont(TabFont(!trigger));
  l[1]->setForeColor(trigger ? look::kSoftText : QColor(Qt::white));
  l[2]->setFont(TabFont(trigger));
  l[2]->setForeColor(trigger ? QColor(Qt::white) : look::kSoftText);
  // The second tab starts 24 px after the first, whose width depends on the font just set, so the
  // fonts must come before the positions.
  l[2]->move(l[1]->x() + l[1]->width() + 24, kTabTop);
  const int under = kTabTop + std::max(l[1]->height(), l[2]->height()) + 3;
  l[3]->setGeometry(l[1]->x(), under, l[1]->width(), kUnderline);
  l[4]->setGeometry(l[2]->x(), under, l[2]->width(), kUnderline);
}

void Cled_panel::Update() {
  // Callers may change the fields before Set() has built the plates; Set() ends with its own
  // Update().
  if (!l[0]) return;
  LayOutTabs();
  const bool tabs = !compact;
  const bool choices = tabs && is_input;
  l[1]->setVisible(tabs);
  l[2]->setVisible(tabs);
  l[3]->setVisible(tabs && !is_input);
  l[4]->setVisible(tabs && is_input);
  for (int i : {8, 9, 10, 11}) l[static_cast<std::size_t>(i)]->setVisible(choices);
  // The owner may not have attached a list, as on the RPM page or while Set() runs.
  if (combobox) combobox->SetVisible(choices);
  ShowChoiceMark(l[10], kOnMark, !is_blink);
  ShowChoiceMark(l[11], kFlashMark, is_blink);
  for (int i : {1, 2, 8, 9}) accessible::StateChanged(l[static_cast<std::size_t>(i)]);
  // color_id can lie outside the slots, so it is checked before indexing. Other slots keep their
  // look until they are updated themselves.
  if (color_id >= 0 && color_id < kSlotCount) color_slot[static_cast<std::size_t>(color_id)].Update();
}

void Cled_panel::OnCursorDown(MyLabel*, QMouseEvent* e) {
  PressOnCursor(drag, e->position().x(), e->position().y());
}

void Cled_panel::OnCursorUp(MyLabel*, QMouseEvent*) { ReleaseCursor(drag); }

void Cled_panel::PlaceCursor(CursorCorner corner) {
  if (l[7]) l[7]->move(corner.x, corner.y);
}

// Before Set() there is no cursor yet, and its starting corner is given instead.
CursorCorner Cled_panel::CursorAt() const {
  if (!l[7]) return {kCursorStart.x(), kCursorStart.y()};
  return {l[7]->x(), l[7]->y()};
}

void Cled_panel::PaintCursor(const QColor& color) {
  if (l[7]) l[7]->setImage(PaintCircle(kCursorSize, kCursorPen, Qt::white, color));
  accessible::ValueChanged(l[6]);
}

void Cled_panel::ShowColor(const SLedData& color) {
  PlaceCursor(CornerOf(color.H, color.S));
  PaintCursor(ToQColor(ToRgb(color)));
  // Zero brightness counts as off, yet the cursor still goes to the stored hue and saturation.
  ShowSwitch(color.V != 0);
}

void Cled_panel::ShowSwitch(bool on) {
  switch_on_ = on;
  if (l[5]) l[5]->setPicture(look::Picture(on ? QStringLiteral("switch_on.png") : QStringLiteral("switch_off.png")));
  accessible::StateChanged(l[5]);
}

void Cled_panel::SetReactionCaption(const QString& text) {
  if (!l[2]) return;
  l[2]->setText(text);
  // The new text changes the tab's width, and its underline has to follow.
  LayOutTabs();
}

// Only the frames change; color_id and the slots' colours stay as they are.
void Cled_panel::ClearSlotSelection() {
  for (Ccolor_slot& s : color_slot) s.ShowSelected(false);
}

// Hidden controls stay in the list, since the key ring skips them at each key; only those that do
// not exist are dropped.
std::vector<QWidget*> Cled_panel::KeyOrder() const {
  std::vector<QWidget*> order{l[1], l[2], l[5]};
  if (combobox && combobox->KeyboardStop()) order.push_back(combobox->KeyboardStop());
  order.insert(order.end(), {l[8], l[9], l[6]});
  for (const Ccolor_slot& s : color_slot) order.push_back(s.base);
  std::erase(order, nullptr);
  return order;
}

// Call this once, after Set(): without a wheel it does nothing, and a second call would make each
// key move the cursor twice.
void Cled_panel::OnWheelKeys(std::function<void(QPointF)> move) {
  if (!l[6]) return;
  QObject::connect(l[6], &MyLabel::keyPressed, this, [this, move](MyLabel*, QKeyEvent* e) {
    const bool wide = e->modifiers() == Qt::ShiftModifier;
    if (e->modifiers() != Qt::NoModifier && !wide) return;
    const int step = wide ? 10 : 1;
    int dx = 0, dy = 0;
    switch (e->key()) {
      case Qt::Key_Left: dx = -step; break;
      case Qt::Key_Right: dx = step; break;
      case Qt::Key_Up: dy = -step; break;
      case Qt::Key_Down: dy = step; break;
      case Qt::Key_PageUp: dy = -10; break;
      case Qt::Key_PageDown: dy = 10; break;
      case Qt::Key_Space:
      case Qt::Key_Return:
      case Qt::Key_Enter: e->accept(); return;  // not a click at the wheel's middle
      default: return;
    }
    e->accept();
    const CursorCorner at = CursorAt();
    // A press at (0, 0) leaves no grab offset, so the position passed on is the new corner itself:
    // from (33, 33), Shift and Right pass (43, 33). The release must follow, or the editor would
    // stay in a drag after the key.
    PressOnCursor(drag, 0, 0);
    move(QPointF(at.x + dx, at.y + dy));
    ReleaseCursor(drag);
  });
}
