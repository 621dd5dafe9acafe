#include "editor/widgets/Ccombobox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "editor/widgets/Look.h"
#include "lights/paint/Paint.h"
#include "shell/controls/MyControls.h"

int combobox_id = 0;

namespace {
const QColor kEntryBack(40, 40, 40);
const QColor kEntryHover(53, 53, 53);
const QColor kThumb(69, 69, 69);
const QString kKeepFocus = QStringLiteral("ManualHide");  // clicks on it leave the pop-up open
}  // namespace

// ---- geometry ----

namespace combo {

Geometry Measure(int w, int h, int n) {
  Geometry g;
  g.base_w = w;
  g.base_h = (h + 6) * kVisible;
  g.box_w = w - 25;
  g.box_h = (h + 4) * kVisible;
  g.strip_h = n > 0 ? (h + 5) * n - 5 : 0;
  g.bar_x = g.box_x + g.box_w + 5;
  g.bar_h = n > kVisible ? g.box_h * kVisible / n : 0;
  return g;
}

int ClampThumb(const Geometry& g, int y) {
  if (g.bar_h == 0) return 0;  // no thumb, no scrolling
  return std::clamp(y, 0, std::max(0, g.box_h - g.bar_h));
}

int StripTop(const Geometry& g, int y) { return g.box_h > 0 ? g.strip_h * y / g.box_h : 0; }

int WheelStep(int delta, int scroll_lines) { return (delta * scroll_lines / 120) * 5; }

}  // namespace combo

// ---- Citem ----

Citem::~Citem() {
  for (auto& label : l) delete label.data();
}

void Citem::Set() {
  for (auto& label : l) delete label.data();  // built again: the old plates go
  const int w = size.width(), h = size.height();
  normal_ = PaintLabelA(4, 0, w, h, kEntryBack, kEntryBack, kEntryBack);
  hover_ = PaintLabelA(4, 0, w, h, kEntryHover, kEntryHover, kEntryHover);
  const QString name = QString::number(index);
  for (auto& label : l) {
    label = new MyLabel(parent);
    label->setName(name);
    connect(label, &MyLabel::entered, this, &Citem::OnEnter);
    connect(label, &MyLabel::left, this, &Citem::OnLeave);
  }
  l[0]->setGeometry(QRect(location, size));
  l[0]->setImage(normal_);

  l[1]->setFont(look::Font(9));
  l[1]->setForeColor(is_main ? QColor(Qt::white) : text_color);
  l[1]->setAutoSize(true);
  SetText(text);

  const int top = h / 2 - 10;
  l[2]->setGeometry(location.x() + w - 20 - top, location.y() + top, 20, 20);
  l[2]->setPicture(image);

  for (auto& label : l) label->show();
}

void Citem::SetText(const QString& t) {
  text = t;
  if (!l[1]) return;
  l[1]->setText(t);
  // Centred vertically, clipped before the icon (or the entry's right edge).
  const int w = size.width(), h = size.height();
  const int right = is_main ? w - 20 - (h / 2 - 10) - 4 : w - 10;
  const int room = std::max(0, right - 10);
  if (l[1]->width() > room) l[1]->resize(room, l[1]->height());
  l[1]->move(location.x() + 10, location.y() + (h - l[1]->height()) / 2);
}

void Citem::Paint(bool hover) {
  if (l[0]) l[0]->setImage(hover ? hover_ : normal_);
}

void Citem::OnEnter(MyLabel*) {
  Paint(true);
  if (l[1]) l[1]->setForeColor(Qt::white);
}

void Citem::OnLeave(MyLabel*) {
  Paint(false);
  if (l[1] && !is_main) l[1]->setForeColor(text_color);
}

// ---- Ccombobox ----

Ccombobox::~Ccombobox() {
  item.clear();
  delete base.data();
}

void Ccombobox::Set() {
  item.clear();
  delete base.data();
  item1.parent = parent;
  item1.size = size;
  item1.location = location;
  item1.text_color = Qt::white;
  item1.image = look::Picture(QStringLiteral("unfold.png"));
  item1.is_main = true;
  item1.index = 0;
  item1.text = str.value(0, QStringLiteral("  "));
  item1.Set();
  for (auto& label : item1.l) {
    connect(label, &MyLabel::mouseUp, this, &Ccombobox::OnShowBase);
    label->setVisible(IsShown());  // hidden by its owner before it was built
  }

  geometry_ = combo::Measure(size.width(), size.height(), static_cast<int>(str.size()));
  const combo::Geometry& g = geometry_;

  base = look::Plate(parent, {location.x(), location.y(), g.base_w, g.base_h},
                     PaintLabelA(4, 0, g.base_w, g.base_h, kEntryBack, kEntryBack, kEntryBack));
  base->setFocusPolicy(Qt::ClickFocus);
  base->installEventFilter(this);
  base->hide();

  box = new MyLabel(base);
  box->setName(kKeepFocus);
  box->setGeometry(g.box_x, g.box_y, g.box_w, g.box_h);
  box->setBackColor(kEntryBack);

  list = new MyLabel(box);
  list->setName(kKeepFocus);
  list->setGeometry(0, 0, g.box_w, g.strip_h);

  bar = look::Plate(base, {g.bar_x, g.bar_y, g.bar_w, g.bar_h},
                    PaintLabelA(2, 0, g.base_w, g.base_h, kThumb, kThumb, kThumb));
  bar->setName(kKeepFocus);
  connect(bar, &MyLabel::mouseDown, this, &Ccombobox::OnBarDown);
  connect(bar, &MyLabel::mouseMove, this, &Ccombobox::OnBarMove);
  connect(bar, &MyLabel::mouseUp, this, &Ccombobox::OnBarUp);
  for (MyLabel* over : {base.data(), box.data(), list.data(), bar.data()})
    connect(over, &MyLabel::wheel, this, &Ccombobox::OnBarWheel);

  Update();
}

