// The settings page's selection of an input and its choice handlers: every
// edit goes to the model, which stores it and sends it to the hub.
#include <QMouseEvent>

#include <algorithm>
#include <array>

#include "device/SKelvane_Flash.h"
#include "editor/Cclutch_panel.h"
#include "editor/Cencoder_panel.h"
#include "editor/Ckeil_panel.h"
#include "editor/Crespond_led.h"
#include "editor/Csetting_panel.h"
#include "editor/Ct80a_panel.h"
#include "editor/Hotspots.h"
#include "editor/rules/FunctionLists.h"
#include "editor/rules/Inputs.h"
#include "editor/rules/SettingKeys.h"
#include "editor/widgets/Look.h"
#include "lights/color/Cled_panel.h"
#include "lights/color/LedColorEdit.h"
#include "lights/rules/ColorModel.h"
#include "shell/widgets/MyControls.h"

using inputs::Kind;

namespace {

// The position or value a plate's name carries ("0".."40").
int NameValue(const MyLabel* sender, int largest) {
  // Returns -1 for a null plate, a name that is not a number, or a value outside 0..largest, so
  // callers need one test. With largest 34, "34" gives 34 and "46" gives -1.
  if (!sender) return -1;
  bool ok = false;
  const int v = sender->name().toInt(&ok);
  return ok && v >= 0 && v <= largest ? v : -1;
}

}  // namespace

// ---- markers ----

void Csetting_panel::PaintUnselected(int n) {
  const int w = l[static_cast<std::size_t>(n)] ? l[static_cast<std::size_t>(n)]->width() : 0;
  // Passing false picks the lighting colour, so a deselected marker goes back to it even if the
  // input colour was being edited.
  const QColor stored = hotspots::ColorAt(model->Image(), inputs::ColorOffset(n, false));
  switch (inputs::KindOf(n)) {
    case Kind::kButton:
      l[n]->setImage(hotspots::ButtonMarker(w, false, stored));
      break;
    case Kind::kToggle:
      l[n]->setImage(hotspots::ToggleMarker(w, false, stored));
      break;
    case Kind::kTriggerLed:
      // The colour square lies four numbers below its trigger LED: 31 colours plate 27, and the
      // picture goes on plate 31 itself.
      l[n - 4]->setBackColor(stored);
      l[n]->setPicture(look::Picture(hotspots::TriggerPicture(n, false)));
      break;
    // A knob's ring is two numbers above it, so deselecting knob 23 hides plate 25.
    case Kind::kKnob: l[n + 2]->hide(); break;
    default: break;
  }
}

void Csetting_panel::PaintSelected(int n, const QColor& c) {
  switch (inputs::KindOf(n)) {
    case Kind::kButton: l[n]->setImage(hotspots::ButtonMarker(l[n]->width(), true, c)); break;
    case Kind::kToggle: l[n]->setImage(hotspots::ToggleMarker(l[n]->width(), true, c)); break;
    case Kind::kTriggerLed:
      l[n - 4]->setBackColor(c);
      l[n]->setPicture(look::Picture(hotspots::TriggerPicture(n, true)));
      break;
    // Paddles and knobs have no coloured marker; a knob's ring is shown by Select instead.
    default: break;
  }
}

void Csetting_panel::RepaintMarker(const QColor& c, bool after_slot) {
  // Without a page there are no plates to paint.
  if (!base) return;
  if (after_slot && inputs::KindOf(Selection().index) == Kind::kToggle)
    l[Selection().index]->setImage(hotspots::ToggleSlotMarker(l[Selection().index]->width(), c));
  else
    PaintSelected(Selection().index, c);
}

void Csetting_panel::Unmark(int n) { PaintUnselected(n); }

Cled_panel* Csetting_panel::ActiveEditor() const {
  switch (inputs::KindOf(Selection().index)) {
    case Kind::kButton: return &Ckeil_panel::led_panel;
    case Kind::kToggle: return &Ct80a_panel::led_panel;
    case Kind::kTriggerLed: return &Crespond_led::led_panel;
    default: return nullptr;
  }
}

