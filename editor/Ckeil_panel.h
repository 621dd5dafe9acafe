// The push-button panel: output channel, press or lock, and the LED colour
// editor with the reaction's input-channel list.
#pragma once

#include <QStringList>
#include <array>

#include "editor/widgets/Ccombobox.h"
#include "lights/color/Cled_panel.h"
#include "shell/widgets/CCommon.h"

class MyLabel;

class Ckeil_panel : public CPanel {
 public:
  void Set() override;
  // The lists: output channels to `combobox`, input channels to the editor's.
  static void Update(const QStringList& str1, const QStringList& str2);
  // Shows button record r (0..5), correcting what lies beyond its lists.
  static void UpdateSettings(HubModel& model, int index);

  static inline MyLabel* base = nullptr;
  // 0 panel, 1 back icon, 2 "Save" button, 3 title, 4 "Mapping Functions", 5 "Save".
  static inline std::array<MyLabel*, 6> l{};
  // Hold choice: "Press" mark and caption, "Lock" mark and caption; named "0" / "1".
  static inline std::array<MyLabel*, 4> buttonl{};
  static inline Ccombobox combobox;      // output channel, id 0
  static inline Ccombobox led_combobox;  // the editor's input channel, id 1
  static inline Cled_panel led_panel;
  static inline bool ready = false;
};
