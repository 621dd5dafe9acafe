/*
 * Puts simulated hubs behind mock hidraw nodes, so that programs using the ordinary device files
 * talk to a sim::SimHub. Each node pairs a hub with a umockdev handler: the testbed gets the
 * device description, and the handler's signals turn opens, ioctls, reads and writes into calls on
 * the hub. A map from client to hub handle, guarded by the node's mutex, links the two sides and
 * is emptied on unplugging. EnsureUmockdevPreload has to run early in main, because it may start
 * the whole program again.
 */
#include "tests/hidraw/HidrawHub.h"

#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <umockdev.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

// Node i: USB port 1-(i+1), HID device 0003:1818:0002.000(i+1), /dev/hidraw<i>.
std::string UsbDevice(int i) { return "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(i + 1); }
// The number is hexadecimal and counts from 1, so node 9 ends in 000A.
std::string HidName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "0003:1818:0002.%04X", i + 1);
  return name;
}
std::string HidDevice(int i) { return UsbDevice(i) + "/1-" + std::to_string(i + 1) + ":1.0/" + HidName(i); }
std::string HidrawDevice(int i) { return HidDevice(i) + "/hidraw/hidraw" + std::to_string(i); }
std::string NodePath(int i) { return "/dev/hidraw" + std::to_string(i); }

// A vendor-defined report of 64 bytes each way, without report IDs.
constexpr uint8_t kReportDescriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x40, 0x15, 0x00,
                                         0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0x09, 0x41,
                                         0x95, 0x40, 0x91, 0x02, 0xC0};

// Two upper-case digits a byte without separators, the form the H: line of a umockdev description
// takes. The buffer holds the two digits and the terminating zero.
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
std::string Description(uint16_t release, int i, const std::string& serial) {
  // The release appears in two forms: padded to four digits for bcdDevice and unpadded for
  // PRODUCT. 0x0102 becomes "0102" here and "102" below.
  char bcd[8];
  std::snprintf(bcd, sizeof bcd, "%04x", release);
  // The interface's PRODUCT= (vendor/product/release in hex), from which
  // wine's HID stack takes the release number.
  char product_release[8];
  std::snprintf(product_release, sizeof product_release, "%x", release);
  const std::string n = std::to_string(i + 1);
  const std::string devnum = std::to_string(i + 2);
  char devnum3[16];
  // Device numbers start at 2, so node 0 is bus/usb/001/002.
  std::snprintf(devnum3, sizeof devnum3, "%03d", i + 2);
  std::string usb = UsbDevice(i);
  std::string intf = usb + "/1-" + n + ":1.0";
  std::string hid = HidDevice(i);
  auto strip = [](const std::string& p) { return p.substr(4); };  // umockdev wants /devices/...
  // Devices are listed from the outside in: USB device, interface, HID device, hidraw node, each
  // path lying under the one before. The node's device link climbs three levels, from
  // hidraw/hidraw0 up to the interface, and then names the HID device.
  return "P: " + strip(usb) + "\nN: bus/usb/001/" + devnum3 + "\nE: DEVNAME=/dev/bus/usb/001/" + devnum3 +
         "\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\n"
         "E: BUSNUM=001\nE: DEVNUM=" + devnum3 + "\nA: idVendor=1818\nA: idProduct=0002\nA: bcdDevice=" +
         bcd +
         "\nA: manufacturer=Kelvane\nA: product=Kelvane hub\nA: serial=" + serial + "\nA: busnum=1\nA: devnum=" +
         devnum + "\n\n"
         "P: " +
         strip(intf) +
         "\nE: DEVTYPE=usb_interface\nE: SUBSYSTEM=usb\nE: PRODUCT=1818/2/" + product_release +
         "\nA: bInterfaceNumber=00\nA: bInterfaceClass=03\n\n"
         "P: " +
         strip(hid) +
         "\nE: SUBSYSTEM=hid\nE: HID_ID=0003:00001818:00000002\nE: HID_NAME=Kelvane hub\nE: HID_UNIQ=" + serial +
         "\nE: HID_PHYS=usb-0000:00:14.0-" + n + "/input0\nH: report_descriptor=" +
         Hex(kReportDescriptor, sizeof kReportDescriptor) + "\n\nP: " + strip(hid) + "/hidraw/hidraw" +
         std::to_string(i) + "\nN: hidraw" + std::to_string(i) + "=00\nL: device=../../../" + HidName(i) +
         "\nA: dev=242:" + std::to_string(i) + "\nE: DEVNAME=" + NodePath(i) + "\nE: SUBSYSTEM=hidraw\n";
}

