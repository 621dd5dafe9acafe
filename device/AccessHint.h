// What to tell a user whose hub is plugged in but may not be opened: the
// hidraw node belongs to root until the udev rule hands it to the seat's user.
#pragma once

#include <string>
#include <vector>

inline constexpr char kUdevRuleName[] = "60-kelvane-hub.rules";

// The three situations a denied open comes from on Linux.
enum class AccessCase {
  kRuleMissing,    // no udev folder holds the rule: install it
  kRuleInstalled,  // the rule is there but has not reached the hub yet: plug in again, or log out and in
  kRemoteSession,  // a session without a seat, which uaccess never reaches: the plugdev variant
};

// Where the rule was looked for and what was found.
struct AccessSituation {
  AccessCase kind = AccessCase::kRuleMissing;
  std::string installed_rule;  // the rule udev reads, when there is one
  std::string shipped_rule;    // the copy that comes with the program; empty when none was found
};

// The folders udev reads rules from.
const std::vector<std::string>& UdevRuleDirs();

// Whether this session is remote or has no seat: ssh, or a logind session
// without XDG_SEAT.
bool RemoteSession();

// The case from what was found: a remote session wins, as uaccess does not
// reach it whether or not the rule is installed.
AccessCase ChooseAccessCase(bool rule_installed, bool remote);

// Looks for the rule in `udev_dirs` and for the shipped copy among
// `shipped_candidates` (the first that exists), and at the session.
AccessSituation FindAccessSituation(const std::vector<std::string>& shipped_candidates,
                                    const std::vector<std::string>& udev_dirs = UdevRuleDirs(),
                                    bool remote = RemoteSession());

// The shipped copies the programs look for: beside the program as the build
// lays it out and as `cmake --install` does (`<prefix>/lib/udev/rules.d`).
std::vector<std::string> ShippedRuleCandidates(const std::string& program_dir);

// `path` as one word of a POSIX shell.
std::string ShellQuote(const std::string& path);

// The one command line that fixes the case, or empty when nothing needs
// installing (kRuleInstalled). Without a shipped copy the rule is written
// from its own text.
std::string AccessCommand(const AccessSituation& s);

// In English, for kelvane-cli: what the reason means and what to do, then
// the command on its own line, then "See man kelvane-cli."
// "The hub is connected, but this user may not open it: <reason>. ..."
// On Windows no rule is needed; another program holding the hub is the usual cause.
std::string CannotOpenMessage(const std::string& reason, const AccessSituation& s);
