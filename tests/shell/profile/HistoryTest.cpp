// Backups and the journal against the simulated hub: a session of writes
// rebuilt from them, a colour drag as one line, undo to the last backup,
// rotation, and a data folder that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "ProfileSupport.h"
#include "device/CKelvane.h"
#include "device/FilePath.h"
#include "device/Protocol.h"
#include "shell/profile/Backups.h"
#include "shell/profile/Journal.h"
#include "shell/profile/ProfileKeys.h"
#include "shell/profile/ProfileValues.h"
#include "shell/profile/RestorePlan.h"
#include "sim/SimHub.h"
#include "tests/support/UnicodePaths.h"

using namespace profile;
using profile_test::kCodePage;
namespace fs = std::filesystem;

namespace {

// The hub's label as the journal stores it. In the data folder the same hub is filed as
// "serial_0001A2", with the space turned into an underscore, and two tests below rely on that
// spelling.
constexpr char kHub[] = "serial 0001A2";

// Wires a link to a simulated hub and a journal to the link. A test changes a setting in `image`
// and calls the link's setter for it; the frame goes to the hub, and on_post hands it to the
// journal. Checks then compare what the hub holds with what the data folder gives back.
class HistoryTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes running side by side apart, and the
  // first remove_all clears what an earlier process with the same id left. The journal starts
  // after the full read, so the image it is given as its baseline is what the hub holds.
  void SetUp() override {
    data = (fs::temp_directory_path() / ("kelvane-history-" + std::to_string(::getpid()))).string();
    fs::remove_all(data);
    hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    SetHidPort(hub);
    link = std::make_unique<CKelvane>(&image);
    // Bounded to 100 reads, so a link that does not connect fails the assertion below instead of
    // hanging the run.
    for (int i = 0; i < 100 && !link->connected.load(); ++i) link->ReadInput();
    ASSERT_TRUE(link->connected.load());
    ASSERT_TRUE(FullRead(*link));
    StartJournal(data);
  }
  // The hook goes first because it calls into `journal`, which the next step destroys. The folder
  // is removed last, when no journal is left that could write to it.
  void TearDown() override {
    link->on_post = nullptr;
    journal.reset();
    link.reset();
    SetHidPort(nullptr);
    fs::remove_all(data);
  }
  // Replaces the running journal, with a small `rotate` for tests that want rotation soon. The
  // hook is cleared before the swap and set again after SetHub, so no frame reaches a journal that
  // does not yet know its hub and the image its old values come from.
  void StartJournal(const std::string& folder, std::uintmax_t rotate = kJournalRotateBytes) {
    link->on_post = nullptr;
    journal = std::make_unique<Journal>(folder, "kelvane-test 3.0", kCodePage, rotate);
    journal->report = [this](const std::string& why) { reports.push_back(why); };
    journal->SetHub(kHub, image);
    link->on_post = [this](const HidData_t& f) { journal->OnFrame(f); };
  }
  // Restores `p` as the studio and the CLI do, with a backup first.
  void RestoreWithBackup(const Profile& p) {
    // The backup has to come before Restore, while `image` still holds the old settings. SetHub
    // afterwards gives the journal the restored image as its new baseline. A failing ASSERT leaves
    // this helper but not the calling test, which goes on to its own checks.
    std::string error;
    ASSERT_TRUE(TakeBackup(data, kHub, image, 0x0300, kCodePage, "restore", journal.get(), &error)) << error;
    const RestoreResult r = Restore(*link, p, MakePlan(p, image, kCodePage), kCodePage, false);
    ASSERT_EQ(r.outcome, Outcome::kDone) << r.message;
    journal->SetHub(kHub, image);
  }
  // Every key of the profile is what the hub holds.
  void ExpectSame(const SKelvane_Flash& a, const SKelvane_Flash& b) {
    // Goes through ToValue, so it compares settings as a profile file would show them; bytes that
    // belong to no key are not looked at.
    for (const Key& k : Keys())
      EXPECT_EQ(ToValue(k, a, kCodePage), ToValue(k, b, kCodePage)) << k.Path();
  }
  // ReadJournal reads the folder and not the Journal object, so whatever the journal still holds
  // back must be flushed first.
  std::vector<Entry> Lines() {
    journal->Flush();
    return ReadJournal(data, kHub);
  }
  // Times in the history have millisecond resolution. Three milliseconds between two events give
  // them different times, which a rebuild "at" a moment depends on.
  static void Tick() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

  std::string data;
  // The link keeps a pointer to this image, so it is declared before `link` and destroyed after
  // it.
  SKelvane_Flash image;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<CKelvane> link;
  std::unique_ptr<Journal> journal;
  std::vector<std::string> reports;
};

