#include <mutex>

#include "HidApiCalls.h"
#include "HidPort.h"

namespace hid {

const HidApiCalls& SystemHidApi() {
  static const HidApiCalls calls{&hid_init,     &hid_enumerate,      &hid_free_enumeration,
                                 &hid_open_path, &hid_write,          &hid_read_timeout,
                                 &hid_close};
  return calls;
}

namespace {

class HidapiPort final : public HidPort {
 public:
  explicit HidapiPort(const HidApiCalls& calls) : api_(calls) {
    static std::once_flag once;
    std::call_once(once, [this] { api_.init(); });
  }

  std::vector<HidDeviceEntry> Enumerate(uint16_t vendor_id, uint16_t product_id) override {
    std::vector<HidDeviceEntry> found;
    hid_device_info* list = api_.enumerate(vendor_id, product_id);
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
      if (d->path == nullptr) continue;
      found.push_back({d->path, d->vendor_id, d->product_id, d->release_number});
    }
    if (list != nullptr) api_.free_enumeration(list);
    return found;
  }

  Handle OpenPath(const std::string& path) override { return api_.open_path(path.c_str()); }

  int Write(Handle h, const uint8_t* data, std::size_t length) override {
    return api_.write(static_cast<hid_device*>(h), data, length);
  }

  int ReadTimeout(Handle h, uint8_t* data, std::size_t length, int milliseconds) override {
    return api_.read_timeout(static_cast<hid_device*>(h), data, length, milliseconds);
  }

  void Close(Handle h) override {
    if (h != nullptr) api_.close(static_cast<hid_device*>(h));
  }

 private:
  HidApiCalls api_;
};

}  // namespace

std::unique_ptr<HidPort> MakeHidapiPort() { return MakeHidapiPort(SystemHidApi()); }
std::unique_ptr<HidPort> MakeHidapiPort(const HidApiCalls& calls) {
  return std::make_unique<HidapiPort>(calls);
}

}  // namespace hid
