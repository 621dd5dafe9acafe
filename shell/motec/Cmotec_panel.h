// The MoTeC data-stream panel: the ECU model, the CAN ID the hub sends on,
// and the reception status of the 28 ECU states the hub reports.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "editor/widgets/Ccombobox.h"
#include "shell/widgets/CCommon.h"

class MyLabel;
class MyTextBox;
class MyTextBoxA;
class QKeyEvent;
class QMouseEvent;

namespace motec {

inline constexpr int kStates = 28;
inline constexpr int kRows = 12;
inline constexpr int kFirstLiveEntry = 28;  // state i is live entry 28 + i

// Status row of state i in the panel's row order, or -1 for the states
// without one (1, 2, 3, 17).
int RowOfState(int state);

// The state a row shows for the values last applied: its lowest-numbered
// active state, or -1 when none is active (the row's default text shows).
int ShownState(int row, const std::array<int32_t, kStates>& values);

// What the CAN ID entry's text stores on losing the focus: nothing for an
// empty or unreadable text; else its value, which may be one the hub reported
// above 32767 as long as the user has not edited it.
std::optional<uint16_t> CanIdFromText(const QString& text);

}  // namespace motec

// The value of each state last applied to the display; all zero at start.
extern std::array<int32_t, motec::kStates> motec_temp;

class Cmotec_panel : public QObject, public CPanel {
  Q_OBJECT
 public:
  static constexpr int kWidth = 1160;
  static constexpr int kHeight = 615;
  using CPanel::parent;  // the plate it is built on, not the QObject parent

  void Set() override;
  // Shows the sending CAN ID, the u16 at image offset 2047.
  void Update(int id);
  // Applies the ECU states of the live input array (entry 0 first); only
  // states whose value changed touch the display. While the page is hidden
  // the changed rows wait and are shown when it opens.
  void UpdateData(const int32_t* input);
  // Places what is aligned to the width of texts: the right-aligned status
  // texts of every row.
  void Layout();
  // Beside the entry: the ID in hex, the CAN bit rate it goes out at, and a
  // warning in words for an ID beyond 11 bits (it is stored all the same).
  void ShowCanId(uint16_t id);
  void ShowBitRate(uint8_t rate_index);
  // Shows the ECU model entry's text in the drop-down and its list.
  void SetEcuModelText(const QString& text);

  void OnKeyDown(MyTextBox* sender, QKeyEvent* e);
  void OnLostFocus(MyTextBox* sender);
  void HideBase(MyLabel* sender, QMouseEvent* e);

  MyLabel* base = nullptr;  // the page, hidden until opened
  // 0 the ECU icon, 1 the back button, 2..13 the status row bars.
  std::array<MyLabel*, 14> limage{};
  // 0 title; 1..3 field captions; 4..15 row labels; 16..27 the rows' default texts.
  std::array<MyLabel*, 28> ltext{};
  // State texts, index = state.
  std::array<MyLabel*, motec::kStates> lresult{};
  Ccombobox combobox1;  // ECU model
  MyLabel* textboxbase = nullptr;
  MyTextBoxA* textbox = nullptr;  // sending CAN ID
  // Beside the entry: 0 the ID in hex, 1 the CAN bit rate, 2 the warning.
  std::array<MyLabel*, 3> lcan{};

 protected:
  // Key releases reach the entry only once it has been edited, so that a
  // value above 32767 read from the hub is not rewritten by a caret key.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowRow(int row);
  void LayOutCanChecks();
  void ShowWaitingRows();

  uint32_t waiting_rows_ = 0;  // rows changed while the page was hidden
  bool edited_ = false;  // the CAN ID entry was typed in since it was last filled
};
