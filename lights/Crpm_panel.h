// The RPM light map page.
#pragma once

#include <cstdint>

#include "shell/CCommon.h"

class MyLabel;

class Crpm_panel : public CPanel {
 public:
  void Set() override;
  void WireColourSlots();

  MyLabel* base = nullptr;  // the panel's plate, hidden until opened
};
