// The simulated hub a profile file is opened on. The entry points make it
// (the window knows no simulator); the window's link talks to it as to a
// real hub, so every page edits the file as it would a hub.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "device/HidPort.h"
#include "device/SKelvane_Flash.h"

class OfflineHub {
 public:
  virtual ~OfflineHub() = default;
  // The port the window's link talks through while the file is open.
  virtual std::shared_ptr<hid::HidPort> Port() = 0;
  // The settings the hub holds now.
  virtual SKelvane_Flash Configuration() = 0;
};

// A hub holding `image`, with the USB serial number `serial` (empty: none);
// empty when the program has none to offer.
using OfflineHubMaker =
    std::function<std::unique_ptr<OfflineHub>(const SKelvane_Flash& image, const std::string& serial)>;
