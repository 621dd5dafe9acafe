// What assistive technologies learn of the plates (MyLabel): a factory of
// accessible interfaces that gives each plate a role, a name, a description
// and its press action, and hides the purely decorative ones.
#pragma once

class MyLabel;
class QAccessibleInterface;

namespace accessible {

// Installs the factory once; the studio calls it before building its window.
void Install();

// The plate's role as the factory reports it: a button when it acts on a
// click (keyboard focus, the pointing-hand cursor, or a picture with a
// tooltip), static text when it shows text, a pane when it holds other
// plates, otherwise a decorative graphic, reported invisible.
enum class Kind { kButton, kText, kPane, kDecoration };
Kind KindOf(const MyLabel* plate);

}  // namespace accessible
