/*
 * Presents the MyLabel plates to assistive technology as a tree of named, operable elements.
 * Describe, Hide and Own record traits and ownership in two tables keyed by widget address; for a
 * plate without a role there, KindOf infers one from its cursor, focus, text and tooltip. Once
 * Install has registered Factory, Qt gets a PlateAccessible for a plate, which reads tables and
 * widget anew at each query. The tables do not announce changes: callers report those through
 * ValueChanged and StateChanged after the new value is in place. NameField works apart from the
 * tables and sets a field's accessible name.
 */
#include "shell/widgets/Accessible.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QTimer>
#include <cmath>

#include "device/SKelvane_Flash.h"
#include "shell/widgets/MyControls.h"

namespace accessible {
namespace {

// Keyed by address, so an entry must go when its plate is destroyed, or a later widget at the same
// address would inherit it; Forget sees to that. An insertion can move the entries, so a pointer
// from TraitsOf must not be kept across Describe or Own.
QHash<const QWidget*, Traits>& Table() {
  static QHash<const QWidget*, Traits> table;
  return table;
}
// Plates told as another's children: plate -> its owner.
QHash<const QWidget*, QPointer<QWidget>>& Owners() {
  // The QPointer turns null when the owner is destroyed; OwnerOf then reports no owner and the
  // plate is told under its parent widget again.
  static QHash<const QWidget*, QPointer<QWidget>> owners;
  return owners;
}

// Arranges the clean-up for when the plate is destroyed. An entry in either table means the
// connection exists already, so this must run before the first insertion: afterwards it would
// return without connecting. The lambda uses the pointer only as a key, since the widget part is
// gone by the time destroyed is emitted.
void Forget(QWidget* plate) {
  if (Table().contains(plate) || Owners().contains(plate)) return;
  QObject::connect(plate, &QObject::destroyed, [plate] {
    Table().remove(plate);
    Owners().remove(plate);
  });
}

QWidget* OwnerOf(const QWidget* w) {
  const auto it = Owners().constFind(w);
  return it == Owners().constEnd() ? nullptr : it->data();
}

// The texts of the plate's own plates: a button's caption ("Switch to" "MOTEC").
QString CaptionOf(const MyLabel* plate) {
  QStringList texts;
  // isHidden is true only for a plate hidden explicitly, so captions are found even while the
  // window is not yet shown.
  for (const QObject* child : plate->children())
    if (const auto* l = qobject_cast<const MyLabel*>(child); l && !l->isHidden() && !l->text().trimmed().isEmpty())
      texts << l->text().trimmed();
  return texts.join(QLatin1Char(' '));
}

QAccessible::Role RoleOf(Kind k) {
  switch (k) {
    case Kind::kButton: return QAccessible::Button;
    case Kind::kText: return QAccessible::StaticText;
    case Kind::kPane: return QAccessible::Pane;
    case Kind::kDecoration: return QAccessible::Graphic;
  }
  return QAccessible::Graphic;
}

bool Acts(QAccessible::Role r);

// A plate that is a button by its traits or by its kind.
bool ActsAsButton(const MyLabel* plate) {
  // A role in the traits outranks the guess: a plate with a pointing-hand cursor but the role
  // StaticText is no button here.
  if (const Traits* t = TraitsOf(plate); t && t->role != QAccessible::NoRole) return Acts(t->role);
  return KindOf(plate) == Kind::kButton;
}

// Whether the tree leaves `w` out: a decoration, or a plate hidden or
// flattened by its traits, or one told under another owner.
enum class Place { kShown, kLeftOut, kFlattened };
// The order decides: hidden beats flatten, and either beats a role. A role keeps even a picture
// without text or tooltip in the tree. Traits with none of the three, as when they only list owned
// plates, leave the choice to KindOf.
Place PlaceOf(const QWidget* w) {
  const auto* plate = qobject_cast<const MyLabel*>(w);
  if (!plate) return Place::kShown;
  if (const Traits* t = TraitsOf(plate)) {
    if (t->hidden) return Place::kLeftOut;
    if (t->flatten) return Place::kFlattened;
    if (t->role != QAccessible::NoRole) return Place::kShown;
  }
  const Kind kind = KindOf(plate);
  if (kind == Kind::kDecoration) return Place::kLeftOut;
  // A caption or icon of a button, which acts with it: part of that button
  // (one with a tooltip of its own, a colour slot's swatch, stays).
  if (kind == Kind::kButton) {
    const auto* up = qobject_cast<const MyLabel*>(plate->parentWidget());
    if (up && ActsAsButton(up) && (plate->toolTip().isEmpty() || plate->toolTip() == up->toolTip()))
      return Place::kLeftOut;
  }
  return Place::kShown;
}

// Appends the widgets told directly under w. A flattened plate's children take its place in the
// order, while a left-out plate takes its whole subtree with it. Windows are skipped, and so are
// plates with a living owner, which Children adds under that owner instead.
void Collect(const QWidget* w, QList<QWidget*>& out) {
  for (QObject* o : w->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (!c || c->isWindow() || OwnerOf(c)) continue;
    switch (PlaceOf(c)) {
      case Place::kShown: out << c; break;
      case Place::kFlattened: Collect(c, out); break;
      case Place::kLeftOut: break;
    }
  }
}

// The roles that offer a press. ActsAsButton uses the same list, so adding a role here also makes
// such a plate absorb its caption and icon plates.
bool Acts(QAccessible::Role r) {
  switch (r) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::PageTab:
    case QAccessible::Cell:
    case QAccessible::ListItem:
      return true;
    default:
      return false;
  }
}

class PlateAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit PlateAccessible(MyLabel* plate) : QAccessibleWidget(plate, QAccessible::Client) {}