TEST_F(HistoryTest, ASessionOfWritesOnEveryPageIsRebuiltAtAnyTime) {
  std::string error;
  // The backup is the starting point of a rebuild: SettingsAt begins from one and applies the
  // later journal lines to it.
  ASSERT_TRUE(TakeBackup(data, kHub, image, 0x0300, kCodePage, "connect", journal.get(), &error)) << error;
  Tick();
  // Three restores of random settings: every key, every write command.
  std::mt19937 rng(23);
  // Moments and what the hub held at each, taken from the hub itself and not from `image`, so the
  // rebuild is checked against what really arrived.
  std::vector<std::pair<std::string, SKelvane_Flash>> states;
  for (int round = 0; round < 3; ++round) {
    const Profile p = FromImage(profile_test::RandomImage(rng), 0x0300, NowUtc(), kCodePage);
    const RestoreResult r = Restore(*link, p, MakePlan(p, image, kCodePage), kCodePage, false);
    ASSERT_EQ(r.outcome, Outcome::kDone) << r.message;
    // The flush and the pauses on both sides place the recorded time after the last line of this
    // round and before the first line of the next. Without them a neighbouring round could share
    // its millisecond and blur which writes belong to the moment.
    journal->Flush();
    Tick();
    states.emplace_back(NowUtcMs(), hub->Configuration());
    Tick();
  }
  // A page's single edits too: a name and the protocol mode.
  const auto name = ansi::EncodeNameField("Oil pressure", kCodePage);
  // The setters take an index and no value: they send what `image` holds, so the image is edited
  // first.
  std::memcpy(image.bytes() + img::NameOffset(27), name.data(), name.size());
  link->SetName(27);
  // Flipping the lowest bit makes the mode differ from whatever the last random round left there,
  // so there is a change to record.
  image.at(img::kMotecMode) ^= 1;
  link->SetMotec();
  ASSERT_TRUE(link->FlushWrites());
  journal->Flush();
  Tick();
  states.emplace_back(NowUtcMs(), hub->Configuration());

  // The rebuilds run after all writes are done, so the earlier states can come only from the
  // backup and the journal, not from the hub's present settings.
  for (const auto& [time, held] : states) {
    const Rebuilt r = SettingsAt(data, kHub, time, kCodePage);
    ASSERT_TRUE(r.profile) << r.error;
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
    SCOPED_TRACE(time);
    ExpectSame(r.profile->image, held);
  }
  // Before the first backup there is nothing to rebuild from.
  const Rebuilt before = SettingsAt(data, kHub, "2000-01-01T00:00:00.000Z", kCodePage);
  EXPECT_FALSE(before.profile);
  EXPECT_NE(before.error.find("no backup"), std::string::npos);
}

TEST_F(HistoryTest, AColourDragIsOneLineWithTheFirstOldAndTheLastNewValue) {
  const Key& colour = *std::find_if(Keys().begin(), Keys().end(),
                                    [](const Key& k) { return k.Path() == "push_button_2.lighting_colour"; });
  // Taken before the loop overwrites the image; the merged line must still show this value as its
  // old one.
  const Json first_old = ToValue(colour, image, kCodePage);
  // The 16-bit number at the key's offset is the hue. The 40 steps write 100 to 139, so the single
  // line has to end at h = 139.
  for (int step = 0; step < 40; ++step) {
    image.set_u16(colour.offset, static_cast<uint16_t>(100 + step));
    link->SetLED(static_cast<uint8_t>(colour.input));
  }
  // The next setting ends the run.
  image.at(img::kLedBrightness) = 77;
  link->SetBrightness(1);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].key, "push_button_2.lighting_colour");
  EXPECT_EQ(lines[0].old_value, first_old);
  EXPECT_EQ(lines[0].new_value["h"], 139);
  EXPECT_EQ(lines[0].hub, kHub);
  EXPECT_EQ(lines[0].program, "kelvane-test 3.0");
  // "LED brightness: " is 16 characters long. Only the start and the final "77" are compared,
  // which leaves the old brightness out of the check.
  EXPECT_EQ(Words(lines[1]).substr(0, 16), "LED brightness: ");
  EXPECT_EQ(Words(lines[1]).substr(Words(lines[1]).size() - 2), "77");
}

