#include "editor/Clight_board.h"

void Clight_board::Set() {}

void Clight_board::Update(const int32_t* input, int len) {
  (void)input;
  (void)len;
}
