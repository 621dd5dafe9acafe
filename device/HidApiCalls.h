// The hidapi functions the link calls, gathered so a test can replace them.
#pragma once

#include <hidapi.h>

namespace hid {

struct HidApiCalls {
  int (*init)();
  hid_device_info* (*enumerate)(unsigned short vendor_id, unsigned short product_id);
  void (*free_enumeration)(hid_device_info* devs);
  hid_device* (*open_path)(const char* path);
  int (*write)(hid_device* dev, const unsigned char* data, size_t length);
  int (*read_timeout)(hid_device* dev, unsigned char* data, size_t length, int milliseconds);
  void (*close)(hid_device* dev);
  // hid_error: with nullptr, why the last enumerate or open failed.
  const wchar_t* (*error)(hid_device* dev);
};

}  // namespace hid
