// The simulated hub behind an open profile: quiet (no live values, nothing
// moves), on the studio's firmware so that no update is asked for.
#pragma once

#include <memory>

#include "shell/OfflineHub.h"
#include "sim/SimHub.h"

class OfflineSimHub final : public OfflineHub {
 public:
  explicit OfflineSimHub(const SKelvane_Flash& image) : hub_(std::make_shared<sim::SimHub>()) {
    hub_->SetConfiguration(image);
  }
  std::shared_ptr<hid::HidPort> Port() override { return hub_; }
  SKelvane_Flash Configuration() override { return hub_->Configuration(); }

  static OfflineHubMaker Maker() {
    return [](const SKelvane_Flash& image) { return std::make_unique<OfflineSimHub>(image); };
  }

 private:
  std::shared_ptr<sim::SimHub> hub_;
};