TEST_F(HistoryTest, UndoBringsBackEveryByteTheWritesCarry) {
  const SKelvane_Flash before = hub->Configuration();
  std::mt19937 rng(7);
  RestoreWithBackup(FromImage(profile_test::RandomImage(rng), 0x0300, NowUtc(), kCodePage));
  const auto backups = ListBackups(data, kHub);
  ASSERT_EQ(backups.size(), 1u);
  LoadResult undo = LoadFile(backups.back().path, kCodePage);
  ASSERT_TRUE(undo.profile);
  RestoreWithBackup(*undo.profile);
  const SKelvane_Flash after = hub->Configuration();
  // Compares raw bytes over each key's offset and width, which is stricter than ExpectSame: two
  // byte patterns that read as the same value would still fail here.
  for (const Key& k : Keys())
    EXPECT_EQ(std::memcmp(before.bytes() + k.offset, after.bytes() + k.offset, k.width), 0) << k.Path();
  // The undo took a backup of its own: undoing again is a redo.
  EXPECT_EQ(ListBackups(data, kHub).size(), 2u);
}

TEST_F(HistoryTest, TheNewestFiftyBackupsStayInOrder) {
  const Profile p = FromImage(image, 0x0300, NowUtc(), kCodePage);
  std::string error;
  // Three more than are kept, so the three oldest have to go. The saves follow each other without
  // a Tick, and still each kept time must be strictly later than the one before it.
  for (int i = 0; i < 53; ++i) ASSERT_TRUE(SaveBackup(data, kHub, p, kCodePage, &error)) << error;
  const auto kept = ListBackups(data, kHub);
  ASSERT_EQ(kept.size(), kKeptBackups);
  for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_LT(kept[i - 1].time, kept[i].time);
  EXPECT_EQ(fs::path(kept.back().path).parent_path().filename(), "serial_0001A2");
  // Asking for exactly a backup's own time gives that backup, so the bound includes the moment
  // itself.
  EXPECT_EQ(BackupAt(data, kHub, kept[3].time)->path, kept[3].path);
}

TEST_F(HistoryTest, TheJournalRotatesAndKeepsFiveOlderFiles) {
  StartJournal(data, 4000);
  // Alternating between two settings ends each run at once, so the 800 writes are not merged as a
  // drag would be. The values stay within 50 to 249, and two consecutive ones of a setting differ
  // even where they wrap from 249 to 50.
  for (int i = 0; i < 400; ++i) {
    image.at(img::kButtonBrightness) = static_cast<uint8_t>(50 + i % 200);
    link->SetBrightness(0);
    image.at(img::kLedBrightness) = static_cast<uint8_t>(50 + i % 200);
    link->SetBrightness(1);
  }
  journal->Flush();
  const std::string path = JournalPath(data, kHub);
  for (int n = 1; n <= kJournalKept; ++n) {
    ASSERT_TRUE(fs::exists(path + "." + std::to_string(n))) << n;
    EXPECT_LE(fs::file_size(path + "." + std::to_string(n)), 4000u);
  }
  EXPECT_FALSE(fs::exists(path + "." + std::to_string(kJournalKept + 1)));
  // What is kept reads in order, the newest line last.
  const auto lines = ReadJournal(data, kHub);
  // A line here takes about 127 characters, so 4000 bytes hold some 31 of them. More than 100
  // lines therefore prove that the rotated files are read as well as the current one.
  ASSERT_GT(lines.size(), 100u);
  // Equal times are allowed, since several writes can fall into one millisecond.
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i - 1].time, lines[i].time);
  // The last write of the last round is the LED brightness: 399 % 200 is 199, which gives 249.
  EXPECT_EQ(lines.back().new_value, 50 + 399 % 200);
}

// A data folder under a user folder in any script (C:\Users\张伟\AppData on
// Windows): backups and the history are written, listed and read back.
TEST_F(HistoryTest, BackupsAndTheHistoryLiveInADataFolderOfAnyScript) {
  // Raised by one for each folder, so the last journal line there can come only from the write
  // made in that round.
  uint8_t brightness = 70;
  for (const std::string& relative : test_paths::UnicodeProfilePaths()) {
    SCOPED_TRACE(relative);
    // Joined as paths and turned back into text at the end, since the profile functions take their
    // folder as a string.
    const std::string folder = PathText(FsPath(data) / FsPath(relative).parent_path() / "AppData");
    ++brightness;
    StartJournal(folder);
    std::string error;
    const auto backup = TakeBackup(folder, kHub, image, 0x0300, kCodePage, "restore", journal.get(), &error);
    ASSERT_TRUE(backup) << error;
    image.at(img::kLedBrightness) = brightness;
    link->SetBrightness(1);
    journal->Flush();
    const auto kept = ListBackups(folder, kHub);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, backup->path);
    EXPECT_TRUE(LoadFile(kept[0].path, kCodePage).profile);
    const auto lines = ReadJournal(folder, kHub);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().new_value, brightness);
    EXPECT_EQ(KnownHubs(folder), std::vector<std::string>{"serial_0001A2"});
  }
}

