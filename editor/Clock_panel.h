// The power-up lock panel: whether buttons in lock mode start released
// ("Reset", image byte 2044 = 1) or keep their state ("Keep", 0) when the
// hub is powered up again.
#pragma once

#include <array>
#include <cstdint>

#include <QObject>

#include "shell/controls/CCommon.h"

class MyLabel;

class Clock_panel : public QObject, public CPanel {
  Q_OBJECT
 public:
  using CPanel::parent;  // the plate the panel is built on

  // Builds the panel (hidden) with "Reset" chosen, as before the first read.
  void Set() override;
  // Shows the power-up lock state: 1 chooses "Reset", 0 "Keep"; any other
  // value leaves both marks as they are.
  void Update(int reset);
  // Mouse-down on "Reset" / "Keep" or their marks: store, send, show.
  void Reset();
  void Preserve();
  // Mouse-down on the back icon.
  void HideBase();

  MyLabel* base = nullptr;  // 1160 x 615 at (20, 60), hidden until opened
  // limage[0] title icon, [1] back icon, [2] mark of "Reset", [3] mark of "Keep".
  std::array<MyLabel*, 4> limage{};
  // ltext[0] title, [1] caption, [2] "Reset", [3] "Keep".
  std::array<MyLabel*, 4> ltext{};
};
