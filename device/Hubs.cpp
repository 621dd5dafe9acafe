/*
 * Finds the connected hubs, matches and words them for people, and opens one briefly to learn its
 * user name. ListHubs supplies the entries that the matching, labelling and probing functions
 * take. LookAt hands its link a local image, not the shared `flash`.
 */
#include "Hubs.h"

#include <cstring>

#include "CKelvane.h"

std::string HubIdentity(const hid::HidDeviceEntry& device) {
  return device.serial.empty() ? device.path : device.serial;
}

bool HubNamed(const hid::HidDeviceEntry& device, const std::string& wanted) {
  // Without this, an entry with an empty path would match an empty request.
  if (wanted.empty()) return false;
  return wanted == device.path || (!device.serial.empty() && wanted == device.serial);
}

std::vector<hid::HidDeviceEntry> ListHubs() {
  std::vector<hid::HidDeviceEntry> hubs;
  for (auto& d : ActiveHidPort()->Enumerate(kKelvaneVid, kKelvanePid))
    if (d.vendor_id == kKelvaneVid && d.product_id == kKelvanePid) hubs.push_back(std::move(d));
  return hubs;
}

std::string HubLabel(const hid::HidDeviceEntry& device, const std::string& user_name) {
  // The high byte is the release: 0x0300 gives "V3".
  std::string label = "V" + std::to_string(device.release_number >> 8);
  if (!user_name.empty()) label += " \u00b7 " + user_name;
  if (!device.serial.empty()) label += " \u00b7 serial " + device.serial;
  label += " \u00b7 " + device.path;
  return label;
}

std::string HubInWords(const std::string& user_name, const std::string& serial, const std::string& path) {
  // The serial goes before the path. With no name, no serial and path "/dev/hidraw3" the result is
  // "a hub without a user name (/dev/hidraw3)".
  const std::string where = !serial.empty() ? "serial " + serial : !path.empty() ? path : "no serial number";
  if (user_name.empty()) return "a hub without a user name (" + where + ")";
  return user_name + " (" + where + ")";
}

HubLook LookAt(const hid::HidDeviceEntry& device) {
  HubLook look;
  look.device = device;
  SKelvane_Flash image;
  CKelvane probe(&image);
  probe.ChooseHub(device.path);  // the path: two hubs may report one serial
  probe.ReadInput();
  look.opened = probe.connected.load() != 0;
  if (!look.opened) {
    look.in_use_by = probe.InUseBy();
    if (!look.in_use_by.empty()) return look;
    look.why = probe.OpenError();
    if (look.why.empty()) look.why = "it went away";
    return look;
  }
  // A hub of another revision is not asked for its name: it stays opened but not answered, with
  // user_name all zero.
  if (probe.revision.load() == kExpectedRevision && probe.GetUserNameRecord()) {
    look.answered = true;
    std::memcpy(look.user_name.data(), image.bytes() + img::kUserName, look.user_name.size());
  }
  probe.CloseHandle();
  return look;
}
