// The panel registry: every panel of the main window in its fixed slot.
#pragma once

#include <array>
#include <cstddef>

#include "shell/widgets/HubModel.h"

class QWidget;

// What every panel has: the plate it is built on and the model it works
// on, both set by its owner, and Set(), which builds its controls there.
// Translate() gives its controls their shown texts after all panels are
// built.
class CPanel {
 public:
  virtual ~CPanel() = default;
  virtual void Set() = 0;
  virtual void Translate() {}

  QWidget* parent = nullptr;
  HubModel* model = &HubModel::Default();
};

class CCommon {
 public:
  enum Slot : std::size_t {
    kHome = 0,
    kSetting = 1,
    kClutch = 2,
    kEncoder = 3,
    kKeil = 4,
    kT80a = 5,
    kRespondLed = 6,
    kRpm = 7,
    kName = 8,
    kMotec = 9,
    kReserved = 10,  // stays empty
    kLock = 11,
    kSlots = 12,
  };

  static std::array<CPanel*, kSlots> PanelPtrs;

  void Set() {}
};
