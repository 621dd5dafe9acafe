// The simulated hub behind an emulated hidraw node, so that the real,
// unmodified hidapi (hidraw backend) finds, opens, reads and writes it.
//
// umockdev provides the sysfs tree udev enumerates (USB device and
// interface, HID device, hidraw node) and forwards every read, write and
// ioctl on /dev/hidraw0 to this process, where the simulated hub answers.
// The program must run under libumockdev-preload (umockdev-wrapper); child
// processes it starts reach the same hub.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sim/SimHub.h"

struct _UMockdevTestbed;
struct _UMockdevIoctlBase;
struct _UMockdevIoctlClient;

// Status reports a second the hub streams in these tests: reports come
// between every command and its reply, yet the emulated node, where every
// read is a round trip to this process, keeps up on a busy machine. At 1000
// a loaded machine let the 64-report queue fill, and the hub's replies were
// dropped as a full hidraw queue drops them.
inline constexpr int kStreamRate = 250;

class HidrawHub {
 public:
  explicit HidrawHub(uint16_t release = sim::kFirmwareRelease);
  ~HidrawHub();
  HidrawHub(const HidrawHub&) = delete;
  HidrawHub& operator=(const HidrawHub&) = delete;

  sim::SimHub& hub() { return *hub_; }
  // The hub taken away: a "remove" uevent, the devices gone from sysfs,
  // reads and writes on an open node failing. Plug brings it back.
  void Unplug();
  void Plug();
  // How many opens of the node are live.
  int open_clients();

  // Bridge from umockdev's handler thread.
  void Connected(_UMockdevIoctlClient* client);
  void Vanished(_UMockdevIoctlClient* client);
  bool Ioctl(_UMockdevIoctlClient* client);
  bool Read(_UMockdevIoctlClient* client);
  bool Write(_UMockdevIoctlClient* client);

 private:
  void AddDevices();
  hid::HidPort::Handle HandleOf(_UMockdevIoctlClient* client);

  std::shared_ptr<sim::SimHub> hub_;
  uint16_t release_;
  _UMockdevTestbed* testbed_ = nullptr;
  _UMockdevIoctlBase* handler_ = nullptr;
  std::mutex mutex_;
  std::map<_UMockdevIoctlClient*, hid::HidPort::Handle> clients_;
};

// Starts the program again under libumockdev-preload when it is not yet
// (run by hand or by ctest); returns only when the library is in place.
void EnsureUmockdevPreload(char** argv);
