// The texts the main window's Translate() sets, each in the language of the
// interface (English in the code, the translations under the context
// "texts"); then the positions that follow the widths of the texts shown.
// The home panel and the RPM light map page set their own texts the same way.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class Kelvane;
class MyLabel;
class QAction;
class QWidget;

namespace texts {

// One text of one control. `set` is empty for a control that was not built.
struct Text {
  std::function<void(const QString&)> set;
  const char* english;  // marked with QT_TRANSLATE_NOOP("texts", ...)
};

// Setters for the kinds of control the table addresses.
std::function<void(const QString&)> Label(MyLabel* label);
std::function<void(const QString&)> Action(QAction* action);
// The tooltip of a control that is only a picture.
std::function<void(const QString&)> Tip(QWidget* control);
// The name assistive technologies say for a control without text or tooltip.
std::function<void(const QString&)> Name(QWidget* control);

// Every row, in the order the panels are listed: paddle shifters, push
// button, toggle switch, trigger LEDs, knobs, names, settings page, MoTeC
// panel, protocol-mode box; then the tooltips of the controls that are only
// a picture.
std::vector<Text> Table(Kelvane& w);

// Each row's text in the interface's language.
void Apply(const std::vector<Text>& rows);

// The positions that depend on the texts now shown.
void Layout(Kelvane& w);

// Apply(Table(w)), then Layout(w).
void Translate(Kelvane& w);

}  // namespace texts
