#include "editor/Cclutch_panel.h"

#include "shell/MyControls.h"

void Cclutch_panel::Set() {
  base = new MyLabel(parent);
  base->setGeometry(825, 70, 360, 615);
  base->hide();
}
