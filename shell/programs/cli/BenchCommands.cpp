// test: the input bench test in the terminal. Each input worked is printed as
// it is seen; the command ends when all are seen, or at its time limit.
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "HubSession.h"
#include "device/CKelvane.h"
#include "editor/rules/BenchTest.h"
#include "shell/profile/SystemFile.h"

namespace cli {

namespace {

// The pattern fills 16 characters, as in "2031-04-09 14:07", so the 32-byte buffer leaves room for
// the terminating null.
std::string LocalMinute() {
  std::tm tm{};
  profile::sys::LocalTime(std::time(nullptr), tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

// The switch has no default: kNotSeen, and a value outside the enum, reach the last return.
const char* StateText(bench::State s) {
  switch (s) {
    case bench::State::kSeen: return "seen";
    case bench::State::kStuck: return "STUCK";
    case bench::State::kHeld: return "held";
    case bench::State::kNotSeen: break;
  }
  return "not seen";
}

// Pads state, name and mapping to columns 9, 21 and 24 wide, so the detail starts at character 57
// unless a text is longer than its column. The detail is appended to the string, outside the
// 160-byte buffer; with no detail, the padding left at the end is stripped.
std::string RowLine(const bench::Row& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%-9s %-21s %-24s", StateText(r.state), r.name.c_str(), r.mapping.c_str());
  std::string line = buf;
  if (!r.detail.empty()) line += r.detail;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

int Test(double seconds) {
  if (seconds <= 0) {
    std::fprintf(stderr, "kelvane-cli: --seconds must be above 0\n");
    return kUsage;
  }
  // The mapping of each input comes from the hub's configuration.
  if (const int status = ReadHub(); status != kOk) return status;
  bench::BenchTest test(kelvane.image());
  std::printf("Work every input: press each button and paddle, move each toggle both ways, turn each knob.\n");
  std::fflush(stdout);
  // The rows as last printed. The loop compares by index, so it needs Rows() to keep its order and
  // length between calls.
  std::vector<bench::Row> shown = test.Rows();
  const auto t0 = std::chrono::steady_clock::now();
  const auto limit = t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
  bool said_stopped = false;
  // Ctrl-free ends are the same as interrupted ones: completion, the time limit, an interruption
  // and a false from FollowLiveValues all lead to the full table and result line below.
  while (!Interrupted() && !test.Complete() && std::chrono::steady_clock::now() < limit) {
    if (!FollowLiveValues(said_stopped)) break;
    std::array<int32_t, kLiveEntries> live{};
    for (int i = 0; i < kLiveEntries; ++i) live[i] = kelvane.live_input[i].load();
    // Milliseconds since the test began, on the steady clock, so setting the system time moves
    // neither this nor the limit.
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    if (test.Apply(live, ms)) {
      const std::vector<bench::Row> now = test.Rows();
      // A row is printed when its state changes (knob ranges only at the end).
      for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].state != shown[i].state) std::printf("%s\n", RowLine(now[i]).c_str());
      std::fflush(stdout);
      shown = now;
    }
    kelvane.Pause(10);
  }
  std::printf("\n");
  for (const bench::Row& r : test.Rows()) std::printf("%s\n", RowLine(r).c_str());
  std::printf("\n%s\n", test.ResultLine(LocalMinute()).c_str());
  std::fflush(stdout);
  // Judged by completeness alone, whichever way the loop ended.
  return test.Complete() ? kOk : kFailed;
}

}  // namespace

void AddBenchCommands(Cli& cli) {
  // Static because the parser writes it and the command reads it after this function has returned.
  static double seconds = 60;
  cli.Add("test",
          "the input bench test: lists each input as it is seen; exit 0 once every input was seen, 1 at the "
          "time limit",
          [] { return Test(seconds); })
      ->add_option("--seconds", seconds, "the time limit (60 unless given)");
}

}  // namespace cli
