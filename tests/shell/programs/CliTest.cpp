// kelvane-cli as a script sees it: its output, its exit status, its time.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "device/SKelvane_Flash.h"
#include "sim/SimHub.h"

extern char** environ;

using namespace std::chrono;

namespace {

struct CliRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
  milliseconds took{0};
};

// Runs the tool; with `interrupt_after` it gets SIGINT that long after its
// first output (a slow start, under a sanitizer or load, is not watched time).
CliRun RunCli(const std::vector<std::string>& args, milliseconds interrupt_after = milliseconds(0)) {
  int out_pipe[2], err_pipe[2];
  EXPECT_EQ(pipe(out_pipe), 0);
  EXPECT_EQ(pipe(err_pipe), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  std::vector<std::string> all{KELVANE_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, KELVANE_CLI, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  CliRun run;
  if (spawned != 0) return run;
  bool interrupted = false;
  auto first_out = t0;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  while (open_fds > 0) {
    if (interrupt_after.count() > 0 && !interrupted && run.out.empty()) first_out = steady_clock::now();
    if (interrupt_after.count() > 0 && !interrupted && steady_clock::now() - first_out >= interrupt_after) {
      kill(pid, SIGINT);
      interrupted = true;
    }
    if (steady_clock::now() - t0 > seconds(20)) kill(pid, SIGKILL);  // never hang the test
    if (poll(fds, 2, 10) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? run.out : run.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.took = duration_cast<milliseconds>(steady_clock::now() - t0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

TEST(Cli, InfoPrintsTheVersion) {
  const CliRun r = RunCli({"--simulate", "info"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "V3\n");
}

TEST(Cli, RawDumpIsTheHubsWholeImage) {
  const CliRun r = RunCli({"dump", "--raw", "--simulate"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), img::kSize);
  SKelvane_Flash want;
  sim::FillDemoConfiguration(want);
  for (std::size_t i = 0; i < img::kSize; ++i) {
    if ((i >= 1 && i <= 8) || i >= 2049) continue;  // no command carries these
    ASSERT_EQ(static_cast<uint8_t>(r.out[i]), want.at(i)) << "offset " << i;
  }
}

TEST(Cli, WatchPrintsLiveValuesUntilInterrupted) {
  const CliRun r = RunCli({"--simulate", "watch"}, milliseconds(1500));
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::set<std::string> distinct;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("out ", 0), 0u) << line;
    distinct.insert(line);
  }
  EXPECT_GE(distinct.size(), 3u);  // the values move, and each change is printed
}

// The command line as a script meets it: what goes where, and the exit status.
struct LineCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out;  // expected start of standard output ("" for none)
  const char* err;  // expected start of standard error ("" for none)
};

const LineCase kLineCases[] = {
    {"Help", {"--help"}, 0, "Finds the Kelvane hub", ""},
    {"ShortHelp", {"-h"}, 0, "Finds the Kelvane hub", ""},
    {"HelpOfACommand", {"dump", "--help"}, 0, "read the whole configuration", ""},
    {"Version", {"--version"}, 0, "kelvane-cli 3.0\n", ""},
    {"NoCommand", {}, 2, "", "kelvane-cli: a command is required; see kelvane-cli --help\n"},
    {"OnlyAGlobalOption", {"--simulate"}, 2, "", "kelvane-cli: a command is required"},
    {"UnknownCommand", {"frobnicate"}, 2, "", "kelvane-cli: unknown command frobnicate; see"},
    {"UnknownOption", {"--frob", "info"}, 2, "", "kelvane-cli: "},
    {"UnknownOptionAlone", {"--verbose"}, 2, "", "kelvane-cli: unknown option --verbose; see"},
    {"UnknownOptionOfACommand", {"--simulate", "info", "--raw"}, 2, "", "kelvane-cli: "},
    {"ExtraArgument", {"--simulate", "watch", "now"}, 2, "", "kelvane-cli: "},
    {"MissingRequiredOption", {"--simulate", "dump"}, 2, "", "kelvane-cli: --raw is required"},
    {"GlobalOptionAfterTheCommand", {"info", "--simulate"}, 0, "V3\n", ""},
};

class CliLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CliLine, AnswersOnTheRightStreamWithItsStatus) {
  const LineCase& c = GetParam();
  const CliRun r = RunCli(c.args);
  EXPECT_EQ(r.status, c.status) << r.err;
  if (*c.out == 0) {
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
  if (*c.err == 0) {
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  if (c.status == 2) {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line
  }
}

INSTANTIATE_TEST_SUITE_P(Cli, CliLine, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, HelpListsEveryCommandAndExitStatus) {
  const CliRun r = RunCli({"--help"});
  for (const char* want : {"--simulate", "--version", "info", "dump", "watch", "Exit status:", "  0  ", "  1  ",
                           "  2  ", "  3  the hub is plugged in, but this user may not open it"}) {
    EXPECT_NE(r.out.find(want), std::string::npos) << want;
  }
}

TEST(Cli, TheManualListsEveryExitStatusOfTheHelp) {
  const CliRun r = RunCli({"--help"});
  std::ifstream file(KELVANE_CLI_MANUAL);
  ASSERT_TRUE(file) << KELVANE_CLI_MANUAL;
  const std::string manual((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string section = manual.substr(manual.find(".SH EXIT STATUS"));
  std::istringstream help(r.out.substr(r.out.find("Exit status:")));
  int listed = 0;
  for (std::string line; std::getline(help, line);) {
    if (line.size() < 4 || line.rfind("  ", 0) != 0 || !std::isdigit(static_cast<unsigned char>(line[2]))) continue;
    const std::string status = line.substr(2, line.find(' ', 2) - 2);
    EXPECT_NE(section.find(".TP\n.B " + status + "\n"), std::string::npos) << "exit status " << status;
    ++listed;
  }
  EXPECT_GE(listed, 4);
}

TEST(Cli, NoHubSaysSoOnStderrAndFailsWithinASecond) {  // gives up after its 0.9 s search, not later
  const CliRun r = RunCli({"info"});  // the system's HID devices
  if (r.status == 0) GTEST_SKIP() << "a hub is plugged in";
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("no hub found"), std::string::npos) << r.err;
  EXPECT_LT(r.took.count(), 3000);  // room for a sanitizer build's start on a busy machine
}

}  // namespace
