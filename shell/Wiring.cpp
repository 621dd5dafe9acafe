// The main window's wiring of the pages to each other: the colour editors to
// the settings page and the RPM light map page, the names page to the
// settings page.
#include "shell/Wiring.h"

#include <QMouseEvent>

#include "device/CKelvane.h"
#include "editor/Csetting_panel.h"
#include "lights/color/LedColorEdit.h"
#include "lights/names/Cname_panel.h"
#include "lights/rpm/Crpm_panel.h"
#include "shell/widgets/MyControls.h"

namespace {

// A release over the plate that was pressed.
bool IsClick(const MyLabel* sender, const QMouseEvent* e) {
  if (!e) return true;
  return e->button() == Qt::LeftButton && (!sender || sender->rect().contains(e->position().toPoint()));
}

}  // namespace

std::shared_ptr<ColorEditing> WireColorEditors(Csetting_panel& page, Cled_panel& toggle,
                                                 Cled_panel& button, Cled_panel& respond,
                                                 Crpm_panel& rpm) {
  ColorEditing e;
  e.model = page.model;
  e.repaint_marker = [&page](const QColor& c, MarkerLook look) {
    page.RepaintMarker(c, look == MarkerLook::kSlot);
  };
  e.editors = {&toggle, &button, &respond, &rpm.led_panel};
  e.rpm = rpm.SlotHooks();
  return WireColorEditors(std::move(e));
}

void WireNamesPage(Cname_panel& names, Csetting_panel& page) {
  if (names.page_ == &page) return;
  names.page_ = &page;
  page.load_names = [&names, &page] {
    names.Load(page.output_str, page.motec_str, page.en_an_str, page.en_di_str);
  };
  page.store_names = [&names, &page] {
    // A character the code page has no byte for is stored as "?": after
    // "Done" the boxes and the lists show the names as the hub gets them.
    names.WriteBoxes();
    names.Update();
    names.Store(page.output_str, page.motec_str, page.en_an_str, page.en_di_str);
  };
  // "Done": the settings page stores, refreshes its lists and puts the page
  // behind; then the 28 names go to the hub.
  for (MyLabel* part : {names.buttonl[2], names.buttonl[5]}) {
    QObject::connect(part, &MyLabel::mouseUp, &names, [&names, &page](MyLabel* sender, QMouseEvent* e) {
      if (!IsClick(sender, e)) return;
      // Names the code page cannot hold whole are stored only once the user agrees.
      if (!names.ConfirmLosses()) return;
      NamesDone(names, page);
    });
  }
}

void NamesDone(Cname_panel& names, Csetting_panel& page) {
  page.HideNamePanel(nullptr, nullptr);
  names.SendNames();
}
