// The paddle-shifter panel.
#pragma once

#include <cstdint>

#include "shell/CCommon.h"

class MyLabel;

class Cclutch_panel : public CPanel {
 public:
  void Set() override;

  MyLabel* base = nullptr;  // the panel's plate, hidden until opened
};
