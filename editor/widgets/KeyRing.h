// The keyboard's way through the window's pages: each page lists its
// controls in the order Tab visits them (as they are laid out), and says what
// Escape does while it is open. A page that covers the others (the names
// page, the RPM page, the MoTeC panel) keeps Tab to itself while it is shown;
// the others join the main page's order.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class MyLabel;

namespace keys {

// A page's controls in Tab order, asked for again at every key (lists rebuild
// their plates); hidden or disabled ones are skipped.
using Order = std::function<std::vector<QWidget*>()>;

struct Ring {
  QPointer<QWidget> page;  // shown while the ring applies
  Order order;
  bool covers = false;     // Tab stays inside while it is shown
  // Escape while the page is shown: closes it (as its own button would).
  std::function<void()> escape;
};

class Rings : public QObject {
 public:
  // The main page: its order comes first, then that of every shown panel
  // that does not cover it.
  void SetMain(Ring main) { main_ = std::move(main); }
  void Add(Ring ring) { rings_.push_back(std::move(ring)); }

  // Tab (forward) or Backtab from the focused control. False: no ring is
  // shown, Qt's own order applies.
  bool Move(bool forward);
  // Escape: the topmost shown page's escape, after which the focus goes back
  // to the control that opened it from the keyboard. False: nothing to close.
  bool Escape();
  // `opener` opens a page or a panel: pressed while it holds the keyboard's
  // focus (Space, Enter), the focus goes on to the page's first control, and
  // comes back to it when a key closes the page.
  void Watch(MyLabel* opener);
  // The controls Tab visits now, in order.
  std::vector<QWidget*> Current() const;

 private:
  const Ring* Top() const;  // the topmost shown covering ring, or null
  const Ring* OpenPanel() const;  // a shown ring that does not cover, or null
  void GiveBack();
  void Opened(MyLabel* opener);

  Ring main_;
  std::vector<Ring> rings_;
  QPointer<MyLabel> opener_;  // gets the focus back when its page closes
  QPointer<MyLabel> armed_;   // pressed from the keyboard, its page not yet open
};

// Whether `w` can take the focus from Tab now.
bool Reachable(const QWidget* w);

// The plates of `order` become keyboard controls (Tab focus, the focus mark).
void MakeKeyboardControls(const std::vector<QWidget*>& order);

// The controls inside `page` that take the focus from Tab, as they are laid
// out: by rows (top to bottom, a row being controls whose tops lie within
// `row` pixels), left to right in a row.
std::vector<QWidget*> InLayout(const QWidget* page, int row = 12);

}  // namespace keys
