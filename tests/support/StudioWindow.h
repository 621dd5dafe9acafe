// The studio's window in a test that runs the poll loop's passes itself.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "device/CKelvane.h"
#include "device/HidPort.h"
#include "shell/Kelvane.h"

// No worker thread and no companion program; `link` (null: the program's
// own) is the window's link.
inline KelvaneOptions DrivenOptions(CKelvane* link = nullptr) {
  KelvaneOptions o;
  o.link = link;
  o.start_worker = false;
  o.stop_companion = [] {};
  return o;
}

// Runs passes of the window's poll loop until `done` holds, at most `limit`.
inline bool PassUntil(Kelvane& window, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    window.RunPass();
    if (done()) return true;
  }
  return false;
}

// The program's link starts over on `port`: not connected, a full read due.
inline void PlugProgramLink(std::shared_ptr<hid::HidPort> port) {
  SetHidPort(std::move(port));
  kelvane.connected.store(0);
  kelvane.needs_full_read.store(1);
}

// The program's link closed and back on hidapi itself.
inline void UnplugProgramLink() {
  kelvane.CloseHandle();
  kelvane.connected.store(0);
  SetHidPort(nullptr);
}
