// What assistive technologies learn of the plates (MyLabel): a factory of
// accessible interfaces that gives each plate a role, a name, a description,
// its value, its states and its press action, and leaves the purely
// decorative ones out of the tree.
#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

struct SLedData;
class MyLabel;
class QAccessibleInterface;
class QWidget;

namespace accessible {

// Installs the factory once; the studio calls it before building its window.
void Install();

// The plate's role as the factory reports it without traits: a button when
// it acts on a click (Tab focus, the pointing-hand cursor, or a picture
// with a tooltip), static text when it shows text, a pane when it holds
// other plates, otherwise a decorative graphic, left out of the tree.
enum class Kind { kButton, kText, kPane, kDecoration };
Kind KindOf(const MyLabel* plate);

// What a control built of several plates tells about the plate that stands
// for it. Every text is asked for when it is read, so it follows the
// language and the control's state.
struct Traits {
  QAccessible::Role role = QAccessible::NoRole;  // NoRole: the plate's Kind
  std::function<QString()> name;
  std::function<QString()> description;
  std::function<QString()> value;  // a chosen entry, a colour
  // A range (a slider): setting it acts as the user's drag would.
  struct Range {
    std::function<int()> current, minimum, maximum;
    std::function<void(int)> set;
  };
  std::optional<Range> range;
  std::function<bool()> checked;   // checkable when given
  std::function<bool()> expanded;  // expandable when given
  std::function<bool()> selected;  // selectable when given
  std::function<bool()> enabled;   // disabled while it says false
  std::function<void()> press;     // the press action; else a click when it acts
  bool hidden = false;             // left out with its plates (shown by its control)
  bool flatten = false;            // left out, its plates taking its place
  // Plates told as this one's children rather than their parent's (a
  // drop-down's list, which lies beside it on the page).
  QList<QPointer<QWidget>> owned;
};

// Gives `plate` its traits (replacing any before); they go with the plate.
void Describe(QWidget* plate, Traits traits);
// The traits given, or null.
const Traits* TraitsOf(const QWidget* plate);
// Leaves `plate` and its own plates out of the tree.
void Hide(QWidget* plate);
// `owned` is told as a child of `owner` (added to the owner's traits).
void Own(QWidget* owner, QWidget* owned);

// Tell a listening assistive technology that the plate's value (a range's
// position, a drop-down's entry, a text value read in the description) or its
// states (checked, expanded, selected) changed; nothing when none listens or
// the plate has no such traits.
void ValueChanged(QWidget* plate);
void StateChanged(QWidget* plate);

// A widget that is not a plate (a text entry) named by `name`, asked again
// whenever the language changes.
void NameField(QWidget* field, std::function<QString()> name);

// A colour as it is read out: "H 120, S 100, V 60" (the hub's numbers).
QString ColorText(const SLedData& color);
QString ColorText(double H, double S, double V);

}  // namespace accessible