void Csetting_panel::LoadActiveColor(Cled_panel& editor) {
  // The editor's is_input decides which of the input's two colours is loaded, so it must be set
  // before this call.
  const std::size_t at = inputs::ColorOffset(Selection().index, editor.is_input);
  // Offset 0 means there is no colour to edit; the selection then keeps its previous values.
  if (at == 0) return;
  const SLedData c = LoadColor(model->Image(), EditedColor{.offset = at});
  // The selection holds a working copy of the stored colour. OnToggleLight later computes the
  // preview from this H and S, so they must match the colour on show.
  Selection().H = c.H;
  Selection().S = c.S;
  Selection().V = c.V;
  Selection().color = ToQColor(ToRgb(c));
  editor.ShowColor(c);  // cursor at HSV2Location(H, S) in `color`, switch by V
}

// ---- selection ----

void Csetting_panel::OnSet(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  const int n = NameValue(sender, 34);
  // Rejects the -1 of an unusable name as well as the display elements 25..30.
  if (!hotspots::Selectable(n)) return;
  FocusPage();  // an open list closes
  // The old input must be unmarked while the index still names it. The new index must be in place
  // before Select, because LoadActiveColor reads it from the selection.
  Unmark(Selection().index);
  Selection().index = n;
  Select(n, true);
}

void Csetting_panel::Select(int n, bool bring_forward) {
  const int r = inputs::RecordOf(n);
  // Shared tail for the inputs with a colour. LoadActiveColor fills Selection().color, which
  // PaintSelected then uses, so swapping the two would paint the new marker in the previous
  // input's colour.
  const auto color_input = [&](Cled_panel& editor, MyLabel* panel) {
    LoadActiveColor(editor);
    PaintSelected(n, Selection().color);
    if (bring_forward) BringPanelForward(panel);
    editor.ClearSlotSelection();
  };
  switch (inputs::KindOf(n)) {
    case Kind::kPaddle:
      // Takes no record number, unlike the other panels, so either paddle leads to the same call.
      Cclutch_panel::UpdateSettings(*model);
      if (bring_forward) BringPanelForward(Cclutch_panel::base);
      break;
    case Kind::kKnob:
      l[n + 2]->show();
      Cencoder_panel::UpdateSettings(*model, r);
      if (bring_forward) BringPanelForward(Cencoder_panel::base);
      break;
    case Kind::kButton:
      Ckeil_panel::UpdateSettings(*model, r);
      color_input(Ckeil_panel::led_panel, Ckeil_panel::base);
      break;
    case Kind::kToggle:
      Ct80a_panel::UpdateSettings(*model, r);
      color_input(Ct80a_panel::led_panel, Ct80a_panel::base);
      break;
    case Kind::kTriggerLed:
      Crespond_led::UpdateSettings(*model, r);
      color_input(Crespond_led::led_panel, Crespond_led::base);
      break;
    default: break;
  }
}

void Csetting_panel::FlipInput(MyLabel* sender, QMouseEvent* e) {
  // The explicit null test keeps a null sender from matching an editor plate that is itself null.
  if (!IsClick(sender, e) || !sender) return;
  for (Cled_panel* editor : {&Ckeil_panel::led_panel, &Ct80a_panel::led_panel, &Crespond_led::led_panel}) {
    if (sender != editor->l[1] && sender != editor->l[2]) continue;
    // Plate l[2] chooses the input colour and l[1] the lighting colour. The choice is kept in the
    // editor even when its kind is not selected, and applies the next time such an input is
    // opened.
    editor->is_input = sender == editor->l[2];
    const bool selected = ActiveEditor() == editor;
    if (editor == &Ckeil_panel::led_panel && selected)
      Ckeil_panel::UpdateSettings(*model, inputs::RecordOf(Selection().index));  // captions and list follow the hold mode
    else
      editor->Update();
    // The selection and marker change only if this editor belongs to the selected input; otherwise
    // they would take on a colour of another kind.
    if (selected) {
      LoadActiveColor(*editor);
      PaintSelected(Selection().index, Selection().color);
    }
    return;
  }
}

// ---- function choices ----

