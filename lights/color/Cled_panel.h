// The LED colour editor: the "Lighting" / "Trigger Reaction" tabs, the on/off
// switch, the colour wheel with its cursor, the "On" / "Flash" choice, the
// reaction's drop-down and the row of 14 colour slots. Four exist: in the
// push-button, toggle-switch and trigger-LED panels, and on the RPM light map
// page, which shows only the switch, the wheel and the slots.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>

#include "lights/color/Ccolor_slot.h"
#include "lights/rules/ColorModel.h"

class Ccombobox;
class MyLabel;
class QMouseEvent;
class QPointF;
class QWidget;

// A two-way choice's mark: the chosen one a 16-px white dot in a grey ring,
// the other a 12-px grey disc, both centred on `centre` of the mark's parent.
void ShowChoiceMark(MyLabel* mark, QPoint centre, bool chosen);
// Where that mark goes so that what it draws sits on `centre`.
QRect ChoiceMarkRect(QPoint centre, bool chosen);
// A colour preview as the plates paint it.
inline QColor ToQColor(const Rgb& c) { return QColor(c.r, c.g, c.b); }

class Cled_panel : public QObject {
  Q_OBJECT
 public:
  // Block geometry, in the block's own pixels.
  static constexpr int kWidth = 350, kHeight = 370;
  static constexpr QPoint kWheelAt{90, 90};
  static constexpr QPoint kCursorStart{33, 33};
  // Where the owner puts the reaction's drop-down (a child of l[0]).
  static constexpr QRect kReactionListPlace{5, 46, 190, 32};
  // Slot widget i at (5 + 51 (i mod 7), 270 + 42 (i div 7)).
  static QPoint SlotPlace(int i);

  // Builds the block on `parent` at `location`, the 14 slots named "0".."13"
  // and their Set(); the wheel's and cursor's release go to OnCursorUp, the
  // cursor's press to OnCursorDown.
  void Set();
  // Repaints tabs, marks, captions and the drop-down from is_input and
  // is_blink, and refreshes the selected slot (color_id).
  void Update();

  void OnCursorDown(MyLabel* sender, QMouseEvent* e);
  void OnCursorUp(MyLabel* sender, QMouseEvent* e);

  // The cursor's corner on the wheel and its look.
  void PlaceCursor(CursorCorner corner);
  CursorCorner CursorAt() const;
  void PaintCursor(const QColor& color);
  // A stored colour shown: cursor at its hue and saturation, painted in its
  // colour, the switch on when V is not 0.
  void ShowColor(const SLedData& color);
  // The on/off switch's picture.
  void ShowSwitch(bool on);
  bool SwitchShowsOn() const { return switch_on_; }
  // The second tab's caption ("Trigger Reaction", or "Enable Reaction" for a
  // button in lock mode).
  void SetReactionCaption(const QString& text);
  // Frames of every slot back to the unselected picture.
  void ClearSlotSelection();

  // The editor's controls in Tab order, as laid out: the tabs and the
  // switch, the reaction's list and "On" / "Flash", the wheel, the slots.
  std::vector<QWidget*> KeyOrder() const;
  // Arrow keys on the wheel move the cursor as a drag from its place: a press
  // on the cursor, then `move` with the new corner (wheel coordinates) as the
  // pointer's, then the release. Arrows 1 px, with Shift and Page Up/Down 10.
  void OnWheelKeys(std::function<void(QPointF)> move);

  QWidget* parent = nullptr;
  QPoint location;
  // l[0] block, l[1] "Lighting", l[2] "Trigger Reaction", l[3] l[4] their
  // underlines, l[5] switch, l[6] wheel, l[7] cursor (a child of the wheel),
  // l[8] "On", l[9] "Flash", l[10] l[11] their marks.
  std::array<MyLabel*, 12> l{};
  std::array<Ccolor_slot, kSlotCount> color_slot;
  // mouse_down and the grab offset mouse_location_to_controller.
  CursorDrag drag;
  bool is_input = true;   // true: "Trigger Reaction" colour, false: "Lighting"
  bool is_blink = true;   // "Flash" (true) or "On" (false) shows as chosen
  Ccombobox* combobox = nullptr;  // the reaction's list, built by the owner
  // The RPM page's block: tabs, underlines, marks, captions and the list
  // stay hidden. Set before Set().
  bool compact = false;
  // The colour the wheel stands for (the one being edited), as a screen
  // reader reads the wheel's value; set by the editor's owner.
  std::function<SLedData()> color;

 private:
  void LayOutTabs();
  void DescribeForReaders();

  bool switch_on_ = true;
};
