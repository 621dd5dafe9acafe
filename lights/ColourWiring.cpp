// The main window's wiring of the colour editors to the settings page and the
// RPM light map page.
#include "lights/LedColourEdit.h"

#include "device/CKelvane.h"
#include "editor/Csetting_panel.h"
#include "lights/Crpm_panel.h"

std::shared_ptr<ColourEditing> WireColourEditors(Csetting_panel& page, Cled_panel& toggle,
                                                 Cled_panel& button, Cled_panel& respond,
                                                 Crpm_panel& rpm, CKelvane* link) {
  ColourEditing e;
  e.page.index = &page.index;
  e.page.H = &page.H;
  e.page.S = &page.S;
  e.page.V = &page.V;
  e.page.color = &page.color;
  e.page.repaint_marker = [&page](const QColor& c, MarkerLook look) {
    page.RepaintMarker(c, look == MarkerLook::kSlot);
  };
  e.editors = {&toggle, &button, &respond, &rpm.led_panel};
  e.rpm = rpm.SlotHooks();
  e.link = link;
  e.image = link ? &link->image() : nullptr;
  return WireColourEditors(std::move(e));
}
