// The trigger-reaction LED panel.
#pragma once

#include <cstdint>

#include "shell/CCommon.h"

class MyLabel;

class Crespond_led : public CPanel {
 public:
  void Set() override;
  void WireColourSlots();

  MyLabel* base = nullptr;  // the panel's plate, hidden until opened
};
