// What to tell a user whose hub is plugged in but may not be opened: the
// hidraw node belongs to root until the udev rule hands it to the seat's user.
#pragma once

#include <string>

inline constexpr char kUdevRuleHint[] =
    "sudo install -m 0644 60-kelvane-hub.rules /etc/udev/rules.d/, then sudo udevadm control "
    "--reload and plug the hub in again";

// "The hub is connected, but this user may not open it: <reason>. Install the udev rule: ..."
inline std::string CannotOpenMessage(const std::string& reason) {
  return "The hub is connected, but this user may not open it: " + reason +
         ". Install the udev rule: " + kUdevRuleHint + ".";
}
