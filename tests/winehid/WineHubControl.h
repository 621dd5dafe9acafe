// The Windows side of winehid_bridge's control folder: requests to the
// simulated hub behind wine's HID stack, and its configuration read back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "device/SKelvane_Flash.h"

namespace winehid {

// The bridge's folder (a Linux path) as wine shows it, on drive Z:.
inline std::filesystem::path ControlFolder() {
  const char* linux_path = std::getenv("KELVANE_WINEHID_CONTROL");
  std::string p = std::string("Z:") + (linux_path ? linux_path : "");
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// Writes one request and waits until the bridge has carried it out.
inline bool Request(const std::string& command) {
  namespace fs = std::filesystem;
  const fs::path folder = ControlFolder();
  {
    std::ofstream(folder / "request.part") << command << "\n";
  }
  std::error_code ec;
  fs::rename(folder / "request.part", folder / "request", ec);
  if (ec) return false;
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
       std::chrono::steady_clock::now() < end;) {
    if (!fs::exists(folder / "request", ec)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The hub's configuration as it holds it now.
inline SKelvane_Flash HubImage() {
  SKelvane_Flash image;
  EXPECT_TRUE(Request("image"));
  const auto path = ControlFolder() / "image.bin";
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), img::kSize);
  if (bytes.size() == img::kSize) std::copy(bytes.begin(), bytes.end(), image.bytes());
  in.close();
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return image;
}

}  // namespace winehid