HidrawHub::Node* Self(gpointer data) { return static_cast<HidrawHub::Node*>(data); }

}  // namespace

// Each node is complete, with its hub, identity and signal handlers, before its device is added to
// the testbed.
HidrawHub::HidrawHub(uint16_t release, int count) : release_(release) {
  testbed_ = umockdev_testbed_new();
  for (int i = 0; i < count; ++i) {
    // The nodes are held by pointer because the signal handlers keep their raw address, which must
    // not move when the vector grows.
    auto node = std::make_unique<Node>();
    node->index = i;
    // One hub keeps the serial it always had; several get the demo's.
    node->serial = count == 1 ? "0001" : sim::DemoSerial(i);
    node->hub = std::make_shared<sim::SimHub>(release);
    node->hub->SetIdentity(NodePath(i), node->serial);
    node->handler = umockdev_ioctl_base_new();
    Node* self = node.get();
    // The signals need plain C function pointers, so the lambdas capture nothing and get the node
    // as user data; the + makes the conversion.
    g_signal_connect(node->handler, "client-connected",
                     G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer n) { Self(n)->Connected(c); }),
                     self);
    g_signal_connect(node->handler, "client-vanished",
                     G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer n) { Self(n)->Vanished(c); }),
                     self);
    // A true return tells umockdev that the request has been dealt with, so its default handling
    // does not follow.
    g_signal_connect(node->handler, "handle-ioctl",
                     G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer n) -> gboolean {
                       return Self(n)->Ioctl(c);
                     }),
                     self);
    g_signal_connect(node->handler, "handle-read",
                     G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer n) -> gboolean {
                       return Self(n)->Read(c);
                     }),
                     self);
    g_signal_connect(node->handler, "handle-write",
                     G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer n) -> gboolean {
                       return Self(n)->Write(c);
                     }),
                     self);
    // The node has to be in the list first, as AddDevices looks it up by index.
    nodes_.push_back(std::move(node));
    AddDevices(i);
  }
}

// The handlers are disconnected first, matched by the node pointer they were connected with, so
// that nothing that happens while the testbed goes away can call into a node.
HidrawHub::~HidrawHub() {
  for (auto& node : nodes_)
    g_signal_handlers_disconnect_matched(node->handler, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, node.get());
  g_object_unref(testbed_);
  for (auto& node : nodes_) g_object_unref(node->handler);
}

std::string HidrawHub::path(int i) const { return NodePath(i); }
std::string HidrawHub::serial(int i) const { return nodes_.at(static_cast<std::size_t>(i))->serial; }

void HidrawHub::AddDevices(int i) {
  GError* error = nullptr;
  Node& node = *nodes_.at(static_cast<std::size_t>(i));
  // The ioctl handler is attached only if adding the devices worked, since it needs the node to
  // exist. Either failure leaves its reason in error.
  if (!umockdev_testbed_add_from_string(testbed_, Description(release_, i, node.serial).c_str(), &error) ||
      !umockdev_testbed_attach_ioctl(testbed_, NodePath(i).c_str(), node.handler, &error)) {
    // The message is copied before the GError that owns it is freed.
    const std::string why = error ? error->message : "unknown";
    if (error) g_error_free(error);
    throw std::runtime_error("umockdev testbed: " + why);
  }
}

void HidrawHub::Unplug(int i) {
  Node& node = *nodes_.at(static_cast<std::size_t>(i));
  // The hub goes first, so a client still holding the node already meets an unplugged hub while
  // the rest is taken down.
  node.hub->Unplug();
  // Sent while the device is still in the testbed, because the event refers to its sysfs path.
  umockdev_testbed_uevent(testbed_, HidrawDevice(i).c_str(), "remove");
  // Detached, the handler hears nothing more of the nodes opened so far.
  umockdev_testbed_detach_ioctl(testbed_, NodePath(i).c_str(), nullptr);
  std::map<UMockdevIoctlClient*, hid::HidPort::Handle> gone;
  {
    std::lock_guard lock(node.mutex);
    // The map is emptied under the lock and the handles are closed outside it. A late Vanished for
    // one of these clients then finds no entry and returns, so no handle is closed twice.
    gone.swap(node.clients);
  }
  for (auto& [client, h] : gone)
    if (h != nullptr) node.hub->Close(h);
  // Removed from the inside out, the reverse of the order in the description, so that no parent
  // goes before its child.
  umockdev_testbed_remove_device(testbed_, HidrawDevice(i).c_str());
  umockdev_testbed_remove_device(testbed_, HidDevice(i).c_str());
  umockdev_testbed_remove_device(testbed_, (UsbDevice(i) + "/1-" + std::to_string(i + 1) + ":1.0").c_str());
  umockdev_testbed_remove_device(testbed_, UsbDevice(i).c_str());
}

