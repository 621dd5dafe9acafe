// Several hubs on one PC: how each one is known and which are present.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "HidPort.h"

// The string a hub is known by everywhere (the link's choice, kelvane-cli's
// --hub, the lock beside a running studio, the backup folders): its USB
// serial number when it reports one, else its device path.
std::string HubIdentity(const hid::HidDeviceEntry& device);

// Whether `wanted`, a serial number or a device path as a user gives it,
// names this device.
bool HubNamed(const hid::HidDeviceEntry& device, const std::string& wanted);

// Every present hub (vendor 0x1818, product 2) through the active HID port,
// in enumeration order.
std::vector<hid::HidDeviceEntry> ListHubs();

// "V3 · Demo Team · serial 0001A2 · /dev/hidraw3": the release, the owner
// block's user name (left out when empty), the serial (when it has one) and
// the path.
std::string HubLabel(const hid::HidDeviceEntry& device, const std::string& user_name);

// "Demo Team (serial 0001A2)", or "the hub at /dev/hidraw3" without a serial:
// a hub in a sentence.
std::string HubInWords(const std::string& user_name, const std::string& serial, const std::string& path = {});

// One hub as a list shows it: opened with a link of its own, its owner
// block's user name read (on V3 firmware), closed again. A hub another
// program holds (HubLock) is not opened.
struct HubLook {
  hid::HidDeviceEntry device;
  bool opened = false;
  std::string why;  // why it could not be opened (the system's words), or empty
  std::string in_use_by;  // another program has it open: who ("the studio (process 4242)")
  bool answered = false;  // the user name was read
  std::array<uint8_t, 50> user_name{};  // the owner block's bytes, in the PC's code page
};
HubLook LookAt(const hid::HidDeviceEntry& device);
