/*
 * Turns wheel, key and slot actions into colour bytes for the selected input. WireColorEditors
 * connects the widgets to the handlers, which first ask Target whether the event's editor belongs
 * to the current selection. They then light an off colour, update the shared selection and hand
 * four bytes to the model through SetColor. The selection carries the colour from one step to the
 * next, while the image in the model holds the packed form.
 */
#include "lights/color/LedColorEdit.h"

#include <QAction>
#include <QMouseEvent>

#include "lights/color/Ccolor_slot.h"
#include "lights/color/Cled_panel.h"
#include "lights/rules/ColorModel.h"
#include "editor/rules/SettingKeys.h"
#include "shell/widgets/MyControls.h"

// Indices between the ranges, such as 21 to 30, belong to no group, and the functions built on
// this one then do nothing.
LedGroup GroupOf(int index) {
  if (index >= 13 && index <= 18) return LedGroup::kButton;
  if (index >= 19 && index <= 20) return LedGroup::kToggle;
  if (index >= 31 && index <= 34) return LedGroup::kRespond;
  if (index == 46) return LedGroup::kRpm;
  return LedGroup::kNone;
}

// The RPM page is refused along with kNone, so code that goes through here never writes a
// single-LED colour for index 46.
std::optional<EditedColor> EditedColorOf(int index, bool is_input) {
  const LedGroup g = GroupOf(index);
  if (g != LedGroup::kButton && g != LedGroup::kToggle && g != LedGroup::kRespond) return std::nullopt;
  // Buttons and toggles are LEDs 0..7, the trigger-reaction LEDs 18..21.
  const int led = index - 13;
  EditedColor c;
  c.led = static_cast<uint8_t>(led);
  c.offset = is_input ? img::LedTriggerOffset(led) : img::LedLightingOffset(led);
  return c;
}

SLedData LoadColor(const SKelvane_Flash& image, const EditedColor& c) {
  return {image.u16(c.h()), image.at(c.s()), image.at(c.v())};
}

// Writes straight into the image it is given; the handlers below use SetColor instead, which goes
// through the model.
void StoreColor(SKelvane_Flash& image, const EditedColor& c, double H, double S, double V) {
  const SLedData stored = ToStored(H, S, V);
  image.set_u16(c.h(), stored.H);
  image.at(c.s()) = stored.S;
  image.at(c.v()) = stored.V;
}

void StoreValue(SKelvane_Flash& image, const EditedColor& c, uint8_t V) { image.at(c.v()) = V; }

Cled_panel* ColorEditing::EditorOf(int index) const {
  switch (GroupOf(index)) {
    case LedGroup::kButton: return button();
    case LedGroup::kToggle: return toggle();
    case LedGroup::kRespond: return respond();
    case LedGroup::kRpm: return rpm_editor();
    case LedGroup::kNone: break;
  }
  return nullptr;
}


namespace {

// The edited colour when `editor` is the editor of the selected input's group.
std::optional<EditedColor> Target(const ColorEditing& ctx, const Cled_panel& editor) {
  const int index = ctx.Selection().index;
  if (ctx.EditorOf(index) != &editor) return std::nullopt;
  return EditedColorOf(index, editor.is_input);
}

// A colour's four bytes: H (u16, low byte first), S, V.
using ColorBytes = std::array<uint8_t, 4>;
// The order must match the h, s and v offsets of EditedColor. Hue 300 is 0x012C and becomes 2C 01.
ColorBytes BytesOf(const SLedData& c) {
  return {static_cast<uint8_t>(c.H & 0xFF), static_cast<uint8_t>(c.H >> 8), c.S, c.V};
}

// Stores and sends the colour: SetLED carries both colours of its LED.
void SetColor(ColorEditing& ctx, const EditedColor& c, const ColorBytes& bytes) {
  ctx.model->Set(settings::At(c.offset), bytes);
}

// Off-to-on rule: an off colour is lit at 100, stored, shown and sent first.
void LightIfOff(ColorEditing& ctx, Cled_panel& editor, const EditedColor& c) {
  if (!SwitchOnIfOff(ctx.Selection().V)) return;
  // Hue and saturation come from the image, not from the selection, so this step changes
  // brightness alone: a stored 200, 50, 0 goes out as C8 00 32 64.
  ColorBytes lit = BytesOf(LoadColor(ctx.model->Image(), c));
  lit[3] = 100;
  SetColor(ctx, c, lit);
  editor.ShowSwitch(true);
}

void RepaintMarker(ColorEditing& ctx, MarkerLook look) {
  if (ctx.repaint_marker) ctx.repaint_marker(ctx.Selection().color, look);
}

}  // namespace

// Takes no hue or saturation from the press; OnCursorMove does that on the next move.
// PressOnPalette works on editor.drag, the same state that OnCursorMove tests and MoveCursor uses.
void OnPaletteDown(ColorEditing& ctx, Cled_panel& editor, QPointF pos) {
  const auto c = Target(ctx, editor);
  if (!c) return;
  LightIfOff(ctx, editor, *c);
  editor.PlaceCursor(PressOnPalette(editor.drag, pos.x(), pos.y()));
}

