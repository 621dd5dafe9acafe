/*
 * Works out why the hub cannot be opened and words the advice for the user. FindAccessSituation
 * looks for the udev rule on disk and lets ChooseAccessCase pick the case; AccessCommand turns the
 * result into a shell command, and CannotOpenMessage wraps that in an explanation. Commands are
 * only built as text here, never run. On Windows the message ignores the situation altogether.
 */
#include "device/AccessHint.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return v && *v;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports a missing or unreadable path as false instead of throwing.
  return std::filesystem::is_regular_file(path, ec);
}

// The rule's own line, for a machine without a shipped copy.
constexpr char kRuleLine[] =
    "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"1818\", ATTRS{idProduct}==\"0002\", MODE=\"0660\", TAG+=\"uaccess\"";
// Holds double quotes but no single quote, as does the line above, so AccessCommand can wrap
// either in single quotes for echo.
constexpr char kPlugdevLine[] =
    "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"1818\", ATTRS{idProduct}==\"0002\", MODE=\"0660\", "
    "GROUP=\"plugdev\", TAG+=\"uaccess\"";

}  // namespace

const std::vector<std::string>& UdevRuleDirs() {
  // The order matters to the message: the first folder holding the rule is the one reported as
  // installed.
  static const std::vector<std::string> dirs = {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d",
                                                "/lib/udev/rules.d", "/usr/local/lib/udev/rules.d"};
  return dirs;
}

bool RemoteSession() {
  if (Set("SSH_CONNECTION") || Set("SSH_CLIENT") || Set("SSH_TTY")) return true;
  // A login session without a seat counts as remote. If neither variable is set, nothing is known
  // and the session counts as local.
  return Set("XDG_SESSION_ID") && !Set("XDG_SEAT");
}

AccessCase ChooseAccessCase(bool rule_installed, bool remote) {
  // Remote wins even over an installed rule, because uaccess serves only the user at the local
  // seat.
  if (remote) return AccessCase::kRemoteSession;
  return rule_installed ? AccessCase::kRuleInstalled : AccessCase::kRuleMissing;
}

AccessSituation FindAccessSituation(const std::vector<std::string>& shipped_candidates,
                                    const std::vector<std::string>& udev_dirs, bool remote) {
  AccessSituation s;
  for (const std::string& dir : udev_dirs) {
    const std::string path = dir + "/" + kUdevRuleName;
    if (IsFile(path)) {
      s.installed_rule = path;
      break;
    }
  }
  for (const std::string& path : shipped_candidates) {
    if (IsFile(path)) {
      // Folds the ".." of the candidate path without touching the disk: /usr/bin/../lib/udev
      // becomes /usr/lib/udev, which reads better in the command.
      s.shipped_rule = std::filesystem::path(path).lexically_normal().string();
      break;
    }
  }
  // An installed rule serves as the copy to start from, too.
  if (s.shipped_rule.empty()) s.shipped_rule = s.installed_rule;
  s.kind = ChooseAccessCase(!s.installed_rule.empty(), remote);
  return s;
}

std::vector<std::string> ShippedRuleCandidates(const std::string& program_dir) {
  // Tries the installed layout beside the program's folder first, then a files folder next to the
  // program itself.
  return {program_dir + "/../lib/udev/rules.d/" + kUdevRuleName, program_dir + "/files/" + kUdevRuleName};
}

std::string ShellQuote(const std::string& path) {
  // An empty path is not plain, so it comes out as '' and still forms one shell argument.
  bool plain = !path.empty();
  for (char c : path)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+'))
      plain = false;
  if (plain) return path;
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so it closes them, adds an escaped
  // quote and opens them again: it's becomes 'it'\''s'.
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string AccessCommand(const AccessSituation& s) {
  const std::string target = std::string("/etc/udev/rules.d/") + kUdevRuleName;
  const std::string reload = "sudo udevadm control --reload && sudo udevadm trigger";
  switch (s.kind) {
    case AccessCase::kRuleInstalled:
      return {};
    case AccessCase::kRuleMissing:
      if (!s.shipped_rule.empty())
        return "sudo install -m 0644 " + ShellQuote(s.shipped_rule) + " /etc/udev/rules.d/ && " + reload;
      // Uses sudo tee because a plain redirection would be opened by the user's own shell, without
      // root rights.
      return std::string("echo '") + kRuleLine + "' | sudo tee " + target + " >/dev/null && " + reload;
    case AccessCase::kRemoteSession: {
      const std::string write = s.shipped_rule.empty()
                                    ? std::string("echo '") + kPlugdevLine + "'"
                                    : "sed '/GROUP=\"plugdev\"/s/^#//' " + ShellQuote(s.shipped_rule);
      // $USER is expanded by the user's shell before sudo runs, so it names the user and not root.
      // The -a keeps the other groups.
      return write + " | sudo tee " + target + " >/dev/null && sudo usermod -aG plugdev \"$USER\" && " + reload;
    }
  }
  // Reached only when kind holds a value that no case above names.
  return {};
}

std::string CannotOpenMessage(const std::string& reason, const AccessSituation& s) {
#ifdef _WIN32
  (void)s;
  return "The hub is connected, but it could not be opened: " + reason +
         ". Close any other program that uses it and plug the hub in again.";
#else
  // A full stop follows the reason, so it should be passed without one.
  std::string text = "The hub is connected, but this user may not open it: " + reason + ".";
  switch (s.kind) {
    case AccessCase::kRuleInstalled:
      text += " The udev rule is installed (" + s.installed_rule +
              ") but has not reached the hub yet: unplug the hub and plug it in again, or log out and in again.";
      break;
    case AccessCase::kRuleMissing:
      // The line break and indent put the command on a line of its own, ready to copy.
      text += " The udev rule is not installed. Install it, then unplug the hub and plug it in again:\n  " +
              AccessCommand(s);
      break;
    case AccessCase::kRemoteSession:
      text += " This session is remote or has no seat, which the udev rule's uaccess does not reach. Give the hub to "
              "the group plugdev and join it, then log out and in and plug the hub in again:\n  " +
              AccessCommand(s);
      break;
  }
  return text + "\nSee man kelvane-cli.";
#endif
}
