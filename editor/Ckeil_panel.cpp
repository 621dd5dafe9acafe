#include "editor/Ckeil_panel.h"

#include "shell/MyControls.h"

void Ckeil_panel::Set() {
  base = new MyLabel(parent);
  base->setGeometry(825, 70, 360, 615);
  base->hide();
}

void Ckeil_panel::WireColourSlots() {}
