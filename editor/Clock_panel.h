// The wheel settings panel (the gear): whether buttons in lock mode start
// released ("Reset", image byte 2044 = 1) or keep their state ("Keep", 0)
// when the hub is powered up again; and the language of the interface.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include <QObject>

#include "shell/widgets/CCommon.h"

class MyLabel;

class Clock_panel : public QObject, public CPanel {
  Q_OBJECT
 public:
  using CPanel::parent;  // the plate the panel is built on

  // Builds the panel (hidden) with "Reset" chosen, as before the first read.
  void Set() override;
  // Shows the power-up lock state: 1 chooses "Reset", 0 "Keep"; any other
  // value leaves both marks as they are.
  void Update(int reset);
  // Mouse-down on "Reset" / "Keep" or their marks: store, send, show.
  void Reset();
  void Preserve();
  // Mouse-down on the back icon.
  void HideBase();
  void Translate() override;
  // Marks the language shown ("en" or "zh_CN").
  void ShowLanguage(const QString& lang);
  // A language was picked: the owner installs it and translates the window.
  std::function<void(const QString&)> choose_language;

  MyLabel* base = nullptr;  // 1160 x 615 at (20, 60), hidden until opened
  // limage[0] title icon, [1] back icon, [2] mark of "Reset", [3] mark of "Keep".
  std::array<MyLabel*, 4> limage{};
  // ltext[0] title, [1] caption, [2] "Reset", [3] "Keep".
  std::array<MyLabel*, 4> ltext{};
  // The language: [0] caption, [1] "English", [2] "中文"; their marks.
  std::array<MyLabel*, 3> language_text{};
  std::array<MyLabel*, 2> language_mark{};
 private:
  QString language_;
  int shown_reset_ = 1;  // the lock state's choice shown
};
