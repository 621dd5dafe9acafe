/*
 * Creates the panel's plate at a fixed place and hides it.
 */
#include "lights/Cname_panel.h"

#include "shell/MyControls.h"

void Cname_panel::Set() {
  base = new MyLabel(parent);
  base->setGeometry(0, 50, 1200, 640);
  base->hide();
}
