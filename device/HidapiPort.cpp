/*
 * Carries the port's calls to hidapi through a table of function pointers, so the same class runs
 * over the real library or a substitute. Handles pass through as untyped pointers, while device
 * lists and error texts are copied into std::string as UTF-8. A failed open leaves its reason in a
 * mutex-guarded string that OpenError hands out later.
 */
#include <mutex>
#include <string>

#include "HidApiCalls.h"
#include "HidPort.h"

namespace hid {

const HidApiCalls& SystemHidApi() {
  // The initialisers are positional and must keep the field order of HidApiCalls.
  static const HidApiCalls calls{&hid_init,     &hid_enumerate,      &hid_free_enumeration,
                                 &hid_open_path, &hid_write,          &hid_read_timeout,
                                 &hid_close,    &hid_error};
  return calls;
}

namespace {

// hid_error's wide text as UTF-8 (wchar_t holds UTF-32 here).
std::string ToUtf8(const wchar_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) {
    auto c = static_cast<uint32_t>(*text);
    // Surrogates and values past U+10FFFF have no UTF-8 form, so U+FFFD replaces them.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC, for example, becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class HidapiPort final : public HidPort {
 public:
  explicit HidapiPort(const HidApiCalls& calls) : api_(calls) {
    // All ports share this flag, so init runs once per process, through the first port's table.
    static std::once_flag once;
    std::call_once(once, [this] { api_.init(); });
  }

  std::vector<HidDeviceEntry> Enumerate(uint16_t vendor_id, uint16_t product_id) override {
    std::vector<HidDeviceEntry> found;
    hid_device_info* list = api_.enumerate(vendor_id, product_id);
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
      // A std::string cannot be built from a null path.
      if (d->path == nullptr) continue;
      // The entry copies its strings, so it stays valid after the list is freed below.
      found.push_back({d->path, d->vendor_id, d->product_id, d->release_number, ToUtf8(d->serial_number)});
    }
    if (list != nullptr) api_.free_enumeration(list);
    return found;
  }

  Handle OpenPath(const std::string& path) override {
    Handle h = api_.open_path(path.c_str());
    // The open runs before the lock is taken, so OpenError never waits on a slow device.
    std::lock_guard lock(error_mutex_);
    open_error_.clear();
    if (h == nullptr) {
      if (api_.error != nullptr) open_error_ = ToUtf8(api_.error(nullptr));
      // Keeps the reason non-empty after a failed open, even when hidapi gives none.
      if (open_error_.empty()) open_error_ = "cannot open " + path;
    }
    return h;
  }

  std::string OpenError() const override {
    std::lock_guard lock(error_mutex_);
    return open_error_;
  }

  int Write(Handle h, const uint8_t* data, std::size_t length) override {
    return api_.write(static_cast<hid_device*>(h), data, length);
  }

  int ReadTimeout(Handle h, uint8_t* data, std::size_t length, int milliseconds) override {
    return api_.read_timeout(static_cast<hid_device*>(h), data, length, milliseconds);
  }

  void Close(Handle h) override {
    if (h != nullptr) api_.close(static_cast<hid_device*>(h));
  }

  bool Shared() const override { return true; }

 private:
  // A copy, so the caller's table need not outlive the port.
  HidApiCalls api_;
  mutable std::mutex error_mutex_;
  std::string open_error_;
};

}  // namespace

std::unique_ptr<HidPort> MakeHidapiPort() { return MakeHidapiPort(SystemHidApi()); }
std::unique_ptr<HidPort> MakeHidapiPort(const HidApiCalls& calls) {
  return std::make_unique<HidapiPort>(calls);
}

}  // namespace hid
