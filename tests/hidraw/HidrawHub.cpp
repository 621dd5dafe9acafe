#include "tests/hidraw/HidrawHub.h"

#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <umockdev.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr char kUsbDevice[] = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";
constexpr char kHidraw[] = "/dev/hidraw0";

// A vendor-defined report of 64 bytes each way, without report IDs.
constexpr uint8_t kReportDescriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x40, 0x15, 0x00,
                                         0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0x09, 0x41,
                                         0x95, 0x40, 0x91, 0x02, 0xC0};

std::string Hex(const uint8_t* bytes, std::size_t n) {
  std::string s;
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", bytes[i]);
    s += b;
  }
  return s;
}

// The devices hidapi's udev enumeration walks: the hidraw node's parents
// give the vendor, product, release number (bcdDevice), interface number
// and the HID_ID, HID_NAME and HID_UNIQ it requires. The node has contents
// so that umockdev makes it a plain file (a PTY would never poll ready).
std::string Description(uint16_t release) {
  char bcd[8];
  std::snprintf(bcd, sizeof bcd, "%04x", release);
  std::string usb = kUsbDevice;
  std::string intf = usb + "/1-1:1.0";
  std::string hid = intf + "/0003:1818:0002.0001";
  auto strip = [](const std::string& p) { return p.substr(4); };  // umockdev wants /devices/...
  return "P: " + strip(usb) +
         "\nN: bus/usb/001/002\nE: DEVNAME=/dev/bus/usb/001/002\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\n"
         "E: BUSNUM=001\nE: DEVNUM=002\nA: idVendor=1818\nA: idProduct=0002\nA: bcdDevice=" +
         bcd +
         "\nA: manufacturer=Kelvane\nA: product=Kelvane hub\nA: serial=0001\nA: busnum=1\nA: devnum=2\n\n"
         "P: " +
         strip(intf) +
         "\nE: DEVTYPE=usb_interface\nE: SUBSYSTEM=usb\nA: bInterfaceNumber=00\nA: bInterfaceClass=03\n\n"
         "P: " +
         strip(hid) +
         "\nE: SUBSYSTEM=hid\nE: HID_ID=0003:00001818:00000002\nE: HID_NAME=Kelvane hub\nE: HID_UNIQ=0001\n"
         "E: HID_PHYS=usb-0000:00:14.0-1/input0\nH: report_descriptor=" +
         Hex(kReportDescriptor, sizeof kReportDescriptor) + "\n\nP: " + strip(hid) +
         "/hidraw/hidraw0\nN: hidraw0=00\nL: device=../../../0003:1818:0002.0001\nA: dev=242:0\n"
         "E: DEVNAME=/dev/hidraw0\nE: SUBSYSTEM=hidraw\n";
}

HidrawHub* Self(gpointer data) { return static_cast<HidrawHub*>(data); }

}  // namespace

HidrawHub::HidrawHub(uint16_t release) : hub_(std::make_shared<sim::SimHub>(release)), release_(release) {
  testbed_ = umockdev_testbed_new();
  handler_ = umockdev_ioctl_base_new();
  g_signal_connect(handler_, "client-connected",
                   G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer self) { Self(self)->Connected(c); }),
                   this);
  g_signal_connect(handler_, "client-vanished",
                   G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer self) { Self(self)->Vanished(c); }),
                   this);
  g_signal_connect(handler_, "handle-ioctl",
                   G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer self) -> gboolean {
                     return Self(self)->Ioctl(c);
                   }),
                   this);
  g_signal_connect(handler_, "handle-read",
                   G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer self) -> gboolean {
                     return Self(self)->Read(c);
                   }),
                   this);
  g_signal_connect(handler_, "handle-write",
                   G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer self) -> gboolean {
                     return Self(self)->Write(c);
                   }),
                   this);
  AddDevices();
}

