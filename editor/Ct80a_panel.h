// The toggle-switch panel.
#pragma once

#include <cstdint>

#include "shell/CCommon.h"

class MyLabel;

class Ct80a_panel : public CPanel {
 public:
  void Set() override;
  void WireColourSlots();

  MyLabel* base = nullptr;  // the panel's plate, hidden until opened
};
