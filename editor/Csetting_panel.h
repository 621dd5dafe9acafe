// The settings page.
#pragma once

#include <cstdint>
#include <functional>

#include "editor/Clight_board.h"
#include "shell/CCommon.h"

class MyLabel;

class Csetting_panel : public CPanel {
 public:
  void Set() override;
  // Refreshes the page from the image after a full read.
  void UpdateSettings();
  // The live readings (knobs, engine speed) from the whole live input array.
  void UpdateData(const int32_t* live);

  Clight_board output_board;  // button output channels
  Clight_board input_board;   // input channels

  // Set by the main window: the mode box opens the MoTeC panel, the gear
  // button the power-up lock panel.
  std::function<void()> show_motec;
  std::function<void()> show_lock;

  MyLabel* base = nullptr;
};
