// One program at a time on a hub: a lock per hub identity, held while a
// program has the hub open, so that the studio and kelvane-cli never send
// frames to one hub side by side.
//
// Linux: an flock(2) on $XDG_RUNTIME_DIR/kelvane/hub-<identity>.lock (else
// /tmp/kelvane-<uid>/), which holds the holder's name and process id; the
// system releases it when the holder ends, however it ends. Windows: a named
// mutex Local\kelvane-hub-<identity>, whose holder's name and id are kept in
// a file of the same name in %TEMP%\kelvane.
#pragma once

#include <memory>
#include <string>

// Who this program is in "in use by ..." texts: "the studio", "kelvane-cli".
void SetHubLockOwner(const std::string& owner);

class HubLock {
 public:
  ~HubLock();
  HubLock(const HubLock&) = delete;
  HubLock& operator=(const HubLock&) = delete;

  // The lock of this hub, or nullptr when another program holds it; then
  // `holder` (if given) gets "the studio (process 4242)".
  static std::unique_ptr<HubLock> Take(const std::string& identity, std::string* holder = nullptr);

 private:
  HubLock() = default;
  struct Held;
  std::unique_ptr<Held> held_;
};

// The hub identity as a file name: the characters of a path that a file
// name may not hold become '_'.
std::string HubFileName(const std::string& identity);
