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
#include <vector>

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

// One umockdev testbed with `count` emulated hubs: node i is /dev/hidraw<i>
// on its own USB port, with its own simulated hub. One hub has the serial
// number (HID_UNIQ) 0001; several have sim::DemoSerial(i).
class HidrawHub {
 public:
  explicit HidrawHub(uint16_t release = sim::kFirmwareRelease, int count = 1);
  ~HidrawHub();
  HidrawHub(const HidrawHub&) = delete;
  HidrawHub& operator=(const HidrawHub&) = delete;

  int count() const { return static_cast<int>(nodes_.size()); }
  sim::SimHub& hub(int i = 0) { return *nodes_.at(static_cast<std::size_t>(i))->hub; }
  std::string path(int i = 0) const;
  std::string serial(int i = 0) const;
  // The hub taken away: a "remove" uevent, the devices gone from sysfs,
  // reads and writes on an open node failing. Plug brings it back.
  void Unplug(int i = 0);
  void Plug(int i = 0);
  // How many opens of the node are live.
  int open_clients(int i = 0);

  // One node and its bridge from umockdev's handler thread.
  struct Node {
    int index = 0;
    std::string serial;
    std::shared_ptr<sim::SimHub> hub;
    _UMockdevIoctlBase* handler = nullptr;
    std::mutex mutex;
    std::map<_UMockdevIoctlClient*, hid::HidPort::Handle> clients;

    void Connected(_UMockdevIoctlClient* client);
    void Vanished(_UMockdevIoctlClient* client);
    bool Ioctl(_UMockdevIoctlClient* client);
    bool Read(_UMockdevIoctlClient* client);
    bool Write(_UMockdevIoctlClient* client);
    hid::HidPort::Handle HandleOf(_UMockdevIoctlClient* client);
  };

 private:
  void AddDevices(int i);

  uint16_t release_;
  _UMockdevTestbed* testbed_ = nullptr;
  std::vector<std::unique_ptr<Node>> nodes_;
};

// Starts the program again under libumockdev-preload when it is not yet
// (run by hand or by ctest); returns only when the library is in place.
void EnsureUmockdevPreload(char** argv);
