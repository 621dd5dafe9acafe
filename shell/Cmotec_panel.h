// The MoTeC data-stream panel.
#pragma once

#include <cstdint>

#include "shell/CCommon.h"

class MyLabel;

class Cmotec_panel : public CPanel {
 public:
  void Set() override;
  // Shows the sending CAN ID, the u16 at image offset 2047.
  void Update(int id);
  // The ECU states from the live input array.
  void UpdateData(const int32_t* input);

  MyLabel* base = nullptr;  // the panel's plate, hidden until opened
};
