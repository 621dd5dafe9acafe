// The shift indicator right of the map: a vertical slider whose knob marks
// the map row at which the hub shows the shift light, or is off.
#pragma once

#include <QObject>
#include <QPoint>

#include <array>
#include <cstdint>
#include "shell/widgets/HubModel.h"

class MyLabel;
class QMouseEvent;
class QWidget;

class Csparkle : public QObject {
  Q_OBJECT
 public:
  void Set();
  // Shows the level of image byte 642; a level above 10 is stored back as 10.
  void Update();
  // Keys on the slider plane, as the knob dropped there: Up/Down a row,
  // Page Up/Page Down the top and bottom row, Space as a short click (off,
  // or on again at its row). True when the key was the slider's.
  bool OnKey(int key);

  QWidget* parent = nullptr;
  HubModel* model = &HubModel::Default();  // the RPM page's
  QPoint location{571, 108};
  MyLabel* base = nullptr;       // 20 x 380 slider plane
  std::array<MyLabel*, 4> l{};   // l[1] tick, l[2] line, l[3] knob; l[0] unused

  // Drag state of the knob; times in milliseconds of a monotonic clock.
  bool mouse_down = false;
  QPoint mouse_location_to_controller;
  long long start = 0, end = 0, dur = 0;

 private:
  void OnKnobDown(MyLabel* sender, QMouseEvent* e);
  void OnKnobMove(MyLabel* sender, QMouseEvent* e);
  void OnKnobUp(MyLabel* sender, QMouseEvent* e);
  int PointerTop(MyLabel* sender, const QMouseEvent* e) const;
  void MoveKnob(int top);
};
