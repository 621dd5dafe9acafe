#include "HubSession.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "CliCommands.h"
#include "device/AccessHint.h"
#include "device/CKelvane.h"

namespace cli {

namespace {

std::atomic<bool> g_interrupted{false};

void OnSignal(int) {
  g_interrupted.store(true);
  kelvane.RequestStop();
}

}  // namespace

void CatchInterrupts() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

bool Interrupted() { return g_interrupted.load(); }

int Connect() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
  while (!g_interrupted.load()) {
    kelvane.ReadInput();
    if (kelvane.connected.load()) return kOk;
    if (std::chrono::steady_clock::now() >= deadline) break;
    kelvane.Pause(10);
  }
  if (const std::string why = kelvane.OpenError(); !why.empty()) {
    std::string message = CannotOpenMessage(why);
    message[0] = 't';  // after "kelvane-cli: "
    std::fprintf(stderr, "kelvane-cli: %s\n", message.c_str());
    return kCannotOpen;
  }
  std::fprintf(stderr,
               "kelvane-cli: no hub found (USB vendor 0x1818, product 2). Is it plugged in, "
               "and may this user open its hidraw node? See the README's udev rule.\n");
  return kFailed;
}

}  // namespace cli
