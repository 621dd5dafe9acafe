// The main window's wiring of the pages to each other.
#pragma once

#include <memory>

class Cled_panel;
class Cname_panel;
class Crpm_panel;
class Csetting_panel;
struct ColorEditing;

// The colour editors: the settings page's marker, the editors of the
// toggle-switch, push-button and trigger-LED panels, and the RPM page's
// editor and slot hooks, on the settings page's model (whose selection is
// the colour being edited).
std::shared_ptr<ColorEditing> WireColorEditors(Csetting_panel& page, Cled_panel& toggle,
                                                 Cled_panel& button, Cled_panel& respond,
                                                 Crpm_panel& rpm);

// Joins the names page to the settings page: the page's refresh loads the
// names, its "Done" handler (HideNamePanel, on the Done button) stores them,
// refreshes the lists, puts the page behind, and then the names are sent.
// Wiring the same pages again changes nothing.
void WireNamesPage(Cname_panel& names, Csetting_panel& page);

// The names page's "Done" once any question is answered: the settings page
// stores the names, refreshes its lists and puts the page behind; then the
// 28 names go to the hub. The Done button and the end on request share it.
void NamesDone(Cname_panel& names, Csetting_panel& page);