TEST_F(HistoryTest, AnUnwritableDataFolderNeverStopsAWriteAndIsReportedOnce) {
  const std::string blocked = data + "/blocked";
  fs::create_directories(data);
  // A plain file stands where the folder should be created. Unlike a permission bit, this also
  // stops a user with full rights.
  std::ofstream(blocked) << "a file where the folder would be";
  StartJournal(blocked);
  // Ten writes that alternate between two settings give the journal many lines it cannot store;
  // the test below still expects a single report.
  for (int level = 60; level < 65; ++level) {
    image.at(img::kLedBrightness) = static_cast<uint8_t>(level);
    EXPECT_TRUE(link->SetBrightness(1));
    image.at(img::kButtonBrightness) = static_cast<uint8_t>(level);
    EXPECT_TRUE(link->SetBrightness(0));
  }
  journal->Flush();
  ASSERT_TRUE(link->FlushWrites());
  EXPECT_EQ(hub->Configuration().at(img::kButtonBrightness), 64);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("cannot"), std::string::npos) << reports[0];
  // A backup there says why it cannot be taken.
  std::string error;
  // Without a journal to tell, the reason must come back in `error`, and it must name the folder.
  EXPECT_FALSE(TakeBackup(blocked, kHub, image, 0x0300, kCodePage, "restore", nullptr, &error));
  EXPECT_NE(error.find(blocked), std::string::npos) << error;
}

TEST(JournalText, LinesThatAreNotOnesAreCountedAndLeftOut) {
  // Lines one, five and six are entries. The others fail in three ways: no JSON, a time that
  // cannot be read, and an unknown key. The last line has no line end and still counts.
  const std::string text =
      "{\"time\":\"2026-12-21T05:40:12.345Z\",\"hub\":\"h\",\"program\":\"p\",\"key\":\"led_brightness\",\"old\":50,\"new\":60}\n"
      "not json\n"
      "{\"time\":\"yesterday\",\"hub\":\"h\",\"program\":\"p\",\"key\":\"led_brightness\",\"old\":50,\"new\":60}\n"
      "{\"time\":\"2026-12-21T05:40:13.000Z\",\"hub\":\"h\",\"program\":\"p\",\"key\":\"no_such_key\",\"old\":1,\"new\":2}\n"
      "{\"time\":\"2026-12-21T05:40:14.000Z\",\"hub\":\"h\",\"program\":\"p\",\"event\":\"backup\",\"reason\":\"restore\",\"file\":\"f\"}\n"
      "{\"time\":\"2026-12-21T05:40:15.000Z\",\"hub\":\"h\",\"program\":\"p\",\"key\":\"names.IN11\",\"old\":\"A\",\"new\":\"B\"}";
  std::vector<Entry> out;
  std::size_t bad = 0;
  ParseJournal(text, out, bad);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(bad, 3u);
  EXPECT_EQ(Words(out[0]), "LED brightness: 50 → 60");
  EXPECT_EQ(Words(out[1]), "Backup before the restore: f");
  EXPECT_EQ(Words(out[2]), "Name IN11: \"A\" → \"B\"");
  out.clear();
  // The start time equals that of the backup line, which stays along with the name line after it;
  // the brightness line two seconds earlier drops out.
  ParseJournal(text, out, bad, "2026-12-21T05:40:14.000Z");
  EXPECT_EQ(out.size(), 2u);
}

TEST(JournalText, TimesAreReadAsUsersWriteThem) {
  const struct {
    const char* text;
    const char* time;  // empty: refused
  } kCases[] = {
      {"2026-12-21T14:02:05Z", "2026-12-21T14:02:05.000Z"},
      {"2026-12-21 14:02", "2026-12-21T14:02:00.000Z"},
      {"2026-12-21", "2026-12-21T00:00:00.000Z"},
      {"2026-12-21T14:02:05.5Z", "2026-12-21T14:02:05.500Z"},
      {"2026-02-30T10:00Z", ""},
      {"2026-12-21T25:00", ""},
      {"14.02", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    const auto t = ParseTime(c.text);
    EXPECT_EQ(t.value_or(""), c.time) << c.text;
  }
  // A time without a date gets a date that depends on the day of the run, so the ten characters of
  // the date are skipped.
  EXPECT_EQ(ParseTime("14:02").value_or("").substr(10), "T14:02:00.000Z");
}

TEST(Names, EveryLineNamesASettingAsItsPageShowsIt) {
  SKelvane_Flash im;
  // With all bytes zero the names read as empty, and a channel at position 0 shows as the first in
  // its list, OUT 1.
  std::memset(im.bytes(), 0, img::kSize);
  const auto lines = Listing(im, kCodePage);
  for (const char* expected : {"Name OUT11: \"\"", "Name IN11: \"\"", "Name OUT13-20: \"\"", "Left paddle: output channel OUT 1"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

}  // namespace
