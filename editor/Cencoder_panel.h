// The knob panel.
#pragma once

#include <cstdint>

#include "shell/CCommon.h"

class MyLabel;

class Cencoder_panel : public CPanel {
 public:
  void Set() override;

  MyLabel* base = nullptr;  // the panel's plate, hidden until opened
};
