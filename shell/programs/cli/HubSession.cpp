#include "HubSession.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <cstdio>
#include <string>

#include "CliCommands.h"
#include "device/AccessHint.h"
#include "device/CKelvane.h"

namespace cli {

namespace {

std::atomic<bool> g_interrupted{false};

// The folder of this program, where a build or a prefix install puts the rule nearby.
std::string ProgramDir() {
#ifdef _WIN32
  return ".";
#else
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
#endif
}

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
    std::string message = CannotOpenMessage(why, FindAccessSituation(ShippedRuleCandidates(ProgramDir())));
    message[0] = 't';  // after "kelvane-cli: "
    std::fprintf(stderr, "kelvane-cli: %s\n", message.c_str());
    return kCannotOpen;
  }
#ifdef _WIN32
  std::fprintf(stderr, "kelvane-cli: no hub found (USB vendor 0x1818, product 2). Is it plugged in?\n");
#else
  std::fprintf(stderr,
               "kelvane-cli: no hub found (USB vendor 0x1818, product 2). Is it plugged in, "
               "and may this user open its hidraw node? See man kelvane-cli.\n");
#endif
  return kFailed;
}

int ReadHub() {
  if (const int status = Connect(); status != kOk) return status;
  if (kelvane.revision.load() != kExpectedRevision) {
    std::fprintf(stderr,
                 "kelvane-cli: the hub runs firmware V%d (0x%04x), not V3 (0x0300); its configuration "
                 "is not read. Update it with the studio first.\n",
                 kelvane.revision.load() >> 8, static_cast<unsigned>(kelvane.revision.load()));
    return kFailed;
  }
  const bool complete = FullRead(kelvane);
  if (!kelvane.connected.load()) {
    std::fprintf(stderr, "kelvane-cli: the hub went away during the read.\n");
    return kFailed;
  }
  if (!complete) {
    // Part of the image would be the start values, not the hub's.
    std::fprintf(stderr, "kelvane-cli: the hub did not answer every read; nothing is written.\n");
    return kFailed;
  }
  return kOk;
}

}  // namespace cli
