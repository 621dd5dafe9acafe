// kelvane-cli: finds the hub and prints what it holds, for diagnostics and scripts.
//   kelvane-cli [--simulate] info | dump --raw | watch
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/CKelvane.h"
#include "sim/SimHub.h"

namespace {

std::atomic<bool> g_interrupted{false};

void OnSignal(int) {
  g_interrupted.store(true);
  kelvane.RequestStop();
}

int Usage() {
  std::fprintf(stderr,
               "usage: kelvane-cli [--simulate] info | dump --raw | watch\n"
               "  info        find the hub and print its firmware version\n"
               "  dump --raw  read the whole configuration and write its 2051 bytes to stdout\n"
               "  watch       print the hub's live values as they change, until interrupted\n"
               "  --simulate  talk to the simulated hub instead of a real one\n");
  return 2;
}

// Connects within about a second, or says why not.
bool Connect() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
  while (!g_interrupted.load()) {
    kelvane.ReadInput();
    if (kelvane.connected.load()) return true;
    if (std::chrono::steady_clock::now() >= deadline) break;
    kelvane.Pause(10);
  }
  std::fprintf(stderr,
               "kelvane-cli: no hub found (USB vendor 0x1818, product 2). Is it plugged in, "
               "and may this user open its hidraw node? See the README's udev rule.\n");
  return false;
}

int Info() {
  if (!Connect()) return 1;
  std::printf("V%d\n", kelvane.revision.load() >> 8);
  return 0;
}

int Dump() {
  if (!Connect()) return 1;
  if (kelvane.revision.load() != kExpectedRevision) {
    std::fprintf(stderr,
                 "kelvane-cli: the hub runs firmware V%d (0x%04x), not V3 (0x0300); its configuration "
                 "is not read. Update it with the studio first.\n",
                 kelvane.revision.load() >> 8, static_cast<unsigned>(kelvane.revision.load()));
    return 1;
  }
  const bool complete = FullRead(kelvane);
  if (!kelvane.connected.load()) {
    std::fprintf(stderr, "kelvane-cli: the hub went away during the read.\n");
    return 1;
  }
  if (!complete) {
    // Part of the image would be the start values, not the hub's.
    std::fprintf(stderr, "kelvane-cli: the hub did not answer every read; nothing is written.\n");
    return 1;
  }
  const uint8_t* bytes = kelvane.image().bytes();
  std::size_t done = 0;
  while (done < img::kSize) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes + done, img::kSize - done);
    if (n <= 0) {
      std::perror("kelvane-cli: write");
      return 1;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int Watch() {
  if (!Connect()) return 1;
  std::array<int32_t, kLiveEntries> shown{};
  bool first = true;
  while (!g_interrupted.load()) {
    kelvane.ReadInput();
    if (!kelvane.connected.load()) {
      if (!g_interrupted.load()) std::fprintf(stderr, "kelvane-cli: the hub went away.\n");
      return g_interrupted.load() ? 0 : 1;
    }
    std::array<int32_t, kLiveEntries> now{};
    for (int i = 0; i < kLiveEntries; ++i) now[i] = kelvane.live_input[i].load();
    if (first || now != shown) {
      shown = now;
      first = false;
      std::string line = "out";
      for (int i = 0; i < 12; ++i) line += ' ' + std::to_string(now[i]);
      line += " | knobs";
      for (int i = 12; i < 16; ++i) line += ' ' + std::to_string(now[i]);
      line += " | in";
      for (int i = 16; i < 28; ++i) line += ' ' + std::to_string(now[i]);
      line += " | ecu";
      for (int i = 28; i < 56; ++i) line += now[i] ? '1' : '0';
      line += " | rpm " + std::to_string(now[57] * 256 + now[56]);
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
    kelvane.Pause(10);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool simulate = false;
  for (auto it = args.begin(); it != args.end();) {
    if (*it == "--simulate") {
      simulate = true;
      it = args.erase(it);
    } else {
      ++it;
    }
  }
  if (args.empty()) return Usage();

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (simulate) {
    auto hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    hub->SetLively(true);
    hub->SetStatusRate(200);  // the hub streams its live values on its own
    SetHidPort(hub);
  }

  if (args[0] == "info" && args.size() == 1) return Info();
  if (args[0] == "dump" && args.size() == 2 && args[1] == "--raw") return Dump();
  if (args[0] == "watch" && args.size() == 1) return Watch();
  return Usage();
}
