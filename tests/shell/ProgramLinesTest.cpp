// The studio's and the demo's command lines as a shell meets them: --help and
// --version on standard output without a display, a misspelt option refused.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <string>

namespace {

// An empty out or err is stricter than a prefix: that stream must then hold nothing at all.
struct LineCase {
  const char* name;
  const char* program;
  QStringList args;
  int status;
  const char* out;  // expected start of standard output
  const char* err;  // expected start of standard error
};

// Answers come with status 0 on standard output, refusals with status 2 on standard error. An
// expected text ending in a newline pins its whole first line; one without leaves the rest of the
// wording open.
const LineCase kCases[] = {
    {"StudioHelp", KELVANE_STUDIO_PATH, {"--help"}, 0, "Usage: kelvane [--lang zh_CN|en] [FILE.kelvane | --open-profile | --new-profile]\n", ""},
    {"StudioShortHelp", KELVANE_STUDIO_PATH, {"-h"}, 0, "Usage: kelvane [--lang zh_CN|en] [FILE.kelvane | --open-profile | --new-profile]\n", ""},
    {"StudioTwoFiles", KELVANE_STUDIO_PATH, {"a.kelvane", "b.kelvane"}, 2, "",
     "kelvane: one profile file at a time; see kelvane --help\n"},
    {"StudioBadLanguage", KELVANE_STUDIO_PATH, {"--lang", "fr"}, 2, "", "kelvane: --lang takes zh_CN or en\n"},
    {"DemoBadLanguage", KELVANE_DEMO_PATH, {"--lang=xx"}, 2, "", "kelvane-demo: --lang takes zh_CN or en"},
    {"StudioVersion", KELVANE_STUDIO_PATH, {"--version"}, 0, "kelvane 3.0\n", ""},
    {"DemoHelp", KELVANE_DEMO_PATH, {"--help"}, 0, "Usage: kelvane-demo [options] [FILE.kelvane]\n", ""},
    {"DemoVersion", KELVANE_DEMO_PATH, {"--version"}, 0, "kelvane-demo 3.0\n", ""},
    {"DemoMisspeltOption", KELVANE_DEMO_PATH, {"--unpluged"}, 2, "",
     "kelvane-demo: Unknown option 'unpluged'; see kelvane-demo --help\n"},
    {"DemoMissingValue", KELVANE_DEMO_PATH, {"--firmware"}, 2, "", "kelvane-demo: Missing value after '--firmware'"},
    {"DemoBadRelease", KELVANE_DEMO_PATH, {"--firmware", "0x1ffff"}, 2, "", "kelvane-demo: --firmware takes"},
    {"DemoBadRate", KELVANE_DEMO_PATH, {"--status-rate", "fast"}, 2, "", "kelvane-demo: --status-rate takes"},
    {"DemoStrayArgument", KELVANE_DEMO_PATH, {"a.kelvane", "now"}, 2, "", "kelvane-demo: unexpected argument \"now\""},
};

class ProgramLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProgramLine, AnswersWithoutADisplay) {
  const LineCase& c = GetParam();
  // The child gets the test's own environment minus the display variables and the Qt platform
  // choice, so it cannot fall back on an offscreen platform set for the tests.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QString::fromLatin1(c.program), c.args);
  // A program that cannot be started fails here too, not just one that runs past ten seconds.
  ASSERT_TRUE(p.waitForFinished(10000)) << c.name;
  const std::string out = p.readAllStandardOutput().toStdString();
  const std::string err = p.readAllStandardError().toStdString();
  // The exit code means something only after a normal exit, so a crash is reported by itself.
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), c.status) << err;
  // rfind with position 0 can match at the very start alone, which makes it a prefix test. An
  // empty prefix matches any text, hence the exact check that follows.
  EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
  if (*c.out == 0) {
    EXPECT_EQ(out, "");
  }
  EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
  if (*c.err == 0) {
    EXPECT_EQ(err, "");  // no Qt warnings either: no window was started
  }
}

// The case's name becomes the end of the test's name, as in AnswersWithoutADisplay/StudioHelp, so
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramLine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