// The reverse of Unplug: the event comes last, so that a listener reacting to it finds the hub
// plugged in and the node in place.
void HidrawHub::Plug(int i) {
  nodes_.at(static_cast<std::size_t>(i))->hub->Plug();
  AddDevices(i);
  umockdev_testbed_uevent(testbed_, HidrawDevice(i).c_str(), "add");
}

// Clients whose open on the hub gave no handle are counted too, since Connected records them all
// the same.
int HidrawHub::open_clients(int i) {
  Node& node = *nodes_.at(static_cast<std::size_t>(i));
  std::lock_guard lock(node.mutex);
  return static_cast<int>(node.clients.size());
}

void HidrawHub::Node::Connected(UMockdevIoctlClient* client) {
  // The result is stored even when it is null: the client is then known, but its reads and writes
  // end in ENODEV.
  hid::HidPort::Handle h = hub->OpenPath(hub->path());
  std::lock_guard lock(mutex);
  clients[client] = h;
}

void HidrawHub::Node::Vanished(UMockdevIoctlClient* client) {
  hid::HidPort::Handle h = nullptr;
  {
    // The lock covers only the map; the hub is called after it is released, as in Unplug.
    std::lock_guard lock(mutex);
    auto it = clients.find(client);
    if (it == clients.end()) return;
    h = it->second;
    clients.erase(it);
  }
  if (h != nullptr) hub->Close(h);
}

// Null means either an unknown client, for instance after Unplug emptied the map, or one whose
// open failed. Callers treat both as a device that is gone.
hid::HidPort::Handle HidrawHub::Node::HandleOf(UMockdevIoctlClient* client) {
  std::lock_guard lock(mutex);
  auto it = clients.find(client);
  return it == clients.end() ? nullptr : it->second;
}

bool HidrawHub::Node::Ioctl(UMockdevIoctlClient* client) {
  // hid_open_path asks for the report descriptor's size.
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  const gulong request = umockdev_ioctl_client_get_request(client);
  if (request == HIDIOCGRDESCSIZE) {
    // The ioctl argument is a pointer in the client's memory; resolving it gives a buffer of the
    // stated size that stands for what it points to.
    UMockdevIoctlData* size = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), nullptr);
    const int n = sizeof kReportDescriptor;
    std::memcpy(size->data, &n, sizeof n);
    umockdev_ioctl_client_complete(client, 0, 0);
    return true;
  }
  if (request == HIDIOCGRDESC) {
    UMockdevIoctlData* desc = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), nullptr);
    auto* d = reinterpret_cast<hidraw_report_descriptor*>(desc->data);
    // The client gets the size as well as the bytes, so it knows how much of the fixed-size value
    // array is filled.
    d->size = sizeof kReportDescriptor;
    std::memcpy(d->value, kReportDescriptor, sizeof kReportDescriptor);
    umockdev_ioctl_client_complete(client, 0, 0);
    return true;
  }
  // wine's HID stack asks for the bus and ids, the name and the physical path.
  if (request == HIDIOCGRAWINFO) {
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_devinfo), nullptr);
    hidraw_devinfo info{};
    info.bustype = 3;  // BUS_USB
    info.vendor = static_cast<__s16>(0x1818);
    info.product = 2;
    std::memcpy(data->data, &info, sizeof info);
    umockdev_ioctl_client_complete(client, 0, 0);
    return true;
  }
  // HIDIOCGRAWNAME(len) and HIDIOCGRAWPHYS(len) carry the buffer's size.
  const bool name = _IOC_TYPE(request) == 'H' && _IOC_NR(request) == _IOC_NR(HIDIOCGRAWNAME(0));
  const bool phys = _IOC_TYPE(request) == 'H' && _IOC_NR(request) == _IOC_NR(HIDIOCGRAWPHYS(0));
  if (name || phys) {
    const std::size_t room = _IOC_SIZE(request);
    const std::string text = name ? std::string("Kelvane hub") : "usb-0000:00:14.0-" + std::to_string(index + 1) + "/input0";
    // The terminating zero is counted when there is room. "Kelvane hub" gives 12 bytes in a buffer
    // of 256, but in one of 8 just the first 8, without a zero. The number copied is the ioctl's
    // result.
    const std::size_t n = std::min(room, text.size() + 1);
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, room, nullptr);
    std::memcpy(data->data, text.c_str(), n);
    umockdev_ioctl_client_complete(client, static_cast<glong>(n), 0);
    return true;
  }
  // Other requests fail as they do on a device that does not know them. This still counts as
  // handled, hence the true.
  umockdev_ioctl_client_complete(client, -1, ENOTTY);
  return true;
}

