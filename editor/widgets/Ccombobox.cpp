#include "editor/widgets/Ccombobox.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <map>
#include <tuple>

#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

int combobox_id = 0;

namespace {
const QString kKeepFocus = QStringLiteral("ManualHide");  // clicks on it leave the pop-up open

// The background of an entry of `size`, resting or lit. Every entry of a size
// shows the same two shapes, so they are drawn once per ratio and shared (a
// list of 300 entries held 600 copies). Few sizes occur: the studio's lists have a
// handful of widths.
DrawnShape EntryBack(QSize size, bool lit) {
  static std::map<std::tuple<int, int, bool>, DrawnShape> painted;
  DrawnShape& shape = painted[{size.width(), size.height(), lit}];
  if (shape.isNull()) {
    const QColor& c = lit ? look::kTrack : look::kDarkButton;
    shape = PaintLabelA(4, 0, size.width(), size.height(), c, c, c);
  }
  return shape;
}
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

namespace {
int LastThumb(const Geometry& g) { return g.bar_h == 0 ? 0 : std::max(0, g.box_h - g.bar_h); }
// Pixels of entry `index` the viewport shows at thumb offset y.
int ShownOf(const Geometry& g, int h, int index, int y) {
  const int top = (h + 5) * index - StripTop(g, y);
  return std::max(0, std::min(top + h, g.box_h) - std::max(top, 0));
}
}  // namespace

int ThumbShowing(const Geometry& g, int h, int index, int from) {
  const int last = LastThumb(g);
  from = std::clamp(from, 0, last);
  const int whole = std::min(h, g.box_h);
  int best = from, best_shown = ShownOf(g, h, index, from);
  if (best_shown >= whole) return from;
  for (int d = 1; d <= last; ++d) {
    for (int y : {from - d, from + d}) {
      if (y < 0 || y > last) continue;
      const int shown = ShownOf(g, h, index, y);
      if (shown >= whole) return y;
      if (shown > best_shown) best = y, best_shown = shown;
    }
  }
  return best;
}

int ThumbCentring(const Geometry& g, int h, int index) {
  if (g.bar_h == 0 || g.strip_h <= 0) return 0;
  const int strip_top = (h + 5) * index - (g.box_h - h) / 2;  // the entry in the middle
  return ThumbShowing(g, h, index, strip_top * g.box_h / g.strip_h);
}

}  // namespace combo

// ---- Citem ----

Citem::~Citem() {
  for (auto& label : l) delete label.data();
}

