// kelvane-cli: finds the hub and prints what it holds, for diagnostics and scripts.
//   kelvane-cli [--simulate] <command> [options]; kelvane-cli --help lists them.
#include "shell/programs/cli/CliCommands.h"
#include "shell/programs/cli/HubSession.h"

int main(int argc, char** argv) {
  cli::Cli cli;
  cli::AddHubCommands(cli);
  cli::AddBenchCommands(cli);
  cli::AddProfileCommands(cli);
  cli::AddEditCommands(cli);
  cli::CatchInterrupts();
  return cli.Run(argc, argv);
}
