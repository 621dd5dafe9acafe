// The power-up lock panel.
#pragma once

#include <cstdint>

#include "shell/CCommon.h"

class MyLabel;

class Clock_panel : public CPanel {
 public:
  void Set() override;
  // Shows the power-up lock state, image byte 2044.
  void Update(int reset);

  MyLabel* base = nullptr;  // the panel's plate, hidden until opened
};
