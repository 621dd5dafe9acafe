// kelvane-cli's command line: the global options, one subcommand per command
// and the exit statuses. Each group of commands adds itself in a function of
// its own (AddHubCommands below); main only runs the table.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>

#include "shell/profile/ProfileFile.h"
#include "sim/SimHub.h"

#include <functional>
#include <span>
#include <string>

namespace cli {

// The tool's exit statuses; each one is listed in ExitStatuses() for --help.
enum ExitStatus : int {
  kOk = 0,
  kFailed = 1,      // no hub, or the hub did not do what was asked
  kUsage = 2,       // unknown option or command, missing or bad argument
  kCannotOpen = 3,  // the hub is plugged in, but this user may not open it
  kBadProfile = 4,  // the profile file is refused, or cannot be written
};

struct ExitStatusRow {
  int status;
  const char* meaning;
};
std::span<const ExitStatusRow> ExitStatuses();

class Cli {
 public:
  Cli();

  // Adds a command. `run` is called once the whole line has parsed and
  // returns the exit status; the command's own options go on the returned
  // subcommand (their variables must outlive Run).
  CLI::App* Add(const std::string& name, const std::string& description, std::function<int()> run);

  // --simulate: talk to the simulated hub. Run sets it up before any command runs.
  bool simulate() const { return simulate_; }
  // --profile FILE (with --simulate): the simulated hub holds FILE's
  // settings; --save writes them back to FILE after the command.
  const std::string& profile_file() const { return profile_file_; }

  // Parses the line and runs the chosen command. --help and --version
  // print to standard output and return 0; a bad line prints one line to
  // standard error and returns kUsage.
  int Run(int argc, const char* const* argv);

  CLI::App& app() { return app_; }

 private:
  CLI::App app_;
  bool simulate_ = false;
  std::string profile_file_;
  bool save_ = false;
  std::string hub_;
  int hubs_ = 1;
  std::function<int()> chosen_;
};

// info, dump, watch.
void AddHubCommands(Cli& cli);
// test: the input bench test.
void AddBenchCommands(Cli& cli);
// backup, restore, undo, diff, show.
void AddProfileCommands(Cli& cli);
// backups, history.
void AddHistoryCommands(Cli& cli);
// edit: a profile file's settings, without a hub.
void AddEditCommands(Cli& cli);

// The simulated hub a --profile run starts with, and the file written back
// after the command (SimulatedProfile.cpp).
class SimulatedProfile {
 public:
  // Loads the file and puts its settings in `hub`; kBadProfile with the
  // reasons on standard error when it is refused.
  int Load(const std::string& path, sim::SimHub& hub);
  // Writes the hub's settings back when they differ from the file's.
  int Save(sim::SimHub& hub);

 private:
  std::string path_;
  std::optional<profile::Profile> loaded_;
};

}  // namespace cli
