// The paddle-shifter panel: the output channels of both paddles.
#pragma once

#include <QStringList>
#include <array>

#include "editor/widgets/Ccombobox.h"
#include "shell/widgets/CCommon.h"

class MyLabel;

class Cclutch_panel : public CPanel {
 public:
  void Set() override;

  // The output list to both drop-downs.
  static void Update(const QStringList& str);
  // Shows both paddles, correcting what lies beyond the list.
  static void UpdateSettings(HubModel& model);

  static inline MyLabel* base = nullptr;
  // 0 panel, 1 back icon, 2 "Save" button, 3 picture, 4 title,
  // 5 "Mapping Functions", 6 "Save".
  static inline std::array<MyLabel*, 7> l{};
  static inline Ccombobox clutch_left;   // id 0, image byte 260
  static inline Ccombobox clutch_right;  // id 1, image byte 261
  static inline bool ready = false;
};