void Ccombobox::Update() {
  if (!base) return;
  // A list of the same length keeps its entries and only takes the new
  // texts: rebuilding hundreds of plates made every names "Done" slow.
  const bool same_length = item.size() == static_cast<std::size_t>(str.size());
  if (!same_length) item.clear();
  item1.SetText(str.isEmpty() ? QStringLiteral("  ") : str.front());
  geometry_ = combo::Measure(size.width(), size.height(), static_cast<int>(str.size()));
  const combo::Geometry& g = geometry_;
  list->resize(g.box_w, g.strip_h);
  bar->resize(g.bar_w, g.bar_h);
  bar->setVisible(g.bar_h > 0);
  mouse_down = false;
  ScrollTo(0);
  if (str.isEmpty()) return;

  if (same_length) {
    for (int i = 0; i < static_cast<int>(str.size()); ++i) item[i]->SetText(str[i]);
    return;
  }
  const int h = size.height();
  for (int i = 0; i < static_cast<int>(str.size()); ++i) {
    auto entry = std::make_unique<Citem>();
    entry->parent = list;
    entry->location = QPoint(0, (h + 5) * i);
    entry->size = QSize(g.box_w, h);
    entry->text = str[i];
    entry->index = i;
    entry->Set();
    // A turn of the wheel anywhere over the pop-up scrolls it.
    for (auto& label : entry->l) connect(label, &MyLabel::wheel, this, &Ccombobox::OnBarWheel);
    item.push_back(std::move(entry));
  }
}

void Ccombobox::Show(int p) {
  if (p >= 0 && p < str.size()) item1.SetText(str[p]);
}

void Ccombobox::OnShowBase(MyLabel*, QMouseEvent*) {
  if (!base || !IsShown()) return;
  base->show();
  base->raise();
  base->setFocus(Qt::MouseFocusReason);
  combobox_id = id;
}

void Ccombobox::OnHideBase() {
  mouse_down = false;
  if (base) base->hide();
}

bool Ccombobox::eventFilter(QObject* watched, QEvent* event) {
  // The pop-up closes when the focus goes elsewhere; the entry's own context
  // menus do not count. A plate being destroyed loses the focus too, when it
  // is no longer a MyLabel: it is left alone.
  // (The cast comes before the comparison, which reads the guarded pointer as a MyLabel.)
  if (event->type() == QEvent::FocusOut && qobject_cast<MyLabel*>(watched) != nullptr && watched == base &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    OnHideBase();
  return QObject::eventFilter(watched, event);
}

void Ccombobox::OnBarDown(MyLabel*, QMouseEvent* e) {
  mouse_down = true;
  mouse_location_to_controller = e->position().toPoint();
}

void Ccombobox::OnBarMove(MyLabel*, QMouseEvent* e) {
  if (!mouse_down) return;
  const int pointer_in_box = bar->mapToParent(e->position().toPoint()).y() - box->y();
  ScrollTo(pointer_in_box - mouse_location_to_controller.y());
}

void Ccombobox::OnBarUp(MyLabel*, QMouseEvent*) { mouse_down = false; }

void Ccombobox::OnBarWheel(MyLabel*, QWheelEvent* e) {
  if (geometry_.bar_h == 0) return;
  const int step = combo::WheelStep(e->angleDelta().y(), QApplication::wheelScrollLines());
  if (step == 0) return;
  ScrollTo(thumb_y_ - step);
}

void Ccombobox::ScrollTo(int y) {
  thumb_y_ = combo::ClampThumb(geometry_, y);
  bar->move(geometry_.bar_x, geometry_.box_y + thumb_y_);
  list->move(0, -combo::StripTop(geometry_, thumb_y_));
  base->update();
}

void Ccombobox::BringToFront() {
  for (auto& label : item1.l)
    if (label) label->raise();
  if (base && !base->isHidden()) base->raise();
}

void Ccombobox::SetVisible(bool visible) {
  visible_ = visible;
  for (auto& label : item1.l)
    if (label) label->setVisible(IsShown());
  if (!IsShown()) OnHideBase();
}

void Ccombobox::Suppress(bool on) {
  suppressed_ = on;
  SetVisible(visible_);
}

bool Ccombobox::IsOpen() const { return base && !base->isHidden(); }
