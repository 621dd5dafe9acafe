/*
 * Turns the command line into one command run against a real or simulated hub. The constructor
 * declares the global options, the Add functions register commands, and Run parses, checks how the
 * options combine, sets up the hub port and then calls the command. Parsing only stores the
 * command in chosen_, so nothing runs before the checks and setup are done. With --save, the
 * simulated hub's settings go back to the profile file after the command.
 */
#include "CliCommands.h"
#include "HubSession.h"

#include <cstdio>
#include <memory>

#include "device/CKelvane.h"
#include "device/HubLock.h"
#include "shell/programs/cli/HubSession.h"
#include "sim/SimHub.h"

#ifndef KELVANE_VERSION
// Must be a string literal: the constructor joins it to "kelvane-cli " at compile time.
#define KELVANE_VERSION "unknown"
#endif

namespace cli {

// The rows are static, so the returned span stays valid after the call.
std::span<const ExitStatusRow> ExitStatuses() {
  static constexpr ExitStatusRow kRows[] = {
      {kOk, "success"},
      {kFailed, "no hub found (or none that --hub names), the hub is in use by the studio, or it did not answer or "
                "went away"},
      {kUsage, "unknown option or command, a missing or bad argument, or more than one hub plugged in without --hub"},
      {kCannotOpen, "the hub is plugged in, but this user may not open it (see the udev rule)"},
      {kBadProfile, "the profile file, or a setting given for it, is refused (each reason on standard error, naming its key), or the file cannot be written"},
  };
  return kRows;
}

namespace {

std::string ExitStatusFooter() {
  std::string text = "Exit status:\n";
  for (const ExitStatusRow& row : ExitStatuses()) {
    text += "  " + std::to_string(row.status) + "  " + row.meaning + "\n";
  }
  text += "diff exits 0 when the hub holds the profile's settings, 1 when they differ, 2 on any error.\n";
  return text;
}

}  // namespace

Cli::Cli() : app_("Finds the Kelvane hub and prints what it holds, saves its settings to a profile file and "
           "restores them, for diagnostics and scripts.",
                  "kelvane-cli") {
  app_.set_version_flag("--version", "kelvane-cli " KELVANE_VERSION);
  app_.add_flag("--simulate", simulate_, "talk to the simulated hub instead of a real one");
  app_.add_option("--profile", profile_file_,
                  "with --simulate: the simulated hub holds this profile file's settings")
      ->type_name("FILE");
  app_.add_flag("--save", save_,
                "with --profile: write the simulated hub's settings back to the file after the command");
  app_.add_option("--hub", hub_,
                  "the hub to talk to, by its serial number or its path (kelvane-cli list shows them); "
                  "needed when more than one is plugged in")
      ->type_name("SERIAL|PATH");
  app_.add_option("--hubs", hubs_, "with --simulate: this many simulated hubs, each with its own serial number, "
                                   "owner block and settings (--profile goes to the first)")
      ->type_name("N")
      ->check(CLI::Range(1, 16));
  // Exactly one command is needed; a line without one ends as a ParseError in Run.
  app_.require_subcommand(1);
  app_.fallthrough();  // global options may follow the command too
  app_.footer([] { return ExitStatusFooter(); });
  app_.get_formatter()->label("SUBCOMMAND", "COMMAND");
}

CLI::App* Cli::Add(const std::string& name, const std::string& description, std::function<int()> run) {
  CLI::App* command = app_.add_subcommand(name, description);
  command->group("Commands");
  // Runs during parsing, so it only remembers the command. Run calls it later, once the hub is in
  // place.
  command->callback([this, run = std::move(run)] { chosen_ = run; });
  return command;
}

int Cli::Run(int argc, const char* const* argv) {
  // The help and version exceptions derive from ParseError in CLI11, so their handlers have to
  // come before the general one.
  try {
    app_.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app_.help().c_str(), stdout);
    return kOk;
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(app_.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return kOk;
  } catch (const CLI::CallForVersion&) {
    std::printf("%s\n", app_.version().c_str());
    return kOk;
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    if (app_.get_subcommands().empty()) {
      // Without a command CLI11 names only the missing one; say what is wrong instead.
      what = "a command is required";
      for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg[0] != '-') {
          what = "unknown command " + arg;
          break;
        }
        // Cuts a value off before the lookup: "--hubz=3" is looked up as "--hubz". Without an
        // equals sign, find gives npos and substr keeps the whole argument.
        if (app_.get_option_no_throw(arg.substr(0, arg.find('='))) == nullptr) {
          what = "unknown option " + arg;
          break;
        }
      }
    }
    std::fprintf(stderr, "kelvane-cli: %s; see kelvane-cli --help\n", what.c_str());
    return kUsage;
  }
  if (!chosen_) return kUsage;  // parse succeeds only with one command
  if (!profile_file_.empty() && !simulate_) {
    std::fprintf(stderr, "kelvane-cli: --profile works on the simulated hub: add --simulate\n");
    return kUsage;
  }
  // Together with the --profile check above, this means --save implies --simulate, so hub is set
  // when held.Save dereferences it at the end.
  if (save_ && profile_file_.empty()) {
    std::fprintf(stderr, "kelvane-cli: --save writes to the file of --profile FILE\n");
    return kUsage;
  }
  if (hubs_ != 1 && !simulate_) {
    std::fprintf(stderr, "kelvane-cli: --hubs works on the simulated hub: add --simulate\n");
    return kUsage;
  }
  // Both live until Run returns: the command uses the hub, and held keeps the loaded profile for
  // the save after it.
  std::shared_ptr<sim::SimHub> hub;
  SimulatedProfile held;
  if (simulate_) {
    std::shared_ptr<sim::SimHubs> hubs;
    if (hubs_ == 1) {
      hub = std::make_shared<sim::SimHub>();
      hub->FillDemoConfiguration();
    } else {
      // The first of the simulated hubs also becomes hub, so --profile and --save act on that one.
      hubs = sim::SimHubs::Demo(hubs_);
      hub = hubs->shared(0);
    }
    if (!profile_file_.empty())
      if (const int status = held.Load(profile_file_, *hub); status != kOk) return status;
    for (int i = 0; i < (hubs ? hubs->size() : 1); ++i) {
      sim::SimHub& each = hubs ? hubs->hub(i) : *hub;
      each.SetLively(true);
      each.SetStatusRate(200);  // the hub streams its live values on its own
    }
    if (hubs)
      SetHidPort(hubs);
    else
      SetHidPort(hub);
  }
  SetHubLockOwner("kelvane-cli");
  SetWantedHub(hub_);
  // Writes to a simulated hub are kept with the demo's, apart from the real hubs'.
  if (simulate_) UseDemoDataFolder();
  StartHistory();
  // Comes after the port, the lock owner, the wanted hub and the data folder are set, as the
  // command may use them all.
  const int status = chosen_();
  if (!save_) return status;
  const int saved = held.Save(*hub);
  // The save is tried even when the command failed, but the command's status wins: 1 and 4 give 1,
  // while 0 and 4 give 4.
  return status != kOk ? status : saved;
}

}  // namespace cli
