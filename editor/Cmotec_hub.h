// The protocol-mode box of the settings page: which CAN protocol the hub runs
// (general or MoTeC), a button to switch it, and a title bar that opens the
// MoTeC data-stream panel.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "shell/widgets/HubModel.h"

class MyLabel;
class QMouseEvent;
class QWidget;

// The hub's protocol mode, image offset 2045.
enum class MotecMode { kGeneral = 0, kMotec = 1 };

// The view a mode byte brings to the front; nothing for a byte that is
// neither mode (the box keeps the view it has).
std::optional<MotecMode> ViewForModeByte(uint8_t mode);

class Cmotec_hub : public QObject {
  Q_OBJECT
 public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 75;

  // Builds the box at (820, 574) on `parent`, the general view in front
  // (offset 2045 holds 0 until the hub's configuration has been read).
  void Set();
  // Brings the view matching image offset 2045 to the front.
  void Update();
  // Mouse-down on a view's switch button or its texts: after the user has
  // confirmed, store the other mode, send it with the CAN ID, show its view.
  void ToGeneralMode(MyLabel* sender, QMouseEvent* e);
  void ToMotecMode(MyLabel* sender, QMouseEvent* e);
  // Places what depends on the width of texts: each title centred with its
  // icon, the current mode after its caption, the switch buttons' width.
  void Layout();

  // The view in front.
  MotecMode shown() const { return shown_; }

  QWidget* parent = nullptr;
  HubModel* model = &HubModel::Default();  // the settings page's
  // Called on mouse-down on either view's title bar, icon or title.
  std::function<void()> show_motec;
  // Called once a switch is confirmed, before it is sent; false stops it
  // (the studio saves what the hub holds here).
  std::function<bool()> before_switch;

  MyLabel* base = nullptr;
  MyLabel* general_base = nullptr;
  MyLabel* motec_base = nullptr;
  // 0 unused; 1, 2 the MoTeC view's title bar and icon; 3, 4 the general
  // view's; 5, 6 the switch buttons of the MoTeC and the general view.
  std::array<MyLabel*, 7> limage{};
  // 0, 1 unused. MoTeC view: 2 title, 3 caption, 4 "MOTEC", 5 "Switch to",
  // 6 "General". General view: 7 title, 8 caption, 9 "General",
  // 10 "Switch to", 11 "MOTEC".
  std::array<MyLabel*, 12> ltext{};

 private:
  void Show(MotecMode mode);
  void SetMode(MotecMode mode);
  // Asks before the hub's protocol changes; false: nothing is sent.
  bool ConfirmSwitch(MotecMode to) const;

  MotecMode shown_ = MotecMode::kGeneral;
};
