// How the LED colour editors change an input's colour: which bytes of the
// image an editor addresses, the off-to-on rule, and the main window's wheel
// handlers, which set every step in the model (stored and sent to the hub at
// once) so the LED follows the cursor live.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QPointF>

#include "device/SKelvane_Flash.h"
#include "shell/widgets/HubModel.h"

class Cled_panel;
struct Sslot;

// ---- Pure rules ----

enum class LedGroup { kNone, kButton, kToggle, kRespond, kRpm };
// 13..18 push buttons, 19..20 toggle switches, 31..34 trigger-reaction LEDs,
// 46 the RPM light map page.
LedGroup GroupOf(int index);

// The colour an editor works on: H (u16) at `offset`, S at +2, V at +3, and
// the LED number its key is sent with.
struct EditedColor {
  std::size_t offset = 0;
  uint8_t led = 0;
  std::size_t h() const { return offset; }
  std::size_t s() const { return offset + 2; }
  std::size_t v() const { return offset + 3; }
};
// For an input of the three LED groups: its "Trigger Reaction" colour when
// is_input, else its "Lighting" colour. Nothing for any other index.
std::optional<EditedColor> EditedColorOf(int index, bool is_input);

SLedData LoadColor(const SKelvane_Flash& image, const EditedColor& c);
// H, S, V truncated toward zero (hue into 16 bits, S and V into 8).
void StoreColor(SKelvane_Flash& image, const EditedColor& c, double H, double S, double V);
void StoreValue(SKelvane_Flash& image, const EditedColor& c, uint8_t V);

// ---- What the handlers work through ----

// How the selected input's marker on the settings page is repainted: after a
// drag step (white-ringed disc / donut, lamp colour) or after a colour slot
// was applied (toggle: a plain 3-px ring; trigger LED: lamp colour and its
// selected picture).
enum class MarkerLook { kDrag, kSlot };

// The RPM light map page's part in the slot handlers: its anchor cell gives
// the colour a slot is filled with, and an applied slot colours its selection.
struct RpmSlotHooks {
  // The current colour takes H, S and V of the anchor cell.
  std::function<void(double& H, double& S, double& V)> anchor_color;
  // Applies a slot to the selected cells (hue and saturation from the slot)
  // and returns the colour the cursor shows.
  std::function<QColor(const Sslot& slot)> pick;
};

// Everything the main window's colour handlers touch: the model (its
// selection is the colour being edited), the editors and the RPM page's hooks.
struct ColorEditing {
  HubModel* model = &HubModel::Default();
  // Repaints the selected input's marker in the selection's colour; may be empty.
  std::function<void(const QColor& color, MarkerLook look)> repaint_marker;
  // The four editors, in the order they are wired: toggle switches, push
  // buttons, trigger-reaction LEDs, RPM page. Null entries are skipped.
  std::array<Cled_panel*, 4> editors{};
  RpmSlotHooks rpm;

  Cled_panel* toggle() const { return editors[0]; }
  Cled_panel* button() const { return editors[1]; }
  Cled_panel* respond() const { return editors[2]; }
  Cled_panel* rpm_editor() const { return editors[3]; }
  // The editor of the group `index` belongs to, or null.
  Cled_panel* EditorOf(int index) const;
  ColorSelection& Selection() const { return model->selection; }
};

// ---- Main window handlers of the three input editors ----

// Press on the wheel of `editor` at `pos` (wheel coordinates): an off colour
// is switched on and sent, then the cursor jumps under the pointer.
void OnPaletteDown(ColorEditing& ctx, Cled_panel& editor, QPointF pos);
// Pointer move over the wheel or its cursor at `pos` (wheel coordinates)
// while `button_held`: the cursor follows, the colour is stored and sent.
void OnCursorMove(ColorEditing& ctx, Cled_panel& editor, QPointF pos, bool button_held);
// A colour slot applied to the selected input (hue and saturation from the
// slot, its value kept or switched on); stores, sends, repaints the marker.
// Returns false when no input of the three groups is selected.
bool ApplySlotToInput(ColorEditing& ctx, const Sslot& slot);

// Connects the slot rows of all four editors to AddColor, DeleteColor and
// PickColor, refreshes them from slot_data, and connects the wheels of the
// three input editors to OnPaletteDown and OnCursorMove. color_id ends at 13.
// The editors' window keeps the context as long as it lives; the result
// shares it.
std::shared_ptr<ColorEditing> WireColorEditors(ColorEditing editing);
