#include "HubSession.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#ifndef _WIN32
#include <pthread.h>
#endif

#include "CliCommands.h"
#include "device/AccessHint.h"
#include "device/CKelvane.h"
#include "device/Hubs.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/profile/Backups.h"

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "unknown"
#endif

namespace cli {

namespace {

std::atomic<bool> g_interrupted{false};
std::string g_wanted;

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

#ifdef _WIN32
void OnSignal(int) {
  g_interrupted.store(true);
  kelvane.RequestStop();
}
#endif

}  // namespace

void CatchInterrupts() {
#ifdef _WIN32
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
#else
  // The signals go to a thread of their own, which may take the link's
  // locks, as a handler may not. Blocked here, before any other thread
  // starts, so that every later thread inherits the mask.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // The link is a global: once the program ends, the thread leaves it alone.
  static std::mutex link_use;
  static bool link_gone = false;
  std::atexit([] {
    std::lock_guard lock(link_use);
    link_gone = true;
  });
  std::thread([set] {
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    {
      std::lock_guard lock(link_use);
      if (link_gone) return;
      g_interrupted.store(true);
      kelvane.RequestStop();
    }
    // A second signal, or a program still running 3 s on, ends it as the
    // signal would have, had nothing caught it.
    // A wait cut short (a debugger or the leak checker stopping the
    // threads at exit) waits on for what is left of the 3 s.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      const timespec limit{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
      if (sigtimedwait(&set, nullptr, &limit) >= 0 || errno != EINTR) break;
    }
    std::signal(signal, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
  }).detach();
#endif
}

bool Interrupted() { return g_interrupted.load(); }

void SetWantedHub(const std::string& wanted) { g_wanted = wanted; }

std::vector<ListedHub> ListPresentHubs() {
  std::vector<ListedHub> listed;
  const int code_page = ansi::AnsiCodePage();
  for (const hid::HidDeviceEntry& d : ListHubs()) {
    ListedHub h;
    h.device = d;
    const HubLook look = LookAt(d);
    if (!look.in_use_by.empty()) {
      // Another program's hub: this user may well open it, but not now.
      h.may_open = true;
      h.reason = "in use by " + look.in_use_by;
    } else {
      h.may_open = look.opened;
      if (!look.opened) h.reason = look.why;
    }
    if (look.answered) h.user_name = ansi::DecodeNameField(look.user_name.data(), code_page);
    h.line = HubLabel(d, h.user_name);
    if (!look.in_use_by.empty()) h.line += " \u2014 " + h.reason;
    else if (!look.opened) h.line += " \u2014 cannot be opened: " + h.reason;
    listed.push_back(std::move(h));
  }
  return listed;
}

namespace {

void PrintHubs(const std::vector<ListedHub>& hubs) {
  for (const ListedHub& h : hubs) std::fprintf(stderr, "  %s\n", h.line.c_str());
}

// Which hub to open: the one --hub names, or the only one. kOk with the
// link's choice made, else the refusal printed.
int PickHub() {
  const auto present = ListHubs();
  if (!g_wanted.empty()) {
    bool named = false;
    for (const auto& d : present) named = named || HubNamed(d, g_wanted);
    if (!named) {
      std::fprintf(stderr, "kelvane-cli: no hub with the serial number or path %s is plugged in.%s\n",
                   g_wanted.c_str(), present.empty() ? "" : " The hubs present:");
      PrintHubs(ListPresentHubs());
      return kFailed;
    }
    kelvane.ChooseHub(g_wanted);
    return kOk;
  }
  if (present.size() > 1) {
    // A script must never write to a guess.
    std::fprintf(stderr, "kelvane-cli: %zu hubs are plugged in; choose one with --hub SERIAL or --hub PATH:\n",
                 present.size());
    PrintHubs(ListPresentHubs());
    return kUsage;
  }
  return kOk;
}

}  // namespace

int Connect() {
  if (const int status = PickHub(); status != kOk) return status;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
  while (!g_interrupted.load()) {
    kelvane.ReadInput();
    if (kelvane.connected.load()) return kOk;
    if (std::chrono::steady_clock::now() >= deadline) break;
    kelvane.Pause(10);
  }
  if (const std::string holder = kelvane.InUseBy(); !holder.empty()) {
    std::fprintf(stderr,
                 "kelvane-cli: the hub is in use by %s; nothing was sent to it. %s\n", holder.c_str(),
                 holder.rfind("the studio", 0) == 0 ? "Quit the studio or open another hub there, then try again."
                                                    : "Try again when it is done.");
    return kFailed;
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

bool FollowLiveValues(bool& said_stopped) {
  kelvane.ReadInput();
  if (!kelvane.connected.load()) {
    if (!g_interrupted.load()) std::fprintf(stderr, "kelvane-cli: the hub went away.\n");
    return false;
  }
  const int seconds = CKelvane::kSilenceMs / 1000;
  switch (kelvane.CheckStream()) {
    case CKelvane::Stream::kLive:
      if (said_stopped) std::fprintf(stderr, "kelvane-cli: the hub's live values come again.\n");
      said_stopped = false;
      return true;
    case CKelvane::Stream::kStopped:
      if (!said_stopped)
        std::fprintf(stderr,
                     "kelvane-cli: the hub does not answer: its live values have stopped (no status report for %d "
                     "s); it still takes commands. Unplug it and plug it in again.\n",
                     seconds);
      said_stopped = true;
      return true;
    case CKelvane::Stream::kSilent:
      break;
  }
  if (!g_interrupted.load() && kelvane.connected.load())
    std::fprintf(stderr, "kelvane-cli: the hub does not answer: no report for %d s.\n", seconds);
  else if (!g_interrupted.load())
    std::fprintf(stderr, "kelvane-cli: the hub went away.\n");
  return false;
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
  History().SetHub(profile::HubIdentity(kelvane), kelvane.image());
  return kOk;
}

namespace {
std::string g_application = "kelvane";
}  // namespace

std::string DataFolder() { return profile::DataFolder(g_application); }
void UseDemoDataFolder() { g_application = "kelvane-demo"; }

profile::Journal& History() {
  static profile::Journal journal(DataFolder(), "kelvane-cli " KELVANE_VERSION, ansi::AnsiCodePage());
  return journal;
}

void StartHistory() {
  profile::Journal& journal = History();
  journal.report = [](const std::string& why) { std::fprintf(stderr, "kelvane-cli: %s\n", why.c_str()); };
  kelvane.on_post = [&journal](const HidData_t& frame) { journal.OnFrame(frame); };
}

int ChooseHub(std::string& hub) {
  const auto known = profile::KnownHubs(DataFolder());
  if (known.size() == 1) {
    hub = known.front();
    return kOk;
  }
  if (known.empty()) {
    std::fprintf(stderr, "kelvane-cli: %s holds no backups and no history of any hub yet.\n", DataFolder().c_str());
    return kFailed;
  }
  if (const int status = Connect(); status != kOk) return status;
  hub = profile::HubIdentity(kelvane);
  return kOk;
}

}  // namespace cli