  // The cast holds because Factory creates this class only for a MyLabel.
  MyLabel* plate() const { return static_cast<MyLabel*>(widget()); }
  const Traits* traits() const { return TraitsOf(plate()); }

  QAccessible::Role role() const override {
    if (const Traits* t = traits(); t && t->role != QAccessible::NoRole) return t->role;
    return RoleOf(KindOf(plate()));
  }

  QString text(QAccessible::Text what) const override {
    const MyLabel* p = plate();
    const Traits* t = traits();
    switch (what) {
      // The first source that applies wins. A name function in the traits is final even if it
      // returns an empty text; the tooltip comes last.
      case QAccessible::Name: {
        if (t && t->name) return t->name();
        if (!p->accessibleName().isEmpty()) return p->accessibleName();
        if (!p->text().isEmpty()) return p->text().trimmed();
        if (role() == QAccessible::Button)
          if (const QString c = CaptionOf(p); !c.isEmpty()) return c.trimmed();
        return p->toolTip();
      }
      case QAccessible::Description: {
        // The value rides along: AT-SPI has no text value of its own.
        QString d = t && t->description ? t->description() : p->accessibleDescription();
        // A tooltip already used as the name is not repeated. With the description "Brightness"
        // and the value "40" the result is "Brightness; 40".
        if (d.isEmpty() && p->toolTip() != text(QAccessible::Name)) d = p->toolTip();
        const QString v = t && t->value ? t->value() : QString();
        if (v.isEmpty()) return d;
        return d.isEmpty() ? v : d + QStringLiteral("; ") + v;
      }
      case QAccessible::Value:
        if (t && t->value) return t->value();
        if (t && t->range && t->range->current) return QString::number(t->range->current());
        return {};
      default:
        return QAccessibleWidget::text(what);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // A left-out plate can still be queried directly through its widget, so it is marked invisible
    // as well.
    if (PlaceOf(plate()) == Place::kLeftOut) s.invisible = true;
    // Any focus policy counts here, a click's included, whereas KindOf asks for Tab focus.
    if (plate()->focusPolicy() != Qt::NoFocus) s.focusable = true;
    if (const Traits* t = traits()) {
      if (t->checked) {
        s.checkable = true;
        s.checked = t->checked();
      }
      if (t->expanded) {
        s.expandable = true;
        s.hasPopup = true;
        s.expanded = t->expanded();
        s.collapsed = !s.expanded;
      }
      if (t->selected) {
        s.selectable = true;
        s.selected = t->selected();
      }
      // Traits can only add the disabled state; they do not clear one that the widget itself
      // reports.
      if (t->enabled && !t->enabled()) s.disabled = true;
    }
    return s;
  }

  // The tree without decorations, flattened plates replaced by theirs, and
  // the plates this one owns after its own.
  QList<QWidget*> Children() const {
    // Built anew on each call and shared by childCount, child and indexOfChild, so their indexes
    // agree as long as the tree does not change in between.
    QList<QWidget*> out;
    Collect(plate(), out);
    if (const Traits* t = traits())
      for (const QPointer<QWidget>& w : t->owned)
        if (w) out << w.data();
    return out;
  }
  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> c = Children();
    return index >= 0 && index < c.size() ? QAccessible::queryAccessibleInterface(c[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || !child->object()) return -1;
    return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
  }
  // Must mirror Children: the owner comes first, then the nearest ancestor that is not flattened.
  // Otherwise a child would name a parent whose indexOfChild answers -1 for it.
  QAccessibleInterface* parent() const override {
    if (QWidget* owner = OwnerOf(plate())) return QAccessible::queryAccessibleInterface(owner);
    QWidget* up = plate()->parentWidget();
    while (up && PlaceOf(up) == Place::kFlattened && up->parentWidget()) up = up->parentWidget();
    return up ? QAccessible::queryAccessibleInterface(up) : QAccessibleWidget::parent();
  }

  // The value interface is handed out only with a range. The value methods below rely on this, as
  // they dereference the range without a test.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) {
      const Traits* t = traits();
      return t && t->range ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QStringList actionNames() const override {
    // A range offers steps instead of a press, even when its traits have a press function.
    if (const Traits* t = traits(); t && t->range) return {increaseAction(), decreaseAction()};
    if (Acts(role()) || (traits() && traits()->press)) return {pressAction()};
    return QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    const Traits* t = traits();
    if (t && t->range && (name == increaseAction() || name == decreaseAction())) {
      // Steps past an end are caught by setCurrentValue: at 10 in a range of 0 to 10, an increase
      // asks for 11, is clamped to 10 and sets nothing.
      setCurrentValue(t->range->current() + (name == increaseAction() ? 1 : -1));
    } else if (name == pressAction() && actionNames().contains(name)) {
      if (t && t->press) t->press();
      else plate()->Click();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

  // The value interface, for a range.
  QVariant currentValue() const override { return traits()->range->current(); }
  QVariant minimumValue() const override { return traits()->range->minimum(); }
  QVariant maximumValue() const override { return traits()->range->maximum(); }
  QVariant minimumStepSize() const override { return 1; }
  void setCurrentValue(const QVariant& value) override {
    const Traits::Range& r = *traits()->range;
    bool ok = false;
    const double v = value.toDouble(&ok);
    // NaN has to stop here, as neither the clamp nor the rounding gives a usable result for it.
    if (!ok || !std::isfinite(v)) return;
    const double low = r.minimum(), high = r.maximum();
    // std::clamp needs its bounds in order, so a range running from 10 down to 0 is sorted first.
    // In it, 12.6 gives 10 and 3.5 rounds to 4.
    const int n = static_cast<int>(std::lround(std::clamp(v, std::min(low, high), std::max(low, high))));
    if (n != r.current()) r.set(n);
  }
};

// Qt asks with the class name and then those of its base classes, so subclasses of MyLabel arrive
// here too. Null leaves other objects to Qt's own interfaces.
QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("MyLabel") && object && object->isWidgetType())
    return new PlateAccessible(static_cast<MyLabel*>(object));
  return nullptr;
}

}  // namespace

