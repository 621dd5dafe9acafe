// Several hubs plugged in: the header's chip naming the open hub and its
// list of every hub present, drawn in the window's style. With one hub the
// chip stays hidden and nothing changes.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "device/HidPort.h"

class CKelvane;
class MyLabel;
class QWidget;

class HubPicker : public QObject {
  Q_OBJECT
 public:
  HubPicker() = default;
  ~HubPicker() override;

  // The chip in the header (its right edge at `right`) and the list under it.
  void Set(QWidget* background, CKelvane& link, int right);

  // The window opens another hub (its identity); the picker closes first.
  std::function<void(const std::string& identity)> choose;
  // True while the chip must stay hidden (a profile file is open).
  std::function<bool()> hidden;
  // The chip shown or hidden, the window title to show.
  std::function<void(bool shown)> shown_changed;
  std::function<void(const QString& title)> set_title;
  // The user name the window's image holds for the open hub, once read in
  // full; empty before.
  std::function<std::string()> open_user_name;

  // The hub the link keeps to is unplugged: "Waiting for Car 7 (serial
  // 0001A2)"; empty once it is back or nothing is waited for.
  std::function<void(const QString& text)> waiting;
  // The chip, the list and what closes it, for keeping them over the connect screen.
  std::vector<QWidget*> Plates() const;

  // Looks at the hubs present now (every second by itself): chip, list, title.
  void Refresh();
  void Open();
  void Close();
  bool IsOpen() const;
  bool ChipShown() const;
  QString ChipText() const;
  // The list's rows as shown, the open hub's first word "Open:".
  QStringList Rows() const;
  // Clicks row `i` as the pointer would.
  void ClickRow(int i);
  // A hub in words for the window: "Car 7 (serial 0001A2)".
  QString HubInWords(const hid::HidDeviceEntry& d) const;

  static constexpr int kRowHeight = 34;

 private:
  struct Row {
    hid::HidDeviceEntry device;
    bool open = false;     // the link's hub
    bool absent = false;   // the link keeps to it, but it is unplugged
    std::string in_use_by;  // another program has it open
  };
  std::string NameOf(const hid::HidDeviceEntry& d) const;
  void Build();
  void LookAtOthers(const std::vector<hid::HidDeviceEntry>& hubs);

  QWidget* background_ = nullptr;
  CKelvane* link_ = nullptr;
  int right_ = 0;
  MyLabel* chip_ = nullptr;
  MyLabel* chip_text_ = nullptr;
  MyLabel* catcher_ = nullptr;  // the rest of the window: a click there closes the list
  MyLabel* list_ = nullptr;
  std::vector<MyLabel*> row_plates_;
  std::vector<Row> rows_;
  QTimer timer_;
  // User names read from the hubs not open, by path, and who held a busy one.
  std::map<std::string, std::string> names_;
  std::map<std::string, std::string> busy_;
  std::vector<std::string> looked_at_;  // the paths last looked at
  std::thread looker_;
  QString waiting_;
};
