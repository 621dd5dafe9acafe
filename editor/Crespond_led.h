// The trigger-reaction LED panel: the LED colour editor with the reaction's
// input-channel list.
#pragma once

#include <QStringList>
#include <array>

#include "editor/widgets/Ccombobox.h"
#include "lights/color/Cled_panel.h"
#include "shell/widgets/CCommon.h"

class MyLabel;

class Crespond_led : public CPanel {
 public:
  void Set() override;
  // Input channels to the editor's list.
  static void Update(const QStringList& str1);
  // Shows trigger LED j (0..3), correcting what lies beyond its list.
  static void UpdateSettings(HubModel& model, int index);

  static inline MyLabel* base = nullptr;
  // 0 panel, 1 back icon, 2 "Save" button, 3 title, 4 unused, 5 "Save".
  static inline std::array<MyLabel*, 6> l{};
  static inline Ccombobox led_combobox;  // the editor's input channel, id 0
  static inline Cled_panel led_panel;
  static inline bool ready = false;
};
