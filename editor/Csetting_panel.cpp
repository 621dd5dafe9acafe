#include "editor/Csetting_panel.h"

#include "shell/MyControls.h"

void Csetting_panel::Set() {
  base = new MyLabel(parent);
  base->setGeometry(0, 50, 1200, 650);
  base->hide();
  output_board.parent = base;
  output_board.Set();
  input_board.parent = base;
  input_board.Set();
}

void Csetting_panel::UpdateSettings() {}

void Csetting_panel::UpdateData(const int32_t* live) { (void)live; }
