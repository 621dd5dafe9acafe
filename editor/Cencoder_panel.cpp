#include "editor/Cencoder_panel.h"

#include "shell/MyControls.h"

void Cencoder_panel::Set() {
  base = new MyLabel(parent);
  base->setGeometry(825, 70, 360, 615);
  base->hide();
}
