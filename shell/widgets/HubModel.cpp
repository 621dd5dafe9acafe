/*
 * Connects the settings of a link or an image to the pages' change signal.
 */
#include "shell/widgets/HubModel.h"

#include "device/CKelvane.h"

HubModel::HubModel(CKelvane& link, QObject* parent) : QObject(parent), HubSettings(link) {}
HubModel::HubModel(SKelvane_Flash& image, QObject* parent) : QObject(parent), HubSettings(image) {}

HubModel& HubModel::Default() {
  static HubModel model(kelvane);
  return model;
}

bool HubModel::TakeFullRead() {
  // Reading and clearing in one step announces each raised flag once.
  if (!full_read_done_.exchange(false)) return false;
  Announce(settings::KeySet::All(), settings::Origin::kHub);
  return true;
}
