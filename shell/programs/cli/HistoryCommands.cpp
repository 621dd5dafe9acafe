// backups, history: what the data folder keeps of the hubs' settings and of
// every write sent to them.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "CliCommands.h"
#include "HubSession.h"
#include "shell/profile/Backups.h"
#include "shell/profile/Journal.h"

namespace cli {

namespace {

// "2026-12-21 05:40:12Z" from the journal's "2026-12-21T05:40:12.345Z".
std::string Shown(const std::string& time) { return time.substr(0, 10) + " " + time.substr(11, 8) + "Z"; }

// Works from the data folder alone, so no hub needs to be plugged in. The running total in count
// also tells whether a group was already printed.
int Backups() {
  const std::string data = DataFolder();
  const auto hubs = profile::KnownHubs(data);
  std::size_t count = 0;
  for (const std::string& hub : hubs) {
    const auto backups = profile::ListBackups(data, hub);
    if (backups.empty()) continue;
    // Why each was taken, from the journal's notes.
    std::map<std::string, std::string> reasons;
    // The journal and the backup list are joined by file name. If two notes name the same file,
    // the later one read wins.
    for (const profile::Entry& e : profile::ReadJournal(data, hub))
      if (e.event == "backup") reasons[e.file] = e.reason;
    // A nonzero count means an earlier hub was printed, so a blank line separates the groups and
    // none comes before the first.
    std::printf("%s%s (%zu):\n", count ? "\n" : "", hub.c_str(), backups.size());
    for (const profile::Backup& b : backups) {
      // The path is cut after its last slash or backslash. Without either, npos + 1 wraps to 0 and
      // the whole path is kept.
      const std::string name = b.path.substr(b.path.find_last_of("/\\") + 1);
      const auto reason = reasons.find(name);
      // A backup without a note gets a blank column, "connect" becomes "on connecting", and a
      // reason such as "restore" becomes "before restore".
      const std::string why = reason == reasons.end()      ? ""
                              : reason->second == "connect" ? "on connecting"
                                                            : "before " + reason->second;
      std::printf("  %s  %-24s %s\n", Shown(b.time).c_str(), why.c_str(), b.path.c_str());
    }
    count += backups.size();
  }
  if (count == 0) std::printf("No backups yet in %s.\n", data.c_str());
  return kOk;
}

int History(const std::string& since, bool json) {
  std::string from;
  // The time is checked before the data folder is touched. An empty from leaves the history
  // unbounded.
  if (!since.empty()) {
    const auto t = profile::ParseTime(since);
    if (!t) {
      std::fprintf(stderr, "kelvane-cli: --since %s is not a time such as 2026-12-21T14:02Z (UTC)\n", since.c_str());
      return kUsage;
    }
    from = *t;
  }
  const std::string data = DataFolder();
  std::vector<profile::Entry> all;
  std::size_t bad = 0;
  const auto hubs = profile::KnownHubs(data);
  for (const std::string& hub : hubs) {
    std::size_t b = 0;
    auto entries = profile::ReadJournal(data, hub, &b, from);
    bad += b;
    all.insert(all.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  }
  // The journal's UTC times run from year to fraction, so comparing them as text orders them in
  // time. The stable sort keeps entries of equal time in the order they were read.
  std::stable_sort(all.begin(), all.end(), [](const profile::Entry& a, const profile::Entry& b) { return a.time < b.time; });
  for (const profile::Entry& e : all) {
    if (json) {
      std::printf("%s\n", profile::ToLine(e).c_str());
      continue;
    }
    // "kelvane-cli 1.2" is shown as "kelvane-cli". Without a space, find gives npos and the whole
    // name stays.
    const std::string program = e.program.substr(0, e.program.find(' '));
    std::printf("%s  %-13s %s%s\n", Shown(e.time).c_str(), program.c_str(),
                hubs.size() > 1 ? (e.hub + "  ").c_str() : "", profile::Words(e).c_str());
  }
  // This goes to standard error so that JSON lines on standard output stay parseable.
  if (bad) std::fprintf(stderr, "kelvane-cli: %zu lines of the history could not be read and are left out.\n", bad);
  if (all.empty() && !json) std::printf("No writes in the history%s.\n", from.empty() ? "" : (" since " + from).c_str());
  return kOk;
}

}  // namespace

// The variables are static because the parser fills them and the handlers read them after this
// function has returned.
void AddHistoryCommands(Cli& cli) {
  static std::string since;
  static bool json = false;
  cli.Add("backups", "list the automatic backups taken before each restore, firmware update and protocol switch",
          Backups);
  CLI::App* history = cli.Add("history", "print every setting written to the hub, with its time, program and "
                                         "old and new values", [] { return History(since, json); });
  history->add_option("--since", since, "only what was written from this UTC time on (2026-12-21T14:02Z)");
  history->add_flag("--json", json, "one JSON line per setting, as the journal holds it");
}

}  // namespace cli
