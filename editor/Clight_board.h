// A live status board: one lamp per channel.
#pragma once

#include <cstdint>

class QWidget;

class Clight_board {
 public:
  void Set();
  // Shows `len` live entries starting at `input`, non-zero = active.
  void Update(const int32_t* input, int len);

  QWidget* parent = nullptr;
};
