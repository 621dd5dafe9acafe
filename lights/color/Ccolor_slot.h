// One colour slot of an editor's row: a 36-px frame with a 26-px swatch, an
// "Add" menu on the frame and a "Delete" menu on the swatch. All four parts
// carry the slot number as their name. The main window's handlers AddColor,
// DeleteColor and PickColor act on the slot in all four editors at once.
#pragma once

#include <QColor>
#include <QPoint>

#include "lights/color/ColorSlots.h"

class MyLabel;
class QAction;
class QMenu;
class QWidget;
struct ColorEditing;

class Ccolor_slot {
 public:
  // Builds the widget on `parent` at `location` with the number `number`,
  // then Update().
  void Set();
  // From slot_data[number]: an empty slot hides its swatch and shows the
  // empty frame; a filled one paints its swatch in its own H, S, V.
  void Update();
  // The frame: the selection ring, or the picture of an empty frame.
  void ShowSelected(bool selected);
  bool ShowsSelected() const { return selected_; }

  int number = 0;
  QWidget* parent = nullptr;
  QPoint location;
  MyLabel* base = nullptr;   // the frame
  MyLabel* slot = nullptr;   // the swatch, inside the frame
  // The menus are built at their first right click; their items exist from Set().
  QMenu* menu_add = nullptr;
  QAction* item_add = nullptr;
  QMenu* menu_delete = nullptr;
  QAction* item_delete = nullptr;
  QColor color;

 private:
  bool selected_ = false;
};

// The main window's slot handlers. `right_button`: the release that raised
// them was the right button's (which only opens a menu).
// Fills an empty slot from the colour being edited and writes the file; a
// filled slot is only selected.
void AddColor(ColorEditing& ctx, int n, bool right_button);
// Empties the slot and writes the file.
void DeleteColor(ColorEditing& ctx, int n);
// Applies the slot to what is being edited and puts every editor's cursor at
// the slot's saved place.
void PickColor(ColorEditing& ctx, int n, bool right_button);
