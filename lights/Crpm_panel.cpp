/*
 * Creates the page's plate at a fixed place and hides it.
 */
#include "lights/Crpm_panel.h"

#include "shell/MyControls.h"

void Crpm_panel::Set() {
  base = new MyLabel(parent);
  base->setGeometry(20, 60, 1160, 615);
  base->hide();
}

void Crpm_panel::WireColourSlots() {}
