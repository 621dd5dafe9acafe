// The hubs' locks in a folder of this process's own. ctest runs a program's
// cases side by side, each a process that opens the same fake hub path
// through hidapi's port, which takes the hub's lock.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline void UseOwnLockFolder() {
#ifndef _WIN32
  // Never destroyed: the removal at exit still reads it.
  static const std::string* const dir = [] {
    char t[] = "/tmp/kelvane-lock-test-XXXXXX";
    if (mkdtemp(t) == nullptr) return new std::string();
    std::atexit([] { std::filesystem::remove_all(*dir); });
    return new std::string(t);
  }();
  if (!dir->empty()) setenv("XDG_RUNTIME_DIR", dir->c_str(), 1);
#endif
}
