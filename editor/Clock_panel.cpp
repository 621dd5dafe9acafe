#include "editor/Clock_panel.h"

#include "shell/MyControls.h"

void Clock_panel::Set() {
  base = new MyLabel(parent);
  base->setGeometry(20, 60, 1160, 615);
  base->hide();
}

void Clock_panel::Update(int reset) { (void)reset; }
