// What a user whose hub may not be opened is told: the case found on the
// machine, and the one command line for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "device/AccessHint.h"

namespace {

namespace fs = std::filesystem;

// Checks how the state of a machine is turned into an access case and how each case becomes one
// command or message. Some tests pass plain flags or hand-built AccessSituation values; one works
// on a temporary tree that stands in for the udev folders and the program's folder. That test
// changes the tree step by step, first the shipped copy, then the installed rule, and asks
// FindAccessSituation again after each change, so its steps can't be reordered. TempDirs removes
// the tree when the test ends, also after a failed assertion.
struct TempDirs {
  // current_test_info() is null outside a running test, so a TempDirs can only be made inside a
  // test body.
  fs::path root = fs::temp_directory_path() / ("kelvane_access_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDirs() {
    fs::create_directories(root / "etc");
    fs::create_directories(root / "usr lib");
    fs::create_directories(root / "bin");
  }
  ~TempDirs() { fs::remove_all(root); }
  // Creates missing folders first, since ofstream makes none. The stream is a temporary, so the
  // file is closed before the path is returned.
  std::string Put(const std::string& dir) {
    const fs::path p = root / dir / kUdevRuleName;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "# rule\n";
    return p.string();
  }
};

TEST(AccessHint, TheCaseFollowsTheRuleAndTheSession) {
  struct Row {
    bool installed, remote;
    AccessCase kind;
  };
  // A remote session outranks the rule: both rows with remote set expect kRemoteSession, installed
  // or not.
  for (const Row& r : {Row{false, false, AccessCase::kRuleMissing}, Row{true, false, AccessCase::kRuleInstalled},
                       Row{false, true, AccessCase::kRemoteSession}, Row{true, true, AccessCase::kRemoteSession}})
    EXPECT_EQ(ChooseAccessCase(r.installed, r.remote), r.kind) << r.installed << r.remote;
}

TEST(AccessHint, FindsTheInstalledRuleAndTheShippedCopy) {
  TempDirs t;
  const std::vector<std::string> udev = {(t.root / "etc").string(), (t.root / "usr lib").string()};
  const std::string shipped = t.Put("lib/udev/rules.d");
  const auto candidates = ShippedRuleCandidates((t.root / "bin").string());

  AccessSituation s = FindAccessSituation(candidates, udev, false);
  EXPECT_EQ(s.kind, AccessCase::kRuleMissing);
  EXPECT_EQ(s.shipped_rule, shipped);  // "bin/../lib" written plainly
  EXPECT_EQ(AccessCommand(s), "sudo install -m 0644 " + shipped +
                                  " /etc/udev/rules.d/ && sudo udevadm control --reload && sudo udevadm trigger");

  // The rule goes into the second folder of the list while the first stays empty, so the search
  // must go past a folder without it.
  const std::string installed = t.Put("usr lib");
  s = FindAccessSituation(candidates, udev, false);
  EXPECT_EQ(s.kind, AccessCase::kRuleInstalled);
  EXPECT_EQ(s.installed_rule, installed);
  EXPECT_EQ(AccessCommand(s), "");  // nothing to install: plug in again, or log out and in

  // Only the flag changes here. The rule is still installed, yet a command built from the shipped
  // copy comes back.
  s = FindAccessSituation(candidates, udev, true);
  EXPECT_EQ(s.kind, AccessCase::kRemoteSession);
  EXPECT_EQ(AccessCommand(s), "sed '/GROUP=\"plugdev\"/s/^#//' " + shipped +
                                  " | sudo tee /etc/udev/rules.d/60-kelvane-hub.rules >/dev/null && sudo usermod "
                                  "-aG plugdev \"$USER\" && sudo udevadm control --reload && sudo udevadm trigger");
}

TEST(AccessHint, CommandsStayOneLineAndQuoteOddPaths) {
  EXPECT_EQ(ShellQuote("/usr/share/x.rules"), "/usr/share/x.rules");
  // Single quotes allow no escape inside them, so an apostrophe closes the quotes, adds \' and
  // opens them again.
  EXPECT_EQ(ShellQuote("/home/a b/it's.rules"), "'/home/a b/it'\\''s.rules'");
  AccessSituation s{AccessCase::kRuleMissing, "", "/home/a b/60-kelvane-hub.rules"};
  // rfind with position 0 matches at the start only, so a result of 0 means "begins with".
  EXPECT_EQ(AccessCommand(s).rfind("sudo install -m 0644 '/home/a b/60-kelvane-hub.rules' ", 0), 0u);
  // Without any copy the rule is written from its own text.
  for (AccessCase kind : {AccessCase::kRuleMissing, AccessCase::kRemoteSession}) {
    s = {kind, "", ""};
    const std::string c = AccessCommand(s);
    EXPECT_EQ(c.find('\n'), std::string::npos);
    EXPECT_NE(c.find("ATTRS{idVendor}==\"1818\""), std::string::npos) << c;
    EXPECT_EQ(c.find("GROUP=\"plugdev\"") != std::string::npos, kind == AccessCase::kRemoteSession) << c;
  }
}

#ifndef _WIN32
TEST(AccessHint, TheCliMessageNamesTheManual) {
  const AccessSituation s{AccessCase::kRuleInstalled, "/usr/lib/udev/rules.d/60-kelvane-hub.rules", ""};
  const std::string m = CannotOpenMessage("Permission denied", s);
  EXPECT_EQ(m.rfind("The hub is connected, but this user may not open it: Permission denied. ", 0), 0u);
  EXPECT_NE(m.find("plug it in again, or log out and in again"), std::string::npos);
  EXPECT_NE(m.find("See man kelvane-cli."), std::string::npos);
  EXPECT_EQ(m.find("README"), std::string::npos);
}
#endif

}  // namespace
