/*
 * Moves the keyboard focus round the controls of whatever page is in front. Current() works out
 * the list afresh for each move: the topmost covering page alone, or else the main page followed
 * by its open panels. Move() steps through that list and wraps at its ends. Watch() notices a page
 * being opened from the keyboard and Opened() puts the focus on its first control, remembering the
 * opener so that Escape() can hand the focus back.
 */
#include "editor/widgets/KeyRing.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>

#include "shell/widgets/MyControls.h"

namespace keys {

// Qt reports a widget as not visible or not enabled when an ancestor is hidden or disabled, so
// controls on a closed page fail here too.
bool Reachable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

void MakeKeyboardControls(const std::vector<QWidget*>& order) {
  for (QWidget* w : order) {
    auto* plate = qobject_cast<MyLabel*>(w);
    if (!plate) continue;
    if (plate->focusPolicy() == Qt::NoFocus) plate->setKeyboardFocus(true);
    else if (plate->focusPolicy() == Qt::ClickFocus) plate->setFocusPolicy(Qt::StrongFocus);  // clicks as before
  }
}

// Hidden and disabled controls are listed as well; AppendReachable() drops them when the ring is
// used.
std::vector<QWidget*> InLayout(const QWidget* page, int row) {
  std::vector<QWidget*> found;
  if (!page) return found;
  for (QWidget* w : page->findChildren<QWidget*>())
    if (w->focusPolicy() & Qt::TabFocus) found.push_back(w);
  std::vector<std::pair<QPoint, QWidget*>> placed;
  // Positions are mapped to the page because pos() is relative to each control's own parent and
  // could not be compared.
  for (QWidget* w : found) placed.emplace_back(w->mapTo(page, QPoint(0, 0)), w);
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first.y() < b.first.y(); });
  // Rows: a control starts a new row when its top lies `row` pixels below the row's first.
  for (std::size_t start = 0; start < placed.size();) {
    // Distances count from the row's first control, not the previous one: with `row` 10, tops 100,
    // 108 and 115 make a row of two and a new row at 115.
    std::size_t end = start + 1;
    while (end < placed.size() && placed[end].first.y() - placed[start].first.y() <= row) ++end;
    std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(start), placed.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const auto& a, const auto& b) { return a.first.x() < b.first.x(); });
    start = end;
  }
  found.clear();
  for (const auto& p : placed) found.push_back(p.second);
  return found;
}

namespace {
// A control is added once only: Move() looks up the focus by its first occurrence, so in A B A C a
// step from the second A would return to B and never reach C.
void AppendReachable(std::vector<QWidget*>& out, const Order& order) {
  if (!order) return;
  for (QWidget* w : order())
    if (Reachable(w) && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
}
}  // namespace

const Ring* Rings::Top() const {
  const Ring* top = nullptr;
  int top_at = -1;
  for (const Ring& r : rings_) {
    if (!r.covers || !Reachable(r.page)) continue;
    // Pages on one plate: the one raised last lies on top.
    const QWidget* parent = r.page->parentWidget();
    const int at = parent ? static_cast<int>(parent->children().indexOf(r.page.data())) : 0;
    // The strict comparison keeps the ring registered first when two are level.
    if (!top || at > top_at) top = &r, top_at = at;
  }
  return top;
}

const Ring* Rings::OpenPanel() const {
  for (const Ring& r : rings_)
    if (!r.covers && Reachable(r.page)) return &r;
  return nullptr;
}

std::vector<QWidget*> Rings::Current() const {
  std::vector<QWidget*> out;
  if (const Ring* top = Top()) {
    // Returned even when empty, so the focus cannot go to controls beneath the covering page.
    AppendReachable(out, top->order);
    return out;
  }
  if (!Reachable(main_.page)) return out;
  AppendReachable(out, main_.order);
  for (const Ring& r : rings_)
    if (!r.covers && Reachable(r.page)) AppendReachable(out, r.order);
  return out;
}

bool Rings::Move(bool forward) {
  const std::vector<QWidget*> order = Current();
  if (order.empty()) return false;
  MakeKeyboardControls(order);
  QWidget* focus = QApplication::focusWidget();
  const auto it = std::find(order.begin(), order.end(), focus);
  QWidget* next = nullptr;
  if (it != order.end()) {
    const auto i = static_cast<std::ptrdiff_t>(it - order.begin());
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    // Adding n keeps the remainder from going negative: of 4 controls, back from 0 gives (0 - 1 +
    // 4) % 4 = 3.
    next = order[static_cast<std::size_t>(((forward ? i + 1 : i - 1) + n) % n)];
  } else if (opener_ && std::find(order.begin(), order.end(), opener_.data()) != order.end()) {
    // The page that held the focus was put away: on from what opened it.
    next = opener_;
  } else {
    next = forward ? order.front() : order.back();
  }
  next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool Rings::Escape() {
  const Ring* ring = Top();
  if (!ring) ring = OpenPanel();
  if (!ring || !ring->escape) return false;
  // Copied before the call, since escape() may destroy the page; the QPointer then reads null,
  // which counts as closed.
  QPointer<QWidget> page = ring->page;
  ring->escape();
  if (!Reachable(page)) GiveBack();  // a question answered "no" leaves it open
  return true;
}

void Rings::GiveBack() {
  if (Reachable(opener_)) opener_->setFocus(Qt::TabFocusReason);
}

void Rings::Opened(MyLabel* opener) {
  if (!opener) return;
  const Ring* ring = Top();
  if (!ring) ring = OpenPanel();
  if (!ring) return;
  std::vector<QWidget*> order;
  AppendReachable(order, ring->order);
  // With nothing to focus, the focus and the earlier opener stay as they were.
  if (order.empty()) return;
  MakeKeyboardControls(order);
  opener_ = opener;
  order.front()->setFocus(Qt::TabFocusReason);
}

// Whether the opener had the keyboard focus is noted at the press and used at the release; a press
// without it disarms, and the release then leaves the focus alone.
void Rings::Watch(MyLabel* opener) {
  if (!opener) return;
  // Connected after the page's own handlers: the press opens the page first.
  connect(opener, &MyLabel::mouseDown, this, [this, opener] { armed_ = opener->keyboardFocused() ? opener : nullptr; });
  connect(opener, &MyLabel::mouseUp, this, [this, opener] {
    if (armed_ != opener) return;
    armed_ = nullptr;
    Opened(opener);
  });
}

}  // namespace keys
