// The RPM page's preview: the wheel's nine lights drawn under the map, showing
// at each engine speed what the hub shows (rpm::LightsAt) from the map, steps
// and shift level being edited. "Preview" sweeps the speed from 0 to above the
// top step and back, the sweep's length adjustable; "Hold" keeps any speed;
// "Live" follows the hub's own engine speed from its status reports.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>

#include "device/SKelvane_Flash.h"
#include "editor/widgets/Ctrackbar.h"
#include "lights/rules/ShiftLights.h"

class MyLabel;
class QLabel;
class QWidget;

class RpmPreview : public QObject {
  Q_OBJECT
 public:
  // What the page holds now: the map, the steps as the boxes show them, the level.
  struct Settings {
    std::array<SLedData, rpm::kCells> map{};
    std::array<uint16_t, rpm::kSteps> steps{};
    uint8_t level = 0;
  };
  enum class Mode { kHold, kSweep, kLive };

  // Sweep lengths (a round trip), seconds.
  static constexpr int kMinSweepS = 1, kMaxSweepS = 10, kStartSweepS = 4;
  // Redraw pace while the page is open.
  static constexpr int kTickMs = 30;
  // Live without a status report for this long says so.
  static constexpr int kLiveStaleMs = 1000;

  std::function<Settings()> settings;

  // Builds the light bar under the grid at `bar_at` (the grid's left, the
  // bar's top), the speed readout at `readout_at`, and the controls in
  // `controls` (the right-hand column's rectangle).
  void Set(QWidget* page, QPoint bar_at, QPoint readout_at, QRect controls, QPoint grid_at);
  // The page opened or closed: the preview runs only while it is shown.
  void Start();
  void Stop();
  // The controls give way to the colour block while a selection is edited;
  // the bar stays.
  void SetControlsShown(bool shown);
  // The hub's engine speed, from each status report while connected.
  void SetLiveSpeed(int rpm);

  void SetMode(Mode m);
  Mode mode() const { return mode_; }
  // Holds `rpm` (the hold slider, or where a sweep or Live was stopped).
  void Hold(int rpm);
  void SetSweepSeconds(int s);
  int speed() const { return speed_; }
  const rpm::ShiftLights& shown() const { return shown_; }

  // One step at `ms` on the preview's clock: the speed for the mode, then the
  // lights for it. The timer calls it; tests call it with their own times.
  void Tick(long long ms);

  MyLabel* bar = nullptr;      // the nine lights
  MyLabel* readout = nullptr;  // "7350 rpm"
  MyLabel* row_mark = nullptr; // beside the grid: the row shown, hidden for none
  MyLabel* controls = nullptr;
  // 0 "Preview" (sweep), 1 "Live".
  std::array<MyLabel*, 2> buttons{};
  MyLabel* row_text = nullptr;  // which row shows, and why
  QLabel* assumption = nullptr;
  Ctrackbar sweep;  // the sweep's length, seconds
  Ctrackbar hold;   // the held speed, rpm

 private:
  void PaintBar();
  void PaintButtons();
  void ShowRowText(const Settings& s);
  MyLabel* MakeButton(int i, const QString& caption, QPoint at);

  QTimer timer_;
  QElapsedTimer clock_;
  Mode mode_ = Mode::kHold;
  int speed_ = 0;
  int held_ = 0;
  int sweep_ms_ = kStartSweepS * 1000;
  long long now_ms_ = 0;
  long long sweep_origin_ms_ = 0;  // the clock time the sweep's 0 rpm stands for
  int live_speed_ = 0;
  long long live_at_ms_ = -1;      // when the last report came, -1 none yet
  rpm::ShiftLights shown_;
  bool painted_ = false;
  QPoint grid_at_;
};