void Citem::Set() {
  for (auto& label : l) delete label.data();  // built again: the old plates go
  const int w = size.width(), h = size.height();
  normal_ = EntryBack(size, false);
  hover_ = EntryBack(size, true);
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

QColor Citem::RestingTextColor() const { return chosen_ && !is_main ? look::kAmberBright : text_color; }

void Citem::OnEnter(MyLabel*) {
  Paint(true);
  // The chosen entry keeps its mark under the pointer.
  if (l[1]) l[1]->setForeColor(chosen_ && !is_main ? look::kAmberBright : QColor(Qt::white));
}

void Citem::OnLeave(MyLabel*) {
  Paint(lit_);
  if (l[1] && !is_main && !lit_) l[1]->setForeColor(RestingTextColor());
}

void Citem::SetChosen(bool chosen) {
  if (chosen_ == chosen) return;
  chosen_ = chosen;
  if (l[1] && !is_main) l[1]->setForeColor(lit_ && !chosen ? QColor(Qt::white) : RestingTextColor());
}

void Citem::SetLit(bool lit) {
  if (lit_ == lit) return;
  lit_ = lit;
  Paint(lit);
  if (l[1] && !is_main) l[1]->setForeColor(lit && !chosen_ ? QColor(Qt::white) : RestingTextColor());
}

// ---- Ccombobox ----

Ccombobox::~Ccombobox() {
  item_.clear();
  delete base.data();
}

void Ccombobox::Set() {
  item_.clear();
  built_ = false;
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
  // Alt+Down opens the list as Space and Enter do.
  connect(item1.l[0], &MyLabel::keyPressed, this, [this](MyLabel*, QKeyEvent* e) {
    if (e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier) {
      e->accept();
      OnShowBase(nullptr, nullptr);
    }
  });

  geometry_ = combo::Measure(size.width(), size.height(), static_cast<int>(str.size()));
  const combo::Geometry& g = geometry_;

  base = look::Plate(parent, {location.x(), location.y(), g.base_w, g.base_h},
                     PaintLabelA(4, 0, g.base_w, g.base_h, look::kDarkButton, look::kDarkButton, look::kDarkButton));
  base->setFocusPolicy(Qt::ClickFocus);
  base->installEventFilter(this);
  base->hide();

  box = new MyLabel(base);
  box->setName(kKeepFocus);
  box->setGeometry(g.box_x, g.box_y, g.box_w, g.box_h);
  box->setBackColor(look::kDarkButton);

  list = new MyLabel(box);
  list->setName(kKeepFocus);
  list->setGeometry(0, 0, g.box_w, g.strip_h);

  bar = look::Plate(base, {g.bar_x, g.bar_y, g.bar_w, g.bar_h},
                    PaintLabelA(2, 0, g.base_w, g.base_h, look::kThumb, look::kThumb, look::kThumb));
  bar->setName(kKeepFocus);
  connect(bar, &MyLabel::mouseDown, this, &Ccombobox::OnBarDown);
  connect(bar, &MyLabel::mouseMove, this, &Ccombobox::OnBarMove);
  connect(bar, &MyLabel::mouseUp, this, &Ccombobox::OnBarUp);
  for (MyLabel* over : {base.data(), box.data(), list.data(), bar.data()})
    connect(over, &MyLabel::wheel, this, &Ccombobox::OnBarWheel);

  DescribeForReaders();
  Update();
}

void Ccombobox::DescribeForReaders() {
  const auto caption = [this] { return name ? name() : QString(); };
  accessible::Traits main;
  main.role = QAccessible::ComboBox;
  main.name = caption;
  main.value = [this] { return item1.text.trimmed(); };
  main.expanded = [this] { return IsOpen(); };
  main.press = [this] {
    if (IsOpen()) Close();
    else OnShowBase(nullptr, nullptr);
  };
  accessible::Describe(item1.l[0], std::move(main));
  accessible::Hide(item1.l[1]);  // the chosen text: the combo box's value
  accessible::Hide(item1.l[2]);
  accessible::Traits popup;
  popup.role = QAccessible::List;
  popup.name = caption;
  accessible::Describe(base, std::move(popup));
  accessible::Own(item1.l[0], base);
  for (MyLabel* part : {box.data(), list.data()}) {
    accessible::Traits flat;
    flat.flatten = true;
    accessible::Describe(part, std::move(flat));
  }
  accessible::Hide(bar);
}

void Ccombobox::ClickEntry(int i) {
  if (i < 0 || i >= static_cast<int>(item_.size())) return;
  // The owner's choice handler is on the entry's plates.
  QPointer<MyLabel> plate = item_[i]->l[0];
  if (!plate) return;
  const QPointF centre(plate->width() / 2.0, plate->height() / 2.0);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, plate->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  emit plate->mouseUp(plate, &release);
}

void Ccombobox::Update() {
  if (!base) return;
  // A list of the same length keeps its entries and only takes the new
  // texts: rebuilding hundreds of plates made every names "Done" slow.
  // Otherwise the entries are built again when next needed.
  const bool same_length = item_.size() == static_cast<std::size_t>(str.size());
  if (!same_length) {
    item_.clear();
    built_ = false;
  }
  item1.SetText(str.isEmpty() ? QStringLiteral("  ") : str.front());
  geometry_ = combo::Measure(size.width(), size.height(), static_cast<int>(str.size()));
  const combo::Geometry& g = geometry_;
  list->resize(g.box_w, g.strip_h);
  bar->resize(g.bar_w, g.bar_h);
  bar->setVisible(g.bar_h > 0);
  mouse_down = false;
  chosen_ = 0;
  current_ = -1;
  for (auto& entry : item_) {
    entry->SetChosen(false);
    entry->SetLit(false);
  }
  ScrollTo(0);
  if (built_)
    for (int i = 0; i < static_cast<int>(str.size()); ++i) item_[i]->SetText(str[i]);
}

std::vector<std::unique_ptr<Citem>>& Ccombobox::Entries() {
  BuildEntries();
  return item_;
}

void Ccombobox::SetEntryText(int i, const QString& t) {
  if (i < 0 || i >= str.size()) return;
  str[i] = t;
  if (built_) item_[i]->SetText(t);
}

void Ccombobox::BuildEntries() {
  if (built_ || !list) return;
  built_ = true;
  item_.clear();
  const combo::Geometry& g = geometry_;
  const int h = size.height();
  for (int i = 0; i < static_cast<int>(str.size()); ++i) {
    auto entry = std::make_unique<Citem>();
    entry->parent = list;
    entry->location = QPoint(0, (h + 5) * i);
    entry->size = QSize(g.box_w, h);
    entry->text = str[i];
    entry->index = i;
    entry->Set();
    // A turn of the wheel anywhere over the pop-up scrolls it; the pointer
    // over an entry takes the keyboard's place with it.
    for (auto& label : entry->l) {
      connect(label, &MyLabel::wheel, this, &Ccombobox::OnBarWheel);
      connect(label, &MyLabel::entered, this, [this, i] { OnPointerOver(i); });
      connect(label, &MyLabel::mouseMove, this, [this, i] { OnPointerOver(i); });
      connect(label, &MyLabel::mouseUp, this, &Ccombobox::entryUp);
    }
    accessible::Traits item;
    item.role = QAccessible::ListItem;
    item.name = [this, i] { return i < str.size() ? str[i].trimmed() : QString(); };
    item.selected = [this, i] { return i == chosen_; };
    item.press = [this, i] { ClickEntry(i); };
    accessible::Describe(entry->l[0], std::move(item));
    accessible::Hide(entry->l[1]);
    accessible::Hide(entry->l[2]);
    item_.push_back(std::move(entry));
  }
}

void Ccombobox::Show(int p) {
  if (p < 0 || p >= str.size()) return;
  item1.SetText(str[p]);
  chosen_ = p;
  accessible::ValueChanged(item1.l[0]);
}

void Ccombobox::OnShowBase(MyLabel*, QMouseEvent*) {
  if (!base || !IsShown()) return;
  BuildEntries();
  // The chosen entry marked and lit for the keyboard, in the middle of the view.
  const int n = static_cast<int>(item_.size());
  for (int i = 0; i < n; ++i) {
    item_[i]->SetChosen(i == chosen_);
    item_[i]->SetLit(i == chosen_);
  }
  current_ = chosen_ < n ? chosen_ : -1;
  return_focus_ = item1.l[0] && item1.l[0]->keyboardFocused() ? item1.l[0].data() : nullptr;
  key_close_ = false;
  open_cursor_ = QCursor::pos();
  mouse_down = false;
  ScrollTo(combo::ThumbCentring(geometry_, size.height(), chosen_));
  base->show();
  base->raise();
  base->setFocus(Qt::MouseFocusReason);
  combobox_id = id;
  accessible::StateChanged(item1.l[0]);
}

void Ccombobox::OnPointerOver(int i) {
  const int n = static_cast<int>(item_.size());
  if (i >= n) return;
  // The list opening under a pointer that has not moved: the chosen entry
  // stays the lit one.
  if (QCursor::pos() == open_cursor_) {
    if (i != current_) item_[i]->OnLeave(nullptr);
    return;
  }
  if (i == current_) return;
  if (current_ >= 0 && current_ < n) item_[current_]->SetLit(false);
  current_ = i;
  item_[i]->SetLit(true);
}

void Ccombobox::MoveTo(int i) {
  const int n = static_cast<int>(item_.size());
  if (n == 0) return;
  i = std::clamp(i, 0, n - 1);
  if (current_ >= 0 && current_ < n && current_ != i) item_[current_]->SetLit(false);
  current_ = i;
  item_[i]->SetLit(true);
  ScrollTo(combo::ThumbShowing(geometry_, size.height(), i, thumb_y_));
}

void Ccombobox::Close() {
  // As a click elsewhere: the focus goes to the drop-down's own plate, and
  // losing it closes the pop-up.
  if (parent) parent->setFocus(Qt::OtherFocusReason);
  OnHideBase();
}

bool Ccombobox::OnKey(QKeyEvent* e) {
  if (!IsOpen()) return false;
  const int n = static_cast<int>(item_.size());
  const int at = current_ >= 0 ? current_ : chosen_;
  switch (e->key()) {
    case Qt::Key_Escape:
      key_close_ = true;
      Close();
      return true;
    case Qt::Key_Up: MoveTo(current_ >= 0 ? at - 1 : at); return true;
    case Qt::Key_Down: MoveTo(current_ >= 0 ? at + 1 : at); return true;
    case Qt::Key_PageUp: MoveTo(at - combo::kVisible); return true;
    case Qt::Key_PageDown: MoveTo(at + combo::kVisible); return true;
    case Qt::Key_Home: MoveTo(0); return true;
    case Qt::Key_End: MoveTo(n - 1); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
      if (current_ < 0 || current_ >= n) return true;
      // The owner's choice handler is on the entry's plates: a click on the
      // lit entry chooses it, with everything that choice sends.
      QPointer<MyLabel> plate = item_[current_]->l[0];
      if (!plate) return true;
      key_close_ = true;
      const QPointF centre(plate->width() / 2.0, plate->height() / 2.0);
      QMouseEvent release(QEvent::MouseButtonRelease, centre, plate->mapToGlobal(centre), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      emit plate->mouseUp(plate, &release);
      // A choice that leaves the list open (or closes it later) gives nothing back.
      key_close_ = false;
      return true;
    }
    default:
      return false;
  }
}

void Ccombobox::OnHideBase() {
  mouse_down = false;
  if (!base || base->isHidden()) {
    key_close_ = false;
    return;
  }
  base->hide();
  accessible::StateChanged(item1.l[0]);
  // A key closed a list the keyboard opened: its main entry has the focus again.
  if (key_close_ && return_focus_ && return_focus_->isVisible()) return_focus_->setFocus(Qt::TabFocusReason);
  key_close_ = false;
  return_focus_ = nullptr;
}

MyLabel* Ccombobox::KeyboardStop() const { return item1.l[0]; }

bool Ccombobox::eventFilter(QObject* watched, QEvent* event) {
  // The pop-up closes when the focus goes elsewhere; the entry's own context
  // menus do not count. A plate being destroyed loses the focus too, when it
  // is no longer a MyLabel: it is left alone.
  // (The cast comes before the comparison, which reads the guarded pointer as a MyLabel.)
  if (event->type() == QEvent::FocusOut && qobject_cast<MyLabel*>(watched) != nullptr && watched == base &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    OnHideBase();
  if (event->type() == QEvent::KeyPress && qobject_cast<MyLabel*>(watched) != nullptr && watched == base)
    return OnKey(static_cast<QKeyEvent*>(event));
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
