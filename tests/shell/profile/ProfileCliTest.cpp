// kelvane-cli's profile commands as a script meets them, against the
// simulated hub each run starts with (the demo configuration).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "device/FilePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/UnicodePaths.h"

namespace {

namespace fs = std::filesystem;

// The status starts at -1, which no test expects, so a result that was not filled in cannot pass
// for a real one.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// The file's text, with Windows' CR LF line ends read as LF.
std::string Slurp(const std::string& path) {
  // Opened in binary and stripped of each CR, so the same expected texts hold on all platforms. A
  // file that cannot be opened reads as empty text.
  std::ifstream in(FsPath(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  std::erase(text, '\r');
  return text;
}

// Each Cli call is a process of its own with a fresh simulated hub, so only files in the test's
// folder carry anything from one call to the next. The tests meet four statuses: 0 for success, 1
// for a difference or something the user must settle first, 2 for misuse, 4 for a command that
// failed. Only diff reports an unusable file as 2, because its 1 already means "differs".
class ProfileCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock's count gives each test a folder of its own, so no backups or history are
    // inherited from another test.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    dir = PathText(fs::temp_directory_path()) + "/kelvane-cli-profile-" + std::to_string(now);
    fs::create_directories(FsPath(dir));
    file = dir + "/car 7.kelvane";
    // Backups and the history go to a data folder of the test's own.
    data = dir + "/data";
#ifdef _WIN32
    // Set in the test's own environment, which the programs it starts inherit. Otherwise the CLI
    // would keep its backups and history in the data folder of whoever runs the tests.
    _wputenv_s(L"APPDATA", WideText(data).c_str());
#else
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
#endif
  }
  void TearDown() override { fs::remove_all(FsPath(dir)); }

  // Puts --simulate in front of the command unless a test wants it left out. The output files are
  // the same for each call, so a run's text has to be taken into the result before the next call
  // overwrites it.
  CliRun Cli(std::vector<std::string> args, bool simulate = true) {
    if (simulate) args.insert(args.begin(), "--simulate");
    CliRun r;
    r.status = test_run::RunProgram(test_run::ProgramBeside("kelvane-cli"), args, dir + "/out", dir + "/err");
    r.out = Slurp(dir + "/out");
    r.err = Slurp(dir + "/err");
    return r;
  }
  // Edits the saved file's JSON.
  template <class Edit>
  void EditFile(Edit edit) {
    // The ordered JSON type keeps the keys in the file's order. The edit is handed the settings
    // alone, so the owner, the firmware and the serial pass through unchanged.
    auto doc = nlohmann::ordered_json::parse(Slurp(file));
    edit(doc["settings"]);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the next program reads it.
    std::ofstream(FsPath(file)) << doc.dump(2);
  }

  std::string dir;  // UTF-8, as the programs take paths
  std::string data;
  std::string file;
};

TEST_F(ProfileCliTest, BackupThenDiffIsEqual) {
  const CliRun b = Cli({"backup", file});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, "Saved the hub's settings to " + file + ".\n");
  // The second run starts its hub from the same demo configuration the backup was taken from,
  // which is why the two agree without anything being restored.
  const CliRun d = Cli({"diff", file});
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(d.out, "The hub holds the profile's settings.\n");
  const CliRun r = Cli({"restore", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "The hub already holds the profile's settings; nothing to write.\n");
}

TEST_F(ProfileCliTest, DiffAndRestoreNameWhatDiffers) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  EditFile([](auto& s) {
    s["push_button_3"]["output_channel"] = "OUT 5";
    s["names"]["OUT7"] = "Oil pressure";
  });
  // Status 1 means a difference was found, which a script can tell from 2, a diff that could not
  // be made.
  const CliRun d = Cli({"diff", file});
  EXPECT_EQ(d.status, 1) << d.err;
  EXPECT_EQ(d.out, "Push button 3: output channel OUT 3 → OUT 5\nName OUT7: \"Wiper\" → \"Oil pressure\"\n");
  // A dry run succeeds even though settings differ; the difference is its result and not a
  // failure.
  const CliRun dry = Cli({"restore", file, "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("2 settings differ (2 write commands):\n  Push button 3"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("Dry run: nothing was written."), std::string::npos) << dry.out;
  // This run has a fresh hub, so finding both differences again does not show that the dry run
  // wrote nothing. The test with --dry-run and --save further down shows that.
  const CliRun r = Cli({"restore", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Restored: 2 settings written and read back equal."), std::string::npos) << r.out;
}

TEST_F(ProfileCliTest, ARefusedFileNamesEachKeyAndItsReason) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  // Two mistakes of different kinds in one file, to see that the loader reports both and does not
  // stop at the first.
  EditFile([](auto& s) {
    s["led_brightness"] = 300;
    s["left_knob"]["colour"] = "red";
  });
  const CliRun r = Cli({"restore", file});
  EXPECT_EQ(r.status, 4);
  // Standard output stays empty on a refusal, so a script that reads it gets no half result.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("is refused:\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  settings.left_knob.colour: unknown key\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  settings.led_brightness: 300 is outside 50..255\n"), std::string::npos) << r.err;
  EXPECT_EQ(Cli({"diff", file}).status, 2);
  EXPECT_EQ(Cli({"diff", dir + "/absent.kelvane"}).status, 2);
}

TEST_F(ProfileCliTest, ValuesThePagesWouldCorrectAreWrittenOnlyWhenAccepted) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  EditFile([](auto& s) {
    // Two steps out of order and a brightness under 50 make the three corrections the message has
    // to count.
    s["rpm_steps"] = {9000, 4000, 8500, 7500, 7000, 7777, 6000, 5500, 5000, 4500};
    s["led_brightness"] = 20;
  });
  const std::string said =
      "  RPM step 2: 4000 → 8501 — steps fall from the top row down\n"
      "  RPM step 6: 7777 → 6999 — steps fall from the top row down\n";
  // The dry run and the real restore must refuse alike, so a rehearsal tells the user beforehand
  // that the flag will be needed.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"restore", file, "--dry-run"},
                                               std::vector<std::string>{"restore", file}}) {
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 4) << args.size();
    EXPECT_NE(r.err.find("has 3 values the pages would correct:\n  LED brightness: 20 → 50"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written; add --accept-corrections"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Restored"), std::string::npos) << r.out;
  }
  // diff writes nothing, so it needs no consent: it lists the corrections and still ends with 1
  // for "differs".
  const CliRun d = Cli({"diff", file});
  EXPECT_EQ(d.status, 1);
  EXPECT_NE(d.out.find(said), std::string::npos) << d.out;
  const CliRun dry = Cli({"restore", file, "--dry-run", "--accept-corrections"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  // This is the plan's line and not the correction's: it runs from the hub's own second step,
  // 8500, to the corrected 8501. The file's 4000 no longer appears in it.
  EXPECT_NE(dry.out.find("RPM step 2: 8500 → 8501"), std::string::npos) << dry.out;
  // Written corrected, and read back so: the rehearsal hub keeps what was written.
  const std::string rehearsal = dir + "/rehearsal.kelvane";
  ASSERT_EQ(Cli({"backup", rehearsal}).status, 0);
  // The hub starts from the rehearsal file, and --save puts its settings back there, so the
  // corrected values can be read from that file after the run.
  const CliRun r = Cli({"--profile", rehearsal, "restore", file, "--accept-corrections", "--save"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto saved = nlohmann::ordered_json::parse(Slurp(rehearsal));
  EXPECT_EQ(saved["settings"]["rpm_steps"], nlohmann::ordered_json({9000, 8501, 8500, 7500, 7000, 6999, 6000, 5500, 5000, 4500}));
  EXPECT_EQ(saved["settings"]["led_brightness"], 50);
}

TEST_F(ProfileCliTest, HostileFilesAreRefusedWithoutACrashOrAWait) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  const std::string saved = Slurp(file);
  // Swaps the first occurrence of `from` in the saved text. If the text were not found, replace
  // would throw for a position past the end, so a change in the file's format cannot quietly turn
  // a case into a valid file.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = saved;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;  // empty: the named pipe
    std::string reason;
  };
  // 1e309 is beyond the largest double, about 1.8e308, and a 1 with 400 zeros is beyond any
  // built-in number. The last two edits park the old value under an extra key, so the JSON stays
  // well formed and only the number is at fault.
  std::vector<Case> cases = {
      {with("\"format_version\": 1", "\"format_version\": 1e309"), "format_version: the number"},
      {with("\"h\": ", "\"h\": -1e309, \"x\": "), ".h: the number -1e309 is out of range"},
      {with("\"car\": ", "\"car\": 1" + std::string(400, '0') + ", \"y\": "), "owner.car"}};
  const std::string pipe = dir + "/pipe.kelvane";
#ifndef _WIN32
  // Opening a named pipe for reading normally waits until someone writes to it. Nobody does here,
  // so the program has to see that the path is no regular file before it tries to read.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  cases.push_back({"", "not a file"});
#endif
  for (const Case& c : cases) {
    const std::string path = c.text.empty() ? pipe : file;
    // Each case overwrites the same file, starting from the text saved at the top, so the damage
    // of one does not carry into the next.
    if (!c.text.empty()) std::ofstream(FsPath(file), std::ios::binary) << c.text;
    for (const char* command : {"diff", "restore"}) {
      const CliRun r = Cli({command, path});
      EXPECT_EQ(r.status, std::string(command) == "diff" ? 2 : 4) << command << ": " << c.reason << "\n" << r.err;
      EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
  }
}

TEST_F(ProfileCliTest, OtherFirmwareNeedsItsFlag) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  auto doc = nlohmann::ordered_json::parse(Slurp(file));
  doc["firmware_release"] = "0x0200";
  doc["settings"]["shift_level"] = 2;
  std::ofstream(FsPath(file)) << doc.dump(2);
  const CliRun refused = Cli({"restore", file});
  // Status 1 and not 4: the file itself is sound, and the user can go on by giving the flag the
  // message names.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("firmware 0x0200 (V2), this hub runs 0x0300 (V3)"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--other-firmware"), std::string::npos) << refused.err;
  // The flag stands before the file here and after it in other tests; both places are accepted.
  const CliRun r = Cli({"restore", "--other-firmware", file});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ProfileCliTest, ShowPrintsEverySettingOrTheFilesJson) {
  const CliRun s = Cli({"show"});
  ASSERT_EQ(s.status, 0) << s.err;
  // Position 0 makes this a check of the very first line. The checks below begin and end with a
  // line break, so they match whole lines and not parts of longer ones.
  EXPECT_EQ(s.out.rfind("Push button 1: output channel OUT 1\n", 0), 0u) << s.out;
  EXPECT_NE(s.out.find("\nRPM step 1: 9000\n"), std::string::npos);
  EXPECT_NE(s.out.find("\nName OUT7: \"Wiper\"\n"), std::string::npos);
  // 1280 is 5 * 256, hence 0x500.
  EXPECT_NE(s.out.find("\nMoTeC CAN ID: 1280 = 0x500 at 500kbps\n"), std::string::npos) << s.out;
  EXPECT_EQ(s.out.find("Warning"), std::string::npos);
  const CliRun j = Cli({"show", "--json"});
  ASSERT_EQ(j.status, 0) << j.err;
  const auto doc = nlohmann::json::parse(j.out);
  EXPECT_EQ(doc["format"], "Kelvane profile");
  EXPECT_EQ(doc["settings"]["names"]["OUT7"], "Wiper");
}

TEST_F(ProfileCliTest, BackupToAFolderThatIsNotThereFails) {
  // backup does not create the folders leading to its file; it reports that it cannot write there.
  const CliRun r = Cli({"backup", dir + "/no/such.kelvane"});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

// Follows one restore through everything it leaves behind. The hub is gone after each run, but the
// data folder stays, so backups, history and show --at all work from what the restore stored
// there.
TEST_F(ProfileCliTest, ARestoreIsBackedUpJournalledAndRebuiltByShowAt) {
  EXPECT_EQ(Cli({"undo"}).status, 1);  // nothing to go back to yet
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  EditFile([](auto& s) {
    s["left_paddle"]["output_channel"] = "OUT 9";
    s["names"]["IN11"] = "Launch";
  });
  const CliRun r = Cli({"restore", file});
  ASSERT_EQ(r.status, 0) << r.err;
  // The restore takes this backup by itself, in the data folder under the simulated hub's name. It
  // is separate from the file the backup command wrote.
  EXPECT_NE(r.out.find("\nSaved what the hub held to " + PathText(FsPath(data) / "kelvane-demo" / "backups")), std::string::npos) << r.out;

  const CliRun b = Cli({"backups"});
  EXPECT_EQ(b.status, 0);
  EXPECT_NE(b.out.find("before restore"), std::string::npos) << b.out;
  const CliRun h = Cli({"history"});
  EXPECT_EQ(h.status, 0) << h.err;
  EXPECT_NE(h.out.find("kelvane-cli   Left paddle: output channel OUT 11 → OUT 9\n"), std::string::npos) << h.out;
  EXPECT_NE(h.out.find("Name IN11: \"\" → \"Launch\"\n"), std::string::npos) << h.out;
  const CliRun j = Cli({"history", "--json", "--since", "2000-01-01"});
  std::istringstream lines(j.out);
  int settings = 0;
  // Each line must be a JSON object of its own. Lines about settings carry "key", while the one
  // for the backup has "event" instead, so adding up `contains` counts the setting changes only.
  for (std::string line; std::getline(lines, line);) {
    const auto doc = nlohmann::json::parse(line);
    EXPECT_TRUE(doc.contains("time") && doc.contains("hub") && doc.contains("program")) << line;
    settings += doc.contains("key");
  }
  EXPECT_EQ(settings, 2);
  // A date alone is taken as midnight, and the message gives the full time back so the user sees
  // how it was read.
  EXPECT_EQ(Cli({"history", "--since", "2999-01-01"}).out, "No writes in the history since 2999-01-01T00:00:00.000Z.\n");

  // Each run starts a fresh simulated hub: only the history knows what it held.
  const CliRun at = Cli({"show", "--at", "2999-01-01", "--json"});
  ASSERT_EQ(at.status, 0) << at.err;
  // A time far ahead gives the latest state. Both sides are parsed with the unordered JSON type,
  // so the order of the keys plays no part.
  EXPECT_EQ(nlohmann::json::parse(at.out)["settings"], nlohmann::json::parse(Slurp(file))["settings"]);
  // A time that is understood but lies before the first backup ends with 1; a text that is no time
  // at all is misuse, 2.
  EXPECT_EQ(Cli({"show", "--at", "2000-01-01"}).status, 1);
  EXPECT_EQ(Cli({"show", "--at", "noon"}).status, 2);
}

TEST_F(ProfileCliTest, ARestoreWithoutABackupAsksForItsFlag) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  EditFile([](auto& s) { s["led_brightness"] = 99; });
  // With a plain file at the data folder's path, neither the backup nor the history can be created
  // under it.
  std::ofstream(FsPath(data)) << "a file where the data folder would be";
  const CliRun refused = Cli({"restore", file});
  EXPECT_EQ(refused.status, 4);
  EXPECT_NE(refused.err.find("could not be saved first"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("nothing was written"), std::string::npos) << refused.err;
  // The flag gives up the backup only. The history still fails, but that does not stop the
  // restore.
  const CliRun r = Cli({"restore", "--no-backup", file});
  EXPECT_EQ(r.status, 0) << r.err;
  // The history cannot be kept either: said once, and the restore goes on.
  std::size_t said = 0;
  // Counts how often the notice appears, each search starting one character past the last hit.
  for (std::size_t at = r.err.find("history of the writes"); at != std::string::npos;
       at = r.err.find("history of the writes", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << r.err;
}


// Paths typed on the command line in any script reach the program whole:
// the backup lands under its own name, and diff finds it there.
TEST_F(ProfileCliTest, BackupAndDiffTakePathsInAnyScript) {
  for (const std::string& relative : test_paths::UnicodeProfilePaths()) {
    SCOPED_TRACE(relative);
    const std::string path = dir + "/" + relative;
    // The folders are made here because backup leaves that to the user.
    fs::create_directories(FsPath(path).parent_path());
    const CliRun b = Cli({"backup", path});
    ASSERT_EQ(b.status, 0) << b.err;
    // The path has to come back in the message byte for byte, in the UTF-8 the test passed in.
    EXPECT_EQ(b.out, "Saved the hub's settings to " + path + ".\n");
    EXPECT_TRUE(fs::is_regular_file(FsPath(path)));
    const CliRun d = Cli({"diff", path});
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.out, "The hub holds the profile's settings.\n");
  }
}

// A rehearsal: each call starts the simulated hub from the file and, with
// --save, leaves its settings there for the next.
TEST_F(ProfileCliTest, ProfileAndSaveCarryTheHubFromCallToCall) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  const std::string target = dir + "/target.kelvane";
  ASSERT_EQ(Cli({"backup", target}).status, 0);
  auto doc = nlohmann::ordered_json::parse(Slurp(target));
  doc["settings"]["led_brightness"] = 99;
  doc["settings"]["names"]["OUT7"] = "Oil pressure";
  std::ofstream(FsPath(target)) << doc.dump(2);
  // The file's own owner block, as a hub it came from would hold it.
  auto own = nlohmann::ordered_json::parse(Slurp(file));
  // Owner, firmware and serial are changed to differ from the demo hub's. If --save wrote the
  // demo's identity in place of the file's, the comparisons below would notice.
  own["owner"]["user_name"] = "Team K";
  own["owner"]["car"] = 7;
  own["firmware_release"] = "0x0301";
  own["hub_serial"] = "K-0007";
  std::ofstream(FsPath(file)) << own.dump(2);

  // Two settings differ between the hub's file and the target, which also shows that the hub was
  // started from `file`.
  EXPECT_EQ(Cli({"--profile", file, "diff", target}).status, 1);
  // The target was saved from the demo hub, not from Team K's.
  const CliRun r = Cli({"--profile", file, "restore", target, "--other-firmware", "--other-hub", "--save"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("(2 settings changed)"), std::string::npos) << r.err;
  // A new process, so the agreement can come only from what the restore saved into the file.
  const CliRun d = Cli({"--profile", file, "diff", target});
  EXPECT_EQ(d.status, 0) << d.out << d.err;
  const auto saved = nlohmann::ordered_json::parse(Slurp(file));
  EXPECT_EQ(saved["owner"], own["owner"]);
  EXPECT_EQ(saved["firmware_release"], "0x0301");
  EXPECT_EQ(saved["hub_serial"], "K-0007");
  // The whole block is compared, so the settings the target did not change have to survive the
  // round trip too.
  EXPECT_EQ(saved["settings"], doc["settings"]);
  // Without --save the file stays as it is.
  const std::string before = Slurp(file);
  // Restores the file onto a hub started from that same file, so there is nothing to write.
  // Neither this nor the show may touch the file without --save.
  ASSERT_EQ(Cli({"--profile", file, "restore", dir + "/car 7.kelvane"}).status, 0);
  EXPECT_EQ(Cli({"--profile", file, "show"}).status, 0);
  EXPECT_EQ(Slurp(file), before);
}

// --only and --except: the hub takes the chosen groups, keeps the others,
// and diff compares only those; an unknown group is refused with the list.
TEST_F(ProfileCliTest, OnlyAndExceptRestoreAndCompareTheNamedGroups) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  // This copy plays the hub. It is passed as --profile, while `file` is the profile to restore
  // from.
  const std::string hub = dir + "/hub.kelvane";
  ASSERT_EQ(Cli({"backup", hub}).status, 0);
  // One change in each of three groups: brightness, names and, through the shift level, rpm-steps.
  EditFile([](auto& s) {
    s["led_brightness"] = 99;
    s["names"]["OUT7"] = "Oil pressure";
    s["shift_level"] = 3;
  });
  // Only the name is in the chosen group; the brightness and the shift level are counted as the
  // two settings left alone.
  const CliRun dry = Cli({"--profile", hub, "restore", file, "--only", "names", "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("1 setting differs (1 write command):\n  Name OUT7: \"Wiper\" → \"Oil pressure\"\n"
                         "2 settings of the other groups differ and are left as the hub holds them (--only names)."),
            std::string::npos)
      << dry.out;
  // Leaving out names and rpm-map leaves the brightness and the shift level to be written, so two
  // settings are restored and OUT7 keeps "Wiper".
  const CliRun r = Cli({"--profile", hub, "restore", file, "--except", "names,rpm-map", "--save"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Restored: 2 settings written and read back equal."), std::string::npos) << r.out;
  const auto saved = nlohmann::ordered_json::parse(Slurp(hub))["settings"];
  EXPECT_EQ(saved["led_brightness"], 99);
  EXPECT_EQ(saved["shift_level"], 3);
  EXPECT_EQ(saved["names"]["OUT7"], "Wiper");
  // diff: 0 for the groups that now agree, 1 for the one left out.
  EXPECT_EQ(Cli({"--profile", hub, "diff", file, "--only", "brightness,rpm-steps"}).status, 0);
  // The brightness already agrees after the restore above, so the name is the one difference left,
  // and the status is 1 because of it.
  const CliRun d = Cli({"--profile", hub, "diff", file, "--except", "brightness"});
  EXPECT_EQ(d.status, 1) << d.err;
  EXPECT_EQ(d.out, "Name OUT7: \"Wiper\" → \"Oil pressure\"\n");
  // In the second list "names" is a valid group; the unknown one beside it is enough to refuse the
  // whole command.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"restore", file, "--only", "rpm"}, {"diff", file, "--except", "names,colour"}}) {
    const CliRun bad = Cli(args);
    EXPECT_EQ(bad.status, 2) << args[0];
    EXPECT_NE(bad.err.find("unknown group"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("inputs, brightness, power-up-lock, can, rpm-map, rpm-steps, names"), std::string::npos) << bad.err;
  }
  // The two flags exclude each other, even where their lists do not overlap.
  EXPECT_EQ(Cli({"restore", file, "--only", "names", "--except", "can"}).status, 2);
}

TEST_F(ProfileCliTest, ADryRunAgainstAHubThatKeepsItsStateWritesNothing) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  const std::string target = dir + "/target.kelvane";
  ASSERT_EQ(Cli({"backup", target}).status, 0);
  auto doc = nlohmann::ordered_json::parse(Slurp(target));
  doc["settings"]["led_brightness"] = 99;
  std::ofstream(FsPath(target)) << doc.dump(2);
  // With --save the hub's state would reach the file, so a dry run that did write would be visible
  // there. The diff at the end still finds the difference.
  const CliRun r = Cli({"--profile", file, "restore", target, "--dry-run", "--save"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Dry run: nothing was written."), std::string::npos) << r.out;
  EXPECT_EQ((r.out + r.err).find("Restored"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(Cli({"--profile", file, "diff", target}).status, 1) << "the hub still differs";
}

TEST_F(ProfileCliTest, ProfileMisuseAndRefusedFiles) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  // Run without --simulate: --profile says what a simulated hub starts from, so it is misuse
  // without one.
  EXPECT_EQ(Cli({"--profile", file, "info"}, false).status, 2);
  // --save needs the file that --profile names; alone it has nowhere to write.
  EXPECT_EQ(Cli({"--save", "info"}).status, 2);
  EditFile([](auto& s) { s["led_brightness"] = 300; });
  // Here the refused file is the hub's starting point and not the profile to restore, but it goes
  // through the same checks and gives the same reason.
  const CliRun r = Cli({"--profile", file, "show"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("settings.led_brightness: 300 is outside 50..255"), std::string::npos) << r.err;
  EXPECT_EQ(Cli({"--profile", dir + "/absent.kelvane", "info"}).status, 4);
}

TEST_F(ProfileCliTest, EditChangesOnlyTheNamedKeysAndGetReadsThemBack) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  const auto before = nlohmann::ordered_json::parse(Slurp(file));
  // Takes bare text, a JSON object, a quoted string and a key with the "settings." prefix. The
  // knob's analog channel comes before its analog mode, so the two can be checked against each
  // other only once all arguments are in.
  const CliRun e = Cli({"edit", file, "push_button_3.output_channel=OUT 5", "led_brightness=120",
                        "names.OUT7=Oil pressure", R"(toggle_switch_2.lighting_colour={"h": 120, "s": 100, "v": 100})",
                        "right_knob.output_channel=AN2", "right_knob.output_mode=analog",
                        "settings.names.OUT8=\"quoted\""});
  ASSERT_EQ(e.status, 0) << e.err;
  // The changes are listed in the order of the settings and not of the arguments: the knob's mode
  // comes before its channel, although it was given after it.
  EXPECT_EQ(e.out,
            "push_button_3.output_channel: OUT 3 → OUT 5\n"
            "toggle_switch_2.lighting_colour: {\"h\":240,\"s\":80,\"v\":70} → {\"h\":120,\"s\":100,\"v\":100}\n"
            "right_knob.output_mode: switch → analog\n"
            "right_knob.output_channel: OUT21-28 → AN2\n"
            "led_brightness: 200 → 120\n"
            "names.OUT7: Wiper → Oil pressure\n"
            "names.OUT8: Lights → quoted\n");
  auto after = nlohmann::ordered_json::parse(Slurp(file));
  // The expected settings are the old ones with the same edits made by hand, so a key that changed
  // without being named fails the comparison.
  auto expected = before["settings"];
  expected["push_button_3"]["output_channel"] = "OUT 5";
  expected["led_brightness"] = 120;
  expected["names"]["OUT7"] = "Oil pressure";
  expected["names"]["OUT8"] = "quoted";
  expected["toggle_switch_2"]["lighting_colour"] = {{"h", 120}, {"s", 100}, {"v", 100}};
  // Replaces the whole object, so the knob has to hold exactly these two entries. The ordered JSON
  // type also compares their order.
  expected["right_knob"] = {{"output_mode", "analog"}, {"output_channel", "AN2"}};
  EXPECT_EQ(after["settings"], expected);
  EXPECT_EQ(after["owner"], before["owner"]);
  EXPECT_EQ(after["hub_serial"], before["hub_serial"]);

  const CliRun g = Cli({"edit", file, "--get", "names.OUT7"});
  EXPECT_EQ(g.status, 0);
  // Text is printed bare, without quotes, so a script can use it as it is. A list comes out as
  // JSON, as the next check shows.
  EXPECT_EQ(g.out, "Oil pressure\n");
  EXPECT_EQ(Cli({"edit", file, "--get", "rpm_steps"}).out.front(), '[');
  EXPECT_EQ(Cli({"edit", file, "--get", "no.such"}).status, 4);
  // The same values again change nothing and leave the file alone.
  const std::string saved = Slurp(file);
  // Setting a value the file already holds counts as success, not as an error.
  const CliRun again = Cli({"edit", file, "led_brightness=120"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("nothing changed"), std::string::npos);
  EXPECT_EQ(Slurp(file), saved);
}

TEST_F(ProfileCliTest, EditRefusesWhatTheLoaderRefusesAndWritesNothing) {
  ASSERT_EQ(Cli({"backup", file}).status, 0);
  const std::string before = Slurp(file);
  struct Case {
    std::vector<std::string> settings;
    std::vector<std::string> reasons;
  };
  // The first case mixes an unknown key with a brightness a page would correct, and only the
  // unknown key's reason is required. Each later case holds a single mistake.
  const Case cases[] = {
      {{"led_brightness=20", "left_knob.colour=red"},
       {"settings.left_knob.colour: unknown key"}},
      // A value a page would correct is refused with the correction.
      {{"led_brightness=20"},
       {"settings.led_brightness: a page would correct it: LED brightness: 20 → 50 — the brightness slider"}},
      {{"rpm_steps=[9000, 8500, 9999, 7500, 7000, 6500, 6000, 5500, 5000, 4500]"},
       {"settings.rpm_steps: a page would correct it: RPM step 3: 9999 → 8499 — steps fall from the top row down"}},
      {{"push_button_1.output_channel=OUT 13"}, {"settings.push_button_1.output_channel: \"OUT 13\""}},
      {{"names.OUT1=" + std::string(60, 'x')}, {"settings.names.OUT1: a page would correct it: Name OUT1: \"xxx"}},
      {{"push_button_1.lighting_colour=green"}, {"settings.push_button_1.lighting_colour:"}},
      {{"no_equals_sign"}, {"no_equals_sign: not KEY=VALUE"}},
      // The knob's channel is checked against its mode, as in a file.
      {{"left_knob.output_mode=switch"}, {"settings.left_knob.output_channel: \"AN1\" is an analog output"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"edit", file};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 4) << c.settings[0];
    for (const std::string& why : c.reasons) EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
    // Checked after each case, so a refused edit leaves no part of its arguments in the file, and
    // the next case starts from the same text.
    EXPECT_EQ(Slurp(file), before) << c.settings[0];
  }
  // No setting given is misuse, 2, while an edit of a file that is not there is a failure of the
  // command, 4.
  EXPECT_EQ(Cli({"edit", file}).status, 2);
  EXPECT_EQ(Cli({"edit", dir + "/absent.kelvane", "led_brightness=60"}).status, 4);
}

}  // namespace