void Csetting_panel::SetFunction(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  // The entry's position is stored in one byte, hence the limit of 255.
  const int p = NameValue(sender, 255);
  const int n = Selection().index;
  // The input and the open list together determine the field. No field for that pair means nothing
  // is stored and the list just closes.
  const std::optional<functions::Field> field = functions::FunctionField(n, combobox_id);
  if (p < 0 || !field) {
    FocusPage();
    return;
  }
  // Must follow the lookup above, which needs the original id to tell the two knob lists apart.
  if (inputs::KindOf(n) == Kind::kKnob) combobox_id = 0;  // both knob lists send code 0
  // Sent for the selected input with the list's code: a paddle's list may
  // be opened from the other paddle.
  model->Set(settings::At(field->offset), static_cast<uint8_t>(p), {n, field->code});
  // Reads the panel back from the image, so it shows what the model holds after the set.
  RefreshPanelOf(n);
  FocusPage();
}

void Csetting_panel::OnSetCAN(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  const int p = NameValue(sender, functions::kLastCanRate);
  if (p < 0) return;
  combobox1.Show(p);
  FocusPage();
  // The image keeps its byte; the next full read brings the hub's.
  model->Send(settings::At(img::kCanRate), static_cast<uint8_t>(p));
}

// ---- LED behaviour ----

void Csetting_panel::SetEffect(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  // A two-way choice: the plate's name must be "0" or "1", and that number is the byte stored.
  const int p = NameValue(sender, 1);
  const std::optional<functions::Field> field = functions::EffectField(Selection().index);
  if (p < 0 || !field) return;
  model->Set(settings::At(field->offset), static_cast<uint8_t>(p));
  RefreshPanelOf(Selection().index);
}

void Csetting_panel::SetHold(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  const int p = NameValue(sender, 1);
  const std::optional<functions::Field> field = functions::HoldField(Selection().index);
  if (p < 0 || !field) return;
  model->Set(settings::At(field->offset), static_cast<uint8_t>(p));
  // Refreshes the button panel directly, without going through RefreshPanelOf.
  Ckeil_panel::UpdateSettings(*model, inputs::RecordOf(Selection().index));
}

void Csetting_panel::OnToggleLight(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  Cled_panel* editor = ActiveEditor();
  // Accepts the light switch of the active editor alone; paddles and knobs have no editor and stop
  // here.
  if (!editor || sender != editor->l[5]) return;
  const settings::KeyId key = settings::At(inputs::ColorOffset(Selection().index, editor->is_input));
  std::array<uint8_t, 4> c;
  // All four bytes are copied and written back together, so switching the light changes the last
  // one, V, and keeps the hue and saturation for when it is lit again.
  std::copy_n(model->Value(key).begin(), 4, c.begin());
  // Off is 0; on is always full value, whatever it was before.
  const uint8_t now = c[3] == 0 ? 100 : 0;
  c[3] = now;
  Selection().V = now;
  model->Set(key, c);
  editor->ShowSwitch(now != 0);
  // Needs the new V set above: at 0 the colour comes out black whatever H and S are, and both the
  // cursor and the marker are painted with it.
  Selection().color = ToQColor(ToRgb(Selection().H, Selection().S, Selection().V));
  editor->PaintCursor(Selection().color);
  RepaintMarker(Selection().color);
}

// ---- brightness ----

void Csetting_panel::StoreBrightness(std::size_t offset, int value) {
  // The cast keeps the low byte alone, so callers must pass 0..255; 256 would be stored as 0.
  model->Set(settings::At(offset), static_cast<uint8_t>(value));
}

// The value is the complete new level, not a step: dragging, adding and subtracting all store it
// as given.
void Csetting_panel::OnLEDBrightnessMove(int value) { StoreBrightness(img::kLedBrightness, value); }
void Csetting_panel::OnLEDBrightnessAdd(int value) { StoreBrightness(img::kLedBrightness, value); }
void Csetting_panel::OnLEDBrightnessMinus(int value) { StoreBrightness(img::kLedBrightness, value); }
// These three differ from the LED handlers in the offset alone, so the two brightness levels are
// stored independently.
void Csetting_panel::OnButtonBrightnessMove(int value) { StoreBrightness(img::kButtonBrightness, value); }
void Csetting_panel::OnButtonBrightnessAdd(int value) { StoreBrightness(img::kButtonBrightness, value); }
void Csetting_panel::OnButtonBrightnessMinus(int value) { StoreBrightness(img::kButtonBrightness, value); }
