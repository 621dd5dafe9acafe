// The drop-down list every choice of the studio is made with: a main entry
// showing the current choice and a pop-up of five visible entries with a
// scroll thumb. Entries are plates named with their position, built when the
// list first opens; the owner attaches its choice handler to `entryUp`.
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "lights/widgets/Paint.h"
#include "shell/widgets/Pictures.h"

class MyLabel;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QWidget;

// Field code of the drop-down opened last; choice handlers interpret the
// chosen position with it.
extern int combobox_id;

// The pop-up's measures for a closed drop-down of w x h holding n entries.
namespace combo {
inline constexpr int kVisible = 5;  // entries the viewport shows
struct Geometry {
  int base_w = 0, base_h = 0;          // pop-up, at the drop-down's own place
  int box_x = 5, box_y = 5;            // viewport inside the pop-up
  int box_w = 0, box_h = 0;
  int strip_h = 0;                     // all entries
  int bar_x = 0, bar_y = 5, bar_w = 10, bar_h = 0;  // thumb; height 0: no scrolling
};
Geometry Measure(int w, int h, int n);
// Thumb offset below the viewport's top, kept within 0 .. box_h - bar_h.
int ClampThumb(const Geometry& g, int y);
// Strip position for a thumb offset (the strip moves up as the thumb goes down).
int StripTop(const Geometry& g, int y);
// Thumb movement of one wheel event; 0 means ignore it.
int WheelStep(int delta, int scroll_lines);
// The thumb offset nearest to `from` at which entry `index` (of height h)
// shows whole in the viewport; with no such offset, the one showing most of it.
int ThumbShowing(const Geometry& g, int h, int index, int from);
// The thumb offset that shows entry `index` in the middle of the viewport,
// or as near to it as the list allows.
int ThumbCentring(const Geometry& g, int h, int index);
}  // namespace combo

// One entry: background, text and icon plates laid on `parent` at `location`.
class Citem : public QObject {
  Q_OBJECT
 public:
  Citem() = default;
  ~Citem() override;
  Citem(const Citem&) = delete;
  Citem& operator=(const Citem&) = delete;

  QWidget* parent = nullptr;
  QSize size;
  QPoint location;
  QString text;
  pictures::Picture image;  // only the main entry has an icon
  QColor text_color{122, 122, 122};
  std::array<QPointer<MyLabel>, 3> l{};  // background, text, icon; named with `index`
  bool is_main = false;
  int index = 0;

  void Set();
  // Shows another text (the main entry follows the choice).
  void SetText(const QString& t);
  void OnEnter(MyLabel* sender);
  void OnLeave(MyLabel* sender);
  // The entry now chosen is marked in the open list.
  void SetChosen(bool chosen);
  bool IsChosen() const { return chosen_; }
  // Lit as under the pointer (the entry the keyboard is on).
  void SetLit(bool lit);
  bool IsLit() const { return lit_; }

 private:
  void Paint(bool hover);
  QColor RestingTextColor() const;

  DrawnShape normal_, hover_;  // shared by every entry of this size
  bool chosen_ = false;
  bool lit_ = false;
};

class Ccombobox : public QObject {
  Q_OBJECT
 public:
  Ccombobox() = default;
  ~Ccombobox() override;
  Ccombobox(const Ccombobox&) = delete;
  Ccombobox& operator=(const Ccombobox&) = delete;

  QWidget* parent = nullptr;
  QSize size;
  QPoint location;
  Citem item1;  // main entry
  QStringList str;
  QPointer<MyLabel> base;  // pop-up
  QPointer<MyLabel> box;   // viewport
  QPointer<MyLabel> list;  // strip of entries
  QPointer<MyLabel> bar;   // thumb
  bool mouse_down = false;
  QPoint mouse_location_to_controller;
  int id = 0;
  // What a screen reader calls the drop-down (its caption on the page). It
  // reads the main entry as a combo box whose value is the chosen text, and
  // the pop-up as its list.
  std::function<QString()> name;

  // Builds the drop-down (once) and its entries from `str`.
  void Set();
  // Takes the texts of `str` (entries are built again when the length
  // changes); the main entry shows text 0 again.
  void Update();
  // The pop-up's entries, one for each text of `str`: built here when the
  // list has not been opened since it was set or changed length.
  std::vector<std::unique_ptr<Citem>>& Entries();
  bool EntriesBuilt() const { return built_; }
  // Text i of the list becomes `t`, in its entry too once built.
  void SetEntryText(int i, const QString& t);
  // The main entry shows text p (nothing for a position beyond the list);
  // the open list marks entry p and opens scrolled to it.
  void Show(int p);
  int Chosen() const { return chosen_; }
  // The entry the keyboard is on while the list is open.
  int Current() const { return current_; }

  void OnShowBase(MyLabel* sender, QMouseEvent* e);
  void OnHideBase();
  void OnBarDown(MyLabel* sender, QMouseEvent* e);
  void OnBarMove(MyLabel* sender, QMouseEvent* e);
  void OnBarUp(MyLabel* sender, QMouseEvent* e);
  void OnBarWheel(MyLabel* sender, QWheelEvent* e);
  // Keys while the list is open: Up, Down, Home, End, Page Up and Page Down
  // move over the entries, Enter chooses the one lit (as a click on it
  // would), Escape closes the list without choosing. A list opened from the
  // keyboard gives the focus back to its main entry when a key closes it.
  bool OnKey(QKeyEvent* e);
  // The closed drop-down's keyboard stop: its main entry, which opens the
  // list on Space, Enter or Alt+Down. Null before Set().
  MyLabel* KeyboardStop() const;

  // Brings the whole drop-down in front of its siblings, or hides/shows it.
  void BringToFront();
  void SetVisible(bool visible);
  // Keeps the drop-down hidden whatever SetVisible asks for, until released
  // (a push button in lock mode has no reaction source to choose).
  void Suppress(bool on);
  bool IsShown() const { return visible_ && !suppressed_; }

  bool IsOpen() const;
  int ThumbOffset() const { return thumb_y_; }

 signals:
  // A mouse-up on one of an entry's plates (the sender, named with the
  // entry's position); Enter on the lit entry sends it as a click would.
  void entryUp(MyLabel* sender, QMouseEvent* e);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScrollTo(int y);
  // Lights entry i for the keyboard and scrolls it into view.
  void MoveTo(int i);
  void Close();
  // The pointer over entry i lights it and takes the keyboard's place.
  void OnPointerOver(int i);
  void BuildEntries();
  // A click on entry i (its owner's choice handler), as Enter on it sends.
  void ClickEntry(int i);
  void DescribeForReaders();

  std::vector<std::unique_ptr<Citem>> item_;
  bool built_ = false;  // item_ holds an entry for each text of str
  combo::Geometry geometry_;
  int thumb_y_ = 0;
  int chosen_ = 0;
  int current_ = -1;
  QPoint open_cursor_;  // where the pointer was when the list opened
  QPointer<MyLabel> return_focus_;  // the main entry, when the keyboard opened the list
  bool key_close_ = false;          // a key is closing the list
  bool visible_ = true;
  bool suppressed_ = false;
};
