#include "lights/color/Ccolor_slot.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>

#include "editor/widgets/Look.h"
#include "lights/color/Cled_panel.h"
#include "lights/color/LedColorEdit.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/ColorModel.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

constexpr int kFrame = 36;
constexpr int kSwatch = 26;
constexpr int kSwatchAt = 5;

QAction* SlotItem(QWidget* owner, const QString& text, const QString& name) {
  auto* item = new QAction(text, owner);
  item->setObjectName(name);
  return item;
}

// Built at the first right click: a style-sheeted menu per slot part costs
// memory and start-up time for menus most users never open.
QMenu* SlotMenu(QWidget* owner, QAction* item) {
  auto* menu = new QMenu(owner);
  const QString edge = look::Css(look::kMenuEdge);
  menu->setStyleSheet(QStringLiteral("QMenu { background-color: %1; border: 1px solid %1; padding: 2px; }"
                                     "QMenu::item { background-color: %2; color: white; padding: 4px 18px; }"
                                     "QMenu::item:selected { background-color: %3; }")
                          .arg(edge, look::Css(look::kMenuFill), look::Css(look::kMenuLit)));
  menu->addAction(item);
  return menu;
}

const Sslot& SlotAt(int n) { return slot_data[static_cast<std::size_t>(n)]; }
Sslot& MutableSlotAt(int n) { return slot_data[static_cast<std::size_t>(n)]; }
bool ValidSlot(int n) { return n >= 0 && n < kSlotCount; }

// The frame of slot n in every editor.
void ShowFrames(ColorEditing& ctx, int n, bool selected) {
  if (!ValidSlot(n)) return;
  for (Cled_panel* e : ctx.editors)
    if (e) e->color_slot[static_cast<std::size_t>(n)].ShowSelected(selected);
}

void RefreshSlot(ColorEditing& ctx, int n) {
  for (Cled_panel* e : ctx.editors)
    if (e) e->color_slot[static_cast<std::size_t>(n)].Update();
}

}  // namespace

void Ccolor_slot::Set() {
  const QString name = QString::number(number);
  base = new MyLabel(parent);
  base->setName(name);
  base->setGeometry(location.x(), location.y(), kFrame, kFrame);
  slot = new MyLabel(base);
  slot->setName(name);
  slot->setGeometry(kSwatchAt, kSwatchAt, kSwatch, kSwatch);
  item_add = SlotItem(base, QStringLiteral("Add"), name);
  item_delete = SlotItem(slot, QStringLiteral("Delete"), name);

  // A right click opens the part's menu only; the handlers ignore it.
  QObject::connect(base, &MyLabel::mouseUp, base, [this](MyLabel*, QMouseEvent* e) {
    if (e->button() != Qt::RightButton) return;
    if (!menu_add) menu_add = SlotMenu(base, item_add);
    menu_add->popup(e->globalPosition().toPoint());
  });
  QObject::connect(slot, &MyLabel::mouseUp, slot, [this](MyLabel*, QMouseEvent* e) {
    if (e->button() != Qt::RightButton) return;
    if (!menu_delete) menu_delete = SlotMenu(slot, item_delete);
    menu_delete->popup(e->globalPosition().toPoint());
  });
  ShowSelected(false);
  Update();

  accessible::Traits frame;
  frame.role = QAccessible::Button;
  frame.name = [this] { return QCoreApplication::translate("accessible", "Colour slot %1").arg(number + 1); };
  frame.value = [this] {
    if (!ValidSlot(number)) return QString();
    const Sslot& s = SlotAt(number);
    return s.empty != 0 ? QCoreApplication::translate("accessible", "empty") : accessible::ColorText(s.H, s.S, s.V);
  };
  frame.selected = [this] { return selected_; };
  accessible::Describe(base, std::move(frame));
}

void Ccolor_slot::Update() {
  if (!slot || !ValidSlot(number)) return;
  const Sslot& s = SlotAt(number);
  if (s.empty != 0) {
    slot->hide();
    ShowSelected(false);
    return;
  }
  color = ToQColor(HSVtoRGB(s.H, s.S, s.V));
  slot->setImage(PaintCircle(kSwatch, 1, Qt::white, color));
  slot->show();
}

void Ccolor_slot::ShowSelected(bool selected) {
  selected_ = selected;
  if (!base) return;
  if (selected)
    base->setImage(PaintCircle(kFrame, 1, Qt::white, Qt::transparent));
  else
    base->setPicture(look::Picture(QStringLiteral("slot.png")));
}

void AddColor(ColorEditing& ctx, int n, bool right_button) {
  if (right_button || !ValidSlot(n)) return;
  ShowFrames(ctx, color_id, false);
  color_id = n;
  Sslot& slot = MutableSlotAt(n);
  if (slot.empty == 0) return;  // a filled slot is never overwritten

  ColorSelection& page = ctx.Selection();
  const int index = page.index;
  if (GroupOf(index) == LedGroup::kRpm && ctx.rpm.anchor_color) ctx.rpm.anchor_color(page.H, page.S, page.V);

  SlotColor color;
  color.H = page.H;
  color.S = page.S;
  color.V = page.V;
  if (const Cled_panel* editor = ctx.EditorOf(index)) {
    const CursorCorner at = editor->CursorAt();
    color.has_cursor = true;
    color.left = at.x;
    color.top = at.y;
  }
  FillSlot(slot, false, color);
  // A failed write is reported; the slot stays filled as the editors show it.
  SaveColorSlots();
  ShowFrames(ctx, n, true);
  for (Cled_panel* e : {ctx.toggle(), ctx.button(), ctx.respond()})
    if (e) e->Update();
  if (Cled_panel* rpm = ctx.rpm_editor()) rpm->color_slot[static_cast<std::size_t>(n)].Update();
}

void DeleteColor(ColorEditing& ctx, int n) {
  if (!ValidSlot(n)) return;
  // The selection moves to n, which shows no ring: the old ring goes too.
  ShowFrames(ctx, color_id, false);
  color_id = n;
  EmptySlot(MutableSlotAt(n));
  SaveColorSlots();
  RefreshSlot(ctx, n);
  ShowFrames(ctx, n, false);
}

void PickColor(ColorEditing& ctx, int n, bool right_button) {
  if (right_button || !ValidSlot(n)) return;
  Sslot slot = SlotAt(n);
  if (slot.empty != 0) return;  // an empty slot has no swatch to click
  // A damaged file's hue or saturation is pulled into range before it
  // reaches the image and the hub.
  if (slot.H > 360) slot.H = 360;
  if (slot.S > 100) slot.S = 100;
  ShowFrames(ctx, color_id, false);
  color_id = n;
  ShowFrames(ctx, n, true);

  ColorSelection& page = ctx.Selection();
  QColor shown;
  if (GroupOf(page.index) == LedGroup::kRpm && ctx.rpm.pick) {
    page.H = slot.H;
    page.S = slot.S;
    shown = ctx.rpm.pick(slot);
  } else if (ApplySlotToInput(ctx, slot)) {
    shown = page.color;
  } else {
    // Nothing is edited: the current colour still takes the slot's hue and
    // saturation, and the cursors show it.
    page.H = slot.H;
    page.S = slot.S;
    shown = ToQColor(ToRgb(slot.H, slot.S, page.V));
    page.color = shown;
  }
  const SlotCorner at = SlotCursor(slot);
  for (Cled_panel* e : ctx.editors) {
    if (!e) continue;
    e->PaintCursor(shown);
    e->PlaceCursor({at.left, at.top});
  }
}