// The tests run from acting to inert, so a text with a pointing hand is a button. WA_SetCursor
// limits the cursor test to plates with a cursor of their own; cursor() alone would return the
// parent's and make every label on a clickable plate a button.
Kind KindOf(const MyLabel* p) {
  const bool pointing = p->testAttribute(Qt::WA_SetCursor) && p->cursor().shape() == Qt::PointingHandCursor;
  // Tab focus, not a click's: page planes take the focus from text entries.
  if ((p->focusPolicy() & Qt::TabFocus) || pointing) return Kind::kButton;
  if (!p->text().isEmpty()) return Kind::kText;
  if (!p->toolTip().isEmpty()) return Kind::kButton;  // a picture that acts, named by its tooltip
  for (const QObject* child : p->children())
    if (child->isWidgetType()) return Kind::kPane;
  return Kind::kDecoration;
}

// Replaces the earlier traits as a whole, except for the owned plates: describing a plate anew
// also drops the mark set by Hide.
void Describe(QWidget* plate, Traits traits) {
  if (!plate) return;
  Forget(plate);
  // Plates owned earlier stay owned.
  if (const Traits* before = TraitsOf(plate))
    for (const QPointer<QWidget>& w : before->owned)
      if (w && !traits.owned.contains(w)) traits.owned << w;
  Table().insert(plate, std::move(traits));
}

