// The simulated hub behind an open profile: quiet (its status reports carry
// nothing but zeros, so the boards stay dark; they keep coming, as a hub's
// do, so the link never takes it for a silent one), on the studio's firmware
// so that no update is asked for.
#pragma once

#include <memory>

#include "shell/OfflineHub.h"
#include "sim/SimHub.h"

class OfflineSimHub final : public OfflineHub {
 public:
  OfflineSimHub(const SKelvane_Flash& image, const std::string& serial) : hub_(std::make_shared<sim::SimHub>()) {
    hub_->SetConfiguration(image);
    hub_->SetStatusRate(20);
    if (!serial.empty()) hub_->SetIdentity(sim::kHubPath, serial);
  }
  std::shared_ptr<hid::HidPort> Port() override { return hub_; }
  SKelvane_Flash Configuration() override { return hub_->Configuration(); }

  static OfflineHubMaker Maker() {
    return [](const SKelvane_Flash& image, const std::string& serial) {
      return std::make_unique<OfflineSimHub>(image, serial);
    };
  }

 private:
  std::shared_ptr<sim::SimHub> hub_;
};
