#include "shell/widgets/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "shell/widgets/MyControls.h"

namespace accessible {
namespace {

// The first text among the plate's own plates: a button's caption.
QString CaptionOf(const MyLabel* plate) {
  for (const QObject* child : plate->children())
    if (const auto* l = qobject_cast<const MyLabel*>(child); l && !l->isHidden() && !l->text().isEmpty())
      return l->text();
  return {};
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

class PlateAccessible : public QAccessibleWidget {
 public:
  explicit PlateAccessible(MyLabel* plate) : QAccessibleWidget(plate, RoleOf(KindOf(plate))) {}

  MyLabel* plate() const { return static_cast<MyLabel*>(widget()); }

  QAccessible::Role role() const override { return RoleOf(KindOf(plate())); }

  QString text(QAccessible::Text t) const override {
    const MyLabel* p = plate();
    switch (t) {
      case QAccessible::Name: {
        if (!p->accessibleName().isEmpty()) return p->accessibleName();
        if (!p->text().isEmpty()) return p->text().trimmed();
        if (const QString c = CaptionOf(p); !c.isEmpty()) return c.trimmed();
        return p->toolTip();
      }
      case QAccessible::Description:
        if (!p->accessibleDescription().isEmpty()) return p->accessibleDescription();
        return p->toolTip() == text(QAccessible::Name) ? QString() : p->toolTip();
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (KindOf(plate()) == Kind::kDecoration) s.invisible = true;
    if (plate()->focusPolicy() != Qt::NoFocus) s.focusable = true;
    return s;
  }

  QStringList actionNames() const override {
    if (KindOf(plate()) == Kind::kButton) return {pressAction()};
    return QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (name == pressAction() && KindOf(plate()) == Kind::kButton) plate()->Click();
    else QAccessibleWidget::doAction(name);
  }
};

QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("MyLabel") && object && object->isWidgetType())
    return new PlateAccessible(static_cast<MyLabel*>(object));
  return nullptr;
}

}  // namespace

Kind KindOf(const MyLabel* p) {
  const bool pointing = p->testAttribute(Qt::WA_SetCursor) && p->cursor().shape() == Qt::PointingHandCursor;
  if (p->focusPolicy() != Qt::NoFocus || pointing) return Kind::kButton;
  if (!p->text().isEmpty()) return Kind::kText;
  if (!p->toolTip().isEmpty()) return Kind::kButton;  // a picture that acts, named by its tooltip
  for (const QObject* child : p->children())
    if (child->isWidgetType()) return Kind::kPane;
  return Kind::kDecoration;
}

void Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

}  // namespace accessible