HidrawHub::~HidrawHub() {
  g_signal_handlers_disconnect_matched(handler_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
  g_object_unref(testbed_);
  g_object_unref(handler_);
}

void HidrawHub::AddDevices() {
  GError* error = nullptr;
  if (!umockdev_testbed_add_from_string(testbed_, Description(release_).c_str(), &error) ||
      !umockdev_testbed_attach_ioctl(testbed_, kHidraw, handler_, &error)) {
    const std::string why = error ? error->message : "unknown";
    if (error) g_error_free(error);
    throw std::runtime_error("umockdev testbed: " + why);
  }
}

void HidrawHub::Unplug() {
  hub_->Unplug();
  const std::string hidraw =
      std::string(kUsbDevice) + "/1-1:1.0/0003:1818:0002.0001/hidraw/hidraw0";
  umockdev_testbed_uevent(testbed_, hidraw.c_str(), "remove");
  // Detached, the handler hears nothing more of the nodes opened so far.
  umockdev_testbed_detach_ioctl(testbed_, kHidraw, nullptr);
  std::map<UMockdevIoctlClient*, hid::HidPort::Handle> gone;
  {
    std::lock_guard lock(mutex_);
    gone.swap(clients_);
  }
  for (auto& [client, h] : gone)
    if (h != nullptr) hub_->Close(h);
  umockdev_testbed_remove_device(testbed_, hidraw.c_str());
  umockdev_testbed_remove_device(testbed_, (std::string(kUsbDevice) + "/1-1:1.0/0003:1818:0002.0001").c_str());
  umockdev_testbed_remove_device(testbed_, (std::string(kUsbDevice) + "/1-1:1.0").c_str());
  umockdev_testbed_remove_device(testbed_, kUsbDevice);
}

void HidrawHub::Plug() {
  hub_->Plug();
  AddDevices();
  umockdev_testbed_uevent(testbed_, (std::string(kUsbDevice) + "/1-1:1.0/0003:1818:0002.0001/hidraw/hidraw0").c_str(),
                          "add");
}

int HidrawHub::open_clients() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(clients_.size());
}

void HidrawHub::Connected(UMockdevIoctlClient* client) {
  hid::HidPort::Handle h = hub_->OpenPath(sim::kHubPath);
  std::lock_guard lock(mutex_);
  clients_[client] = h;
}

void HidrawHub::Vanished(UMockdevIoctlClient* client) {
  hid::HidPort::Handle h = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = clients_.find(client);
    if (it == clients_.end()) return;
    h = it->second;
    clients_.erase(it);
  }
  if (h != nullptr) hub_->Close(h);
}

hid::HidPort::Handle HidrawHub::HandleOf(UMockdevIoctlClient* client) {
  std::lock_guard lock(mutex_);
  auto it = clients_.find(client);
  return it == clients_.end() ? nullptr : it->second;
}

bool HidrawHub::Ioctl(UMockdevIoctlClient* client) {
  // hid_open_path asks for the report descriptor's size.
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  const gulong request = umockdev_ioctl_client_get_request(client);
  if (request == HIDIOCGRDESCSIZE) {
    UMockdevIoctlData* size = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), nullptr);
    const int n = sizeof kReportDescriptor;
    std::memcpy(size->data, &n, sizeof n);
    umockdev_ioctl_client_complete(client, 0, 0);
    return true;
  }
  if (request == HIDIOCGRDESC) {
    UMockdevIoctlData* desc = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), nullptr);
    auto* d = reinterpret_cast<hidraw_report_descriptor*>(desc->data);
    d->size = sizeof kReportDescriptor;
    std::memcpy(d->value, kReportDescriptor, sizeof kReportDescriptor);
    umockdev_ioctl_client_complete(client, 0, 0);
    return true;
  }
  umockdev_ioctl_client_complete(client, -1, ENOTTY);
  return true;
}

bool HidrawHub::Read(UMockdevIoctlClient* client) {
  // The node is a plain file, so hidapi's poll() returns at once and its
  // timeout never applies: the read must not wait either, or a caller that
  // only takes what is already waiting would wait too. Nothing waiting is
  // EAGAIN, which hidapi takes as no report.
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  hid::HidPort::Handle h = HandleOf(client);
  uint8_t report[wire::kReportBytes];
  const int n = h != nullptr ? hub_->ReadTimeout(h, report, sizeof report, 0) : -1;
  if (n < 0) {
    umockdev_ioctl_client_complete(client, -1, ENODEV);
  } else if (n == 0) {
    umockdev_ioctl_client_complete(client, -1, EAGAIN);
  } else {
    const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(n), arg->data_len);
    std::memcpy(arg->data, report, len);
    umockdev_ioctl_client_complete(client, static_cast<glong>(len), 0);
  }
  return true;
}

bool HidrawHub::Write(UMockdevIoctlClient* client) {
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  hid::HidPort::Handle h = HandleOf(client);
  const int n = h != nullptr ? hub_->Write(h, arg->data, arg->data_len) : -1;
  if (n < 0)
    umockdev_ioctl_client_complete(client, -1, h != nullptr && hub_->plugged() ? EPIPE : ENODEV);
  else
    umockdev_ioctl_client_complete(client, n, 0);
  return true;
}

void EnsureUmockdevPreload(char** argv) {
  constexpr char kPreload[] = "libumockdev-preload.so.0";
  const char* now = std::getenv("LD_PRELOAD");
  if (now != nullptr && std::strstr(now, "libumockdev-preload") != nullptr) return;
  std::string preload = kPreload;
  if (now != nullptr && *now != '\0') preload += std::string(":") + now;
  setenv("LD_PRELOAD", preload.c_str(), 1);
  execv("/proc/self/exe", argv);
  std::perror("hidraw tests: cannot start again under libumockdev-preload");
  std::exit(1);
}