bool HidrawHub::Node::Read(UMockdevIoctlClient* client) {
  // The node is a plain file, so hidapi's poll() returns at once and its
  // timeout never applies: the read must not wait either, or a caller that
  // only takes what is already waiting would wait too. Nothing waiting is
  // EAGAIN, which hidapi takes as no report.
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  hid::HidPort::Handle h = HandleOf(client);
  uint8_t report[wire::kReportBytes];
  // The timeout of 0 keeps the read from waiting; a missing handle is turned into the same -1 as a
  // failed read.
  const int n = h != nullptr ? hub->ReadTimeout(h, report, sizeof report, 0) : -1;
  if (n < 0) {
    umockdev_ioctl_client_complete(client, -1, ENODEV);
  } else if (n == 0) {
    umockdev_ioctl_client_complete(client, -1, EAGAIN);
  } else {
    // A caller asking for less than a whole report gets its beginning, never more than its buffer
    // takes.
    const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(n), arg->data_len);
    std::memcpy(arg->data, report, len);
    umockdev_ioctl_client_complete(client, static_cast<glong>(len), 0);
  }
  return true;
}

bool HidrawHub::Node::Write(UMockdevIoctlClient* client) {
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  hid::HidPort::Handle h = HandleOf(client);
  // A failed write has two meanings for the caller: EPIPE when the hub is still plugged in and the
  // client has a handle, so only this write was refused, and ENODEV when the device is gone.
  const int n = h != nullptr ? hub->Write(h, arg->data, arg->data_len) : -1;
  if (n < 0)
    umockdev_ioctl_client_complete(client, -1, h != nullptr && hub->plugged() ? EPIPE : ENODEV);
  else
    umockdev_ioctl_client_complete(client, n, 0);
  return true;
}

namespace {

// Kept at file scope because the exit handler that removes the folder is a plain function pointer
// and cannot capture the path.
std::string g_runtime_dir;

// The hubs' locks live in the runtime folder: each test program has one of
// its own, shared with the programs it starts, so that tests running side
// by side never meet each other's locks.
void UseOwnRuntimeFolder() {
  // An array and not a pointer to a literal, as mkdtemp writes the chosen name over the X's.
  char dir[] = "/tmp/kelvane-hidraw-XXXXXX";
  if (mkdtemp(dir) == nullptr) return;
  g_runtime_dir = dir;
  setenv("XDG_RUNTIME_DIR", dir, 1);
  std::atexit([] { std::filesystem::remove_all(g_runtime_dir); });
}

}  // namespace

// The dynamic linker reads LD_PRELOAD only when a program starts, so setting it is not enough: the
// program replaces itself with a new run of the same binary and arguments. That run finds the
// library in the variable and returns from here to carry on.
void EnsureUmockdevPreload(char** argv) {
  constexpr char kPreload[] = "libumockdev-preload.so.0";
  const char* now = std::getenv("LD_PRELOAD");
  // Matched without the file suffix, so the library is also recognised when given by a full path
  // or already set by a wrapper.
  if (now != nullptr && std::strstr(now, "libumockdev-preload") != nullptr) {
    // Made only in the run that stays. Exit handlers do not survive execv, so a folder made before
    // the restart would never be removed.
    UseOwnRuntimeFolder();
    return;
  }
  std::string preload = kPreload;
  // Libraries already listed stay, after this one and parted by a colon.
  if (now != nullptr && *now != '\0') preload += std::string(":") + now;
  setenv("LD_PRELOAD", preload.c_str(), 1);
  // On success this does not return; the lines after it run only when the restart failed.
  execv("/proc/self/exe", argv);
  std::perror("hidraw tests: cannot start again under libumockdev-preload");
  std::exit(1);
}
