// kelvane-cli: finds the hub and prints what it holds, for diagnostics and scripts.
//   kelvane-cli [--simulate] <command> [options]; kelvane-cli --help lists them.
#include <string>
#include <vector>

#include "shell/programs/cli/CliCommands.h"
#include "shell/programs/cli/HubSession.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "device/FilePath.h"
#endif

int main(int argc, char** argv) {
  cli::Cli cli;
  cli::AddHubCommands(cli);
  cli::AddBenchCommands(cli);
  cli::AddProfileCommands(cli);
  cli::AddHistoryCommands(cli);
  cli::AddEditCommands(cli);
  cli::CatchInterrupts();
#ifdef _WIN32
  // argv holds the arguments in the ANSI code page, with "?" for what it
  // cannot hold (a path with 方 on a Western PC); the wide command line has
  // them all. Paths are UTF-8 inside the program (device/FilePath.h).
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(Utf8Text(wide[i]));
    LocalFree(wide);
    std::vector<const char*> utf8_argv;
    for (const std::string& a : args) utf8_argv.push_back(a.c_str());
    utf8_argv.push_back(nullptr);
    return cli.Run(count, utf8_argv.data());
  }
#endif
  return cli.Run(argc, argv);
}
