// The seam between the device link and the operating system's HID access.
// It mirrors the few hidapi calls the link makes, with hidapi's own rules:
// Write takes the report ID (0 for the hub) as its first byte, so one report
// is 65 bytes; ReadTimeout of a device without numbered reports returns the
// 64 report bytes without the ID, 0 on timeout and -1 on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hid {

struct HidDeviceEntry {
  std::string path;
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  uint16_t release_number = 0;
  std::string serial;  // the USB serial number as UTF-8; empty when the device reports none
};

class HidPort {
 public:
  using Handle = void*;
  virtual ~HidPort() = default;
  // Devices present with this vendor and product (0 matches any), in enumeration order.
  virtual std::vector<HidDeviceEntry> Enumerate(uint16_t vendor_id, uint16_t product_id) = 0;
  // nullptr when the device cannot be opened; OpenError then says why.
  virtual Handle OpenPath(const std::string& path) = 0;
  // Why the last OpenPath failed, in the system's words (hid_error), or empty.
  virtual std::string OpenError() const { return {}; }
  virtual int Write(Handle h, const uint8_t* data, std::size_t length) = 0;
  virtual int ReadTimeout(Handle h, uint8_t* data, std::size_t length, int milliseconds) = 0;
  virtual void Close(Handle h) = 0;
  // True when other programs reach the same devices through it (the
  // system's HID), so that a program must take a hub's lock before it opens
  // it; a simulated hub is the program's own.
  virtual bool Shared() const { return false; }
};

// Passes every call on to another port: the base of ports that change only
// a call or two of a real or simulated hub.
class ForwardingPort : public HidPort {
 public:
  explicit ForwardingPort(std::shared_ptr<HidPort> port) : port_(std::move(port)) {}
  std::vector<HidDeviceEntry> Enumerate(uint16_t vendor_id, uint16_t product_id) override {
    return port_->Enumerate(vendor_id, product_id);
  }
  Handle OpenPath(const std::string& path) override { return port_->OpenPath(path); }
  std::string OpenError() const override { return port_->OpenError(); }
  int Write(Handle h, const uint8_t* data, std::size_t length) override { return port_->Write(h, data, length); }
  int ReadTimeout(Handle h, uint8_t* data, std::size_t length, int milliseconds) override {
    return port_->ReadTimeout(h, data, length, milliseconds);
  }
  void Close(Handle h) override { port_->Close(h); }
  bool Shared() const override { return port_->Shared(); }

 private:
  std::shared_ptr<HidPort> port_;
};

// The hidapi calls, as a table so that tests can stand in for hidapi itself.
struct HidApiCalls;
const HidApiCalls& SystemHidApi();

// HidPort over hidapi (Debian's libhidapi-hidraw on Linux).
std::unique_ptr<HidPort> MakeHidapiPort();
std::unique_ptr<HidPort> MakeHidapiPort(const HidApiCalls& calls);

}  // namespace hid
