// The slider of the brightness settings: a track with a round knob, the part
// left of the knob's centre filled, and minus and add icons at its ends.
// The slider applies its own value rules and reports each change; its owner
// writes the image and sends the command.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class MyLabel;
class QMouseEvent;
class QWidget;

namespace trackbar {
inline constexpr int kTrackWidth = 277;
inline constexpr int kTrackHeight = 14;
inline constexpr int kKnob = 14;
inline constexpr int kTravel = kTrackWidth - kKnob;  // 263

// The knob's left edge for `value`: (value - min) * travel / (max - min),
// integer division. A value outside min..max is drawn at the nearer end.
int KnobPos(int value, int min, int max);
// The value a knob dragged to x (track pixels, clamped to 0..travel) stands
// for: (max - min) * x / travel + min, integer division.
int DragValue(int x, int min, int max);
}  // namespace trackbar

class Ctrackbar : public QObject {
  Q_OBJECT
 public:
  // Builds the slider on `parent` at `location` and shows `value`.
  void Set();
  // Places the knob and the filled part for `value`.
  void Update();

  // Mouse-down on either knob: the drag begins, gripped where it was pressed.
  void OnSliderDown(MyLabel* sender, QMouseEvent* e);
  // Pointer moves over the knob: while dragging, the value follows and
  // `moved` is emitted on every move, changed or not.
  void OnSliderMove(MyLabel* sender, QMouseEvent* e);
  // Mouse-up on the knob ends the drag.
  void OnSliderUp(MyLabel* sender, QMouseEvent* e);
  // Mouse-up on the icons: one step up or down; at the bound nothing happens.
  void OnAdd();
  void OnMinus();
  // A pointer move to x in the track's pixels (the drag rule).
  void DragTo(int track_x);
  // Whether the value shows above the knob (while it is dragged).
  bool ValueShown() const;
  // Keys on the slider's plates: Left/Down and Right/Up as the minus and add
  // icons, Page Down/Up ten steps and Home/End the bounds as one drag step
  // of the knob to that value. True when the key moved (or was for) the slider.
  bool OnKey(int key);
  // The knob dragged straight to `v` (clamped): one drag step.
  void JumpTo(int v);

  QWidget* parent = nullptr;
  QPoint location;
  MyLabel* base = nullptr;            // 345 x 30
  MyLabel* minus = nullptr;           // 18 x 18 at (7, 6)
  MyLabel* add = nullptr;             // 18 x 18 at (319, 5)
  MyLabel* back_container = nullptr;  // the track, 277 x 14 at (32, 8)
  MyLabel* back_slider = nullptr;     // the knob
  MyLabel* fore_container = nullptr;  // clips the filled part
  MyLabel* fore_bar = nullptr;        // the filled track
  MyLabel* fore_slider = nullptr;     // the knob's copy inside the fill
  MyLabel* value_tip = nullptr;       // the value above the knob while it is dragged
  bool mouse_down = false;
  QPoint mouse_location_to_controller;  // grab point inside the knob
  int max = 100;
  int min = 0;
  int value = 0;
  // What a screen reader calls the slider (its caption on the page). It
  // reads `base` as a slider of value, min and max; setting the value there
  // acts as a drag to it (`moved`).
  std::function<QString()> name;

 private:
  void PlaceValueTip();
  MyLabel* value_text_ = nullptr;

 signals:
  // The value after a drag step; sent on every pointer move of a drag.
  void moved(int value);
  // The value after a step of the add or minus icon; not sent at the bound.
  void added(int value);
  void minused(int value);
};
