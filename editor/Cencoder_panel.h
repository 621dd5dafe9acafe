// The knob panel: analog output or eight-position switch, and the output
// channel in the list of that mode (both lists share one place).
#pragma once

#include <QStringList>
#include <array>

#include "editor/widgets/Ccombobox.h"
#include "shell/widgets/CCommon.h"

class MyLabel;

class Cencoder_panel : public CPanel {
 public:
  void Set() override;

  // The knob analog list and the knob switch list.
  static void Update(const QStringList& str1, const QStringList& str2);
  // Shows knob k (0..1), correcting what lies beyond its lists.
  static void UpdateSettings(HubModel& model, int index);

  static inline MyLabel* base = nullptr;
  // 0 panel, 1 back icon, 2 "Save" button, 3 picture, 4 title, 5 "Output Mode",
  // 6 "Save", 7 "AN", 8 "8 Position Switch", 9 and 10 their marks. The
  // choices are named "0" and "1".
  static inline std::array<MyLabel*, 11> l{};
  static inline Ccombobox combobox_an;  // id 0
  static inline Ccombobox combobox_di;  // id 1
  static inline bool ready = false;
};
