#include "editor/Ct80a_panel.h"

#include "shell/MyControls.h"

void Ct80a_panel::Set() {
  base = new MyLabel(parent);
  base->setGeometry(825, 70, 360, 615);
  base->hide();
}

void Ct80a_panel::WireColourSlots() {}
