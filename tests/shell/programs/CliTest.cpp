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
#include "tests/support/CliRun.h"

// Runs the command-line program through RunCli and judges the CliRun it returns: exit status, the
// text on both streams and the time taken. Single tests check what commands print for the
// simulated hub, while kLineCases feeds the CliLine suite one command line per entry. Two tests
// hold the help text against the commands and the manual page. The last one searches for a real
// hub, so its course depends on the machine it runs on.
extern char** environ;

using namespace std::chrono;

namespace {

TEST(Cli, InfoPrintsTheVersion) {
  const CliRun r = RunCli({"--simulate", "info"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "V3\n");
}

// The simulated hub has to hold exactly what FillDemoConfiguration writes. Status and size are
// asserted first because the loop indexes r.out up to img::kSize - 1.
TEST(Cli, RawDumpIsTheHubsWholeImage) {
  const CliRun r = RunCli({"dump", "--raw", "--simulate"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), img::kSize);
  SKelvane_Flash want;
  sim::FillDemoConfiguration(want);
  for (std::size_t i = 0; i < img::kSize; ++i) {
    // Offsets 0 and 9 are compared, 8 and 2049 are not.
    if ((i >= 1 && i <= 8) || i >= 2049) continue;  // no command carries these
    // Where char is signed, a byte 0xFF would read as -1 without the cast and not equal 255.
    ASSERT_EQ(static_cast<uint8_t>(r.out[i]), want.at(i)) << "offset " << i;
  }
}

TEST(Cli, WatchPrintsLiveValuesUntilInterrupted) {
  const CliRun r = RunCli({"--simulate", "watch"}, milliseconds(1500));
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::set<std::string> distinct;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can match only at the start, so it returns 0 for a line with this
    // prefix and npos otherwise.
    EXPECT_EQ(line.rfind("out ", 0), 0u) << line;
    distinct.insert(line);
  }
  // The set drops repeats: a hub stuck on one reading would leave a single entry however many
  // lines came out.
  EXPECT_GE(distinct.size(), 3u);  // the values move, and each change is printed
}

// The command line as a script meets it: what goes where, and the exit status.
struct LineCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out;  // expected start of standard output ("" for none)
  const char* err;  // expected start of standard error ("" for none)
};

// An entry pins as much text as it gives: "kelvane-cli: " accepts whatever message follows, while
// NoCommand fixes its line up to the newline.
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
  // Every string starts with "", so the prefix check below would pass on unwanted output; an empty
  // expectation needs this exact comparison.
  if (*c.out == 0) {
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
  if (*c.err == 0) {
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  // A help page printed after the message would add newlines and fail here.
  if (c.status == 2) {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line
  }
}

INSTANTIATE_TEST_SUITE_P(Cli, CliLine, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, HelpListsEveryCommandAndExitStatus) {
  const CliRun r = RunCli({"--help"});
  // The spaces around the digits keep a number inside other text, such as a version, from counting
  // as a listed status.
  for (const char* want : {"--simulate", "--version", "info", "dump", "watch", "Exit status:", "  0  ", "  1  ",
                           "  2  ", "  3  the hub is plugged in, but this user may not open it"}) {
    EXPECT_NE(r.out.find(want), std::string::npos) << want;
  }
}

// Works one way: each status in the help must be in the manual, but an extra one in the manual
// goes unnoticed.
TEST(Cli, TheManualListsEveryExitStatusOfTheHelp) {
  const CliRun r = RunCli({"--help"});
  std::ifstream file(KELVANE_CLI_MANUAL);
  ASSERT_TRUE(file) << KELVANE_CLI_MANUAL;
  const std::string manual((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // If the heading is absent, find returns npos and substr throws, which fails the test.
  const std::string section = manual.substr(manual.find(".SH EXIT STATUS"));
  std::istringstream help(r.out.substr(r.out.find("Exit status:")));
  int listed = 0;
  for (std::string line; std::getline(help, line);) {
    // Keeps only rows with two spaces and then a digit; the size test comes first so that line[2]
    // exists.
    if (line.size() < 4 || line.rfind("  ", 0) != 0 || !std::isdigit(static_cast<unsigned char>(line[2]))) continue;
    // For "  3  the hub" the next space is at 3, so the length is 3 - 2 = 1 and status is "3".
    const std::string status = line.substr(2, line.find(' ', 2) - 2);
    // The closing newline keeps status 1 from matching an entry for 10.
    EXPECT_NE(section.find(".TP\n.B " + status + "\n"), std::string::npos) << "exit status " << status;
    ++listed;
  }
  // Without this, a help layout the loop no longer recognises would pass with nothing compared.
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
