/*
 * Creates the panel's plate inside `parent` at a fixed place and leaves it hidden.
 */
#include "shell/Cmotec_panel.h"

#include "shell/MyControls.h"

void Cmotec_panel::Set() {
  base = new MyLabel(parent);
  base->setGeometry(20, 60, 1160, 615);
  base->hide();
}

void Cmotec_panel::Update(int id) { (void)id; }

void Cmotec_panel::UpdateData(const int32_t* input) { (void)input; }