const Traits* TraitsOf(const QWidget* plate) {
  const auto it = Table().constFind(plate);
  return it == Table().constEnd() ? nullptr : &*it;
}

// Any role, name or function described before is lost; owned plates are carried over by Describe.
void Hide(QWidget* plate) {
  if (!plate) return;
  Traits t;
  t.hidden = true;
  Describe(plate, std::move(t));
}

void Own(QWidget* owner, QWidget* owned) {
  if (!owner || !owned) return;
  // Both calls must precede the Table() lookup below, which creates an entry and would keep Forget
  // from connecting.
  Forget(owner);
  Forget(owned);
  Traits& t = Table()[owner];
  t.owned.removeAll(nullptr);
  if (!t.owned.contains(owned)) t.owned << owned;
  // The link is kept both ways: the owner's list feeds Children, and this entry feeds parent() and
  // keeps Collect from telling the plate under its parent widget too.
  Owners().insert(owned, owner);
}

namespace {
// A child of its field, so it is deleted with it; whatever the name function captures must last as
// long. Pending timers end with this object.
class FieldName : public QObject {
 public:
  FieldName(QWidget* field, std::function<QString()> name) : QObject(field), field_(field), name_(std::move(name)) {
    field->installEventFilter(this);
    Apply();
    QTimer::singleShot(0, this, [this] { Apply(); });  // once the page has set its texts
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    // The page sets its texts again after the event: read the name then.
    if (watched == field_ && e->type() == QEvent::LanguageChange)
      QTimer::singleShot(0, this, [this] { Apply(); });
    // The event is only observed, so the field still handles it.
    return false;
  }

 private:
  void Apply() { field_->setAccessibleName(name_()); }
  QWidget* field_;
  std::function<QString()> name_;
};
}  // namespace

// Call this after the change, since the new value is read here. A range sends its number and a
// combo box its text; for other roles with a value text the description is reported as changed,
// because that is where text() puts it.
void ValueChanged(QWidget* plate) {
  if (!plate || !QAccessible::isActive()) return;
  const Traits* t = TraitsOf(plate);
  if (!t) return;
  if (t->range && t->range->current) {
    QAccessibleValueChangeEvent e(plate, t->range->current());
    QAccessible::updateAccessibility(&e);
  } else if (t->value && t->role == QAccessible::ComboBox) {
    QAccessibleValueChangeEvent e(plate, t->value());
    QAccessible::updateAccessibility(&e);
  } else if (t->value) {
    // Read out in the description (AT-SPI has no text value).
    QAccessibleEvent e(plate, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&e);
  }
}

void StateChanged(QWidget* plate) {
  if (!plate || !QAccessible::isActive()) return;
  const Traits* t = TraitsOf(plate);
  if (!t || !(t->checked || t->expanded || t->selected)) return;
  // These flags say which states may have changed, not what they are now; the listener reads the
  // new ones from state(). Each state the traits can tell is marked, and expanded and collapsed go
  // together as opposites.
  QAccessible::State changed;
  changed.checked = static_cast<bool>(t->checked);
  changed.expanded = changed.collapsed = static_cast<bool>(t->expanded);
  changed.selected = static_cast<bool>(t->selected);
  QAccessibleStateChangeEvent e(plate, changed);
  QAccessible::updateAccessibility(&e);
}

void NameField(QWidget* field, std::function<QString()> name) {
  if (field && name) new FieldName(field, std::move(name));
}

QString ColorText(const SLedData& c) { return ColorText(c.H, c.S, c.V); }

// Fractions are cut off, not rounded: a hue of 359.9 is told as 359.
QString ColorText(double H, double S, double V) {
  return QCoreApplication::translate("accessible", "H %1, S %2, V %3")
      .arg(static_cast<int>(H))
      .arg(static_cast<int>(S))
      .arg(static_cast<int>(V));
}

void Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

}  // namespace accessible
