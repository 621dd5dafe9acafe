// The model the pages work on: the settings of one hub (or of one profile
// without a hub), the colour being edited, and the notice of what changed.
// The main window makes one over its link and hands it to every page; a
// page built without one works on the default model, over the program's
// link and image.
#pragma once

#include <QColor>
#include <QObject>
#include <atomic>

#include "editor/rules/HubSettings.h"

// The colour being edited: the settings page's selected input and the
// colour its editor shows, which every colour editor reads and writes.
struct ColorSelection {
  int index = 0;  // the selected input (46 while the RPM light map page is open)
  double H = 0, S = 0, V = 100;
  QColor color{255, 255, 255};
};

class HubModel : public QObject, public settings::HubSettings {
  Q_OBJECT
 public:
  explicit HubModel(CKelvane& link, QObject* parent = nullptr);
  explicit HubModel(SKelvane_Flash& image, QObject* parent = nullptr);

  // Over the program's `kelvane` and so its `flash`.
  static HubModel& Default();

  ColorSelection selection;

  // Set by the poll loop when a full read has brought the hub's whole
  // configuration; TakeFullRead, on the interface thread, tells the pages.
  std::atomic<bool>& FullReadDone() { return full_read_done_; }
  bool TakeFullRead();

 signals:
  // After a set here (kPage), a full read (kHub) or a restore (kRestore);
  // always on the interface thread.
  void changed(const settings::KeySet& keys, settings::Origin why);

 protected:
  void Changed(const settings::KeySet& keys, settings::Origin why) override { emit changed(keys, why); }

 private:
  std::atomic<bool> full_read_done_{false};
};