void OnCursorMove(ColorEditing& ctx, Cled_panel& editor, QPointF pos, bool button_held) {
  // Both tests are needed: a button may be held that was pressed elsewhere, and the drag state
  // alone does not show that the button is still down.
  if (!button_held || !editor.drag.mouse_down) return;
  const auto c = Target(ctx, editor);
  if (!c) return;
  LightIfOff(ctx, editor, *c);
  const std::optional<CursorMove> m = MoveCursor(editor.drag, pos.x(), pos.y());
  // An off colour has already been lit by now, even when the move yields no new position.
  if (!m) return;
  ColorSelection& p = ctx.Selection();
  editor.PlaceCursor(m->corner);
  p.H = m->H;
  p.S = m->S;
  // Computed after both H and S are set, so the cursor, the marker and the stored bytes show the
  // same colour.
  p.color = ToQColor(ToRgb(p.H, p.S, p.V));
  editor.PaintCursor(p.color);
  RepaintMarker(ctx, MarkerLook::kDrag);
  SetColor(ctx, *c, BytesOf(ToStored(p.H, p.S, p.V)));
}

bool ApplySlotToInput(ColorEditing& ctx, const Sslot& slot) {
  ColorSelection& p = ctx.Selection();
  Cled_panel* editor = ctx.EditorOf(p.index);
  if (!editor) return false;
  const auto c = Target(ctx, *editor);
  if (!c) return false;
  // LightIfOff reads the image, so setting these first does not affect its bytes: an off LED is
  // sent its old hue at 100, then the slot's hue. The slot's own V is not used, and slot.empty is
  // not tested here.
  p.H = slot.H;
  p.S = slot.S;
  LightIfOff(ctx, *editor, *c);
  SetColor(ctx, *c, BytesOf(ToStored(p.H, p.S, p.V)));
  p.color = ToQColor(ToRgb(p.H, p.S, p.V));
  RepaintMarker(ctx, MarkerLook::kSlot);
  return true;
}

namespace {
// Keeps the handlers' context alive as long as the window the editors are on.
class ColorEditingHolder : public QObject {
 public:
  ColorEditingHolder(QObject* owner, std::shared_ptr<ColorEditing> e) : QObject(owner), editing(std::move(e)) {}
  std::shared_ptr<ColorEditing> editing;
};
}  // namespace

std::shared_ptr<ColorEditing> WireColorEditors(ColorEditing editing) {
  auto ctx = std::make_shared<ColorEditing>(std::move(editing));
  QObject* owner = nullptr;
  for (Cled_panel* e : ctx->editors)
    if (!owner && e && e->l[0]) owner = e->l[0]->window();
  new ColorEditingHolder(owner, ctx);
  // The handlers capture a plain pointer; the holder's share is what keeps it valid after the
  // caller drops the result.
  ColorEditing* raw = ctx.get();
  for (Cled_panel* editor : ctx->editors) {
    if (!editor) continue;
    for (int i = 0; i < kSlotCount; ++i) {
      Ccolor_slot& s = editor->color_slot[static_cast<std::size_t>(i)];
      // Update() takes no argument, so the slot's index is put in color_id before each call.
      color_id = i;
      s.Update();
      if (!s.base) continue;
      const int n = s.number;
      // The receiver is the context object, so Qt drops the connection when that label is
      // destroyed. n is copied because the loop's s is gone by the time the signal comes.
      QObject::connect(s.base, &MyLabel::mouseUp, s.base, [raw, n](MyLabel*, QMouseEvent* e) {
        AddColor(*raw, n, e->button() == Qt::RightButton);
      });
      // A menu choice passes false: it must fill the slot whichever mouse button opened the menu.
      QObject::connect(s.item_add, &QAction::triggered, s.base, [raw, n] { AddColor(*raw, n, false); });
      QObject::connect(s.item_delete, &QAction::triggered, s.slot, [raw, n] { DeleteColor(*raw, n); });
      QObject::connect(s.slot, &MyLabel::mouseUp, s.slot, [raw, n](MyLabel*, QMouseEvent* e) {
        PickColor(*raw, n, e->button() == Qt::RightButton);
      });
    }
  }
  // The RPM page wires its own wheel.
  for (Cled_panel* editor : {ctx->toggle(), ctx->button(), ctx->respond()}) {
    if (!editor || !editor->l[6] || !editor->l[7]) continue;
    MyLabel* wheel = editor->l[6];
    editor->color = [raw] {
      const ColorSelection& p = raw->Selection();
      return ToStored(p.H, p.S, p.V);
    };
    QObject::connect(wheel, &MyLabel::mouseDown, wheel, [raw, editor](MyLabel*, QMouseEvent* e) {
      OnPaletteDown(*raw, *editor, e->position());
    });
    // The cursor lies over the wheel and receives the moves itself, so both labels are connected.
    // Its positions are mapped to the wheel: with the cursor at (30, 40), a move at (5, 5) counts
    // as (35, 45). For move events Qt reports held buttons in buttons(), not button().
    for (MyLabel* part : {editor->l[6], editor->l[7]}) {
      QObject::connect(part, &MyLabel::mouseMove, part, [raw, editor, wheel](MyLabel* sender, QMouseEvent* e) {
        OnCursorMove(*raw, *editor, sender->mapTo(wheel, e->position()), e->buttons() != Qt::NoButton);
      });
    }
    // A key step has no mouse button, so true stands in for it; OnCursorMove still requires
    // drag.mouse_down.
    editor->OnWheelKeys([raw, editor](QPointF pos) { OnCursorMove(*raw, *editor, pos, true); });
  }
  return ctx;
}
