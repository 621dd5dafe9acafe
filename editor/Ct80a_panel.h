// The toggle-switch panel: output channels of the up and down positions and
// the LED colour editor with the reaction's input-channel list.
#pragma once

#include <QStringList>
#include <array>

#include "editor/widgets/Ccombobox.h"
#include "lights/color/Cled_panel.h"
#include "shell/widgets/CCommon.h"

class MyLabel;

class Ct80a_panel : public CPanel {
 public:
  void Set() override;
  // Output channels to both position lists, input channels to the editor's.
  static void Update(const QStringList& str, const QStringList& str2);
  // Shows toggle record t (0..1), correcting what lies beyond its lists.
  static void UpdateSettings(HubModel& model, int index);

  static inline MyLabel* base = nullptr;
  // 0 panel, 1 back icon, 2 "Save" button, 3 title, 4 "Mapping Functions",
  // 5 "Save", 6 the switch's picture.
  static inline std::array<MyLabel*, 7> l{};
  static inline Ccombobox combobox_up;    // id 0
  static inline Ccombobox combobox_down;  // id 1
  static inline Ccombobox led_combobox;   // the editor's input channel, id 2
  static inline Cled_panel led_panel;
  static inline bool ready = false;
};
