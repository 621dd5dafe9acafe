#include "editor/Crespond_led.h"

#include "shell/MyControls.h"

void Crespond_led::Set() {
  base = new MyLabel(parent);
  base->setGeometry(825, 70, 360, 615);
  base->hide();
}

void Crespond_led::WireColourSlots() {}
