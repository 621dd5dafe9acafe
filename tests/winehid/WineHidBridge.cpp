// The simulated hub behind an umockdev-emulated hidraw node, for Windows
// programs under wine: wine's HID stack (winebus on hidraw) finds the node,
// and hidapi's Windows backend reaches the hub through it.
//   winehid_bridge PROGRAM [ARGS...]
// runs PROGRAM under the testbed (and libumockdev-preload, which every wine
// process it starts inherits) and exits with its status. The hub holds the
// demo configuration and streams status reports. A Windows test steers it
// through the folder named by KELVANE_WINEHID_CONTROL (made here): it writes
// a file "request" holding one command, which is carried out, then removed:
//   image      the hub's configuration to "image.bin" (2051 bytes)
//   drop N     the hub's next N replies are lost
//   live E V   live entry E holds V
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/hidraw/HidrawHub.h"

namespace fs = std::filesystem;

namespace {

void Serve(HidrawHub& testbed, const fs::path& control, const std::atomic<bool>& done) {
  const fs::path request = control / "request";
  while (!done.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::error_code ec;
    if (!fs::exists(request, ec)) continue;
    std::ifstream in(request);
    std::string command;
    in >> command;
    if (command == "image") {
      const SKelvane_Flash image = testbed.hub().Configuration();
      const fs::path part = control / "image.bin.part";
      std::ofstream(part, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes()), img::kSize);
      fs::rename(part, control / "image.bin", ec);
    } else if (command == "drop") {
      int n = 0;
      in >> n;
      testbed.hub().DropReplies(n);
    } else if (command == "live") {
      int entry = 0, value = 0;
      in >> entry >> value;
      testbed.hub().SetLive(entry, static_cast<uint8_t>(value));
    } else {
      std::fprintf(stderr, "winehid_bridge: unknown request '%s'\n", command.c_str());
    }
    in.close();
    fs::remove(request, ec);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: winehid_bridge PROGRAM [ARGS...]\n");
    return 2;
  }
  EnsureUmockdevPreload(argv);
  char control_template[] = "/tmp/kelvane-winehid-XXXXXX";
  if (mkdtemp(control_template) == nullptr) {
    std::perror("winehid_bridge: mkdtemp");
    return 1;
  }
  const fs::path control = control_template;
  setenv("KELVANE_WINEHID_CONTROL", control.c_str(), 1);

  HidrawHub testbed;
  testbed.hub().FillDemoConfiguration();
  testbed.hub().SetStatusRate(kStreamRate);
  std::atomic<bool> done{false};
  std::thread server(Serve, std::ref(testbed), control, std::cref(done));

  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    std::perror("winehid_bridge: cannot start the program");
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  done.store(true);
  server.join();
  std::error_code ec;
  fs::remove_all(control, ec);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
