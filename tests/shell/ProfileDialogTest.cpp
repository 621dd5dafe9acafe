// The studio's "Export profile…" and "Import profile…", driven offscreen
// against the simulated hub: the file written, the plan shown, the question,
// the progress, the result and the pages refreshed.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <memory>
#include <vector>
#include <nlohmann/json.hpp>
#include <sstream>

#include "device/CKelvane.h"
#include "device/Protocol.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/Cprofile_form.h"
#include "shell/Kelvane.h"
#include "shell/profile/Journal.h"
#include "shell/profile/ProfileKeys.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/QtInput.h"
#include "tests/support/StudioWindow.h"
#include "tests/support/UnicodePaths.h"

namespace {

using Json = nlohmann::ordered_json;

// Plays a user exporting, importing and undoing hub settings in the real window, with the
// simulated hub behind it. Two hooks stand in for the modal parts: choose_file hands over the
// test's path, and run_form passes the form to on_form, where a test reads it, clicks and waits. A
// typical case exports a file, changes it with EditFile, imports it, restores from the form and
// then compares the hub's configuration. Restoring goes on in the event loop after the click, so
// WaitForResult must run before the outcome is read. The device state is global and is reset
// around each case.
void Click(QWidget* w) {
  Press(w);
  Release(w);
}

// Holds the window, its hub and the two hooks. The export opens a form too, so tests that count
// the forms of an import set the counter back first.
class ProfileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    flash = SKelvane_Flash();
    hub = std::make_shared<sim::SimHub>();
    // Known starting values, which the tests rely on: the user name "Demo Team", brightness 200
    // and OUT7 named "Wiper", for example.
    hub->FillDemoConfiguration();
    SetHidPort(hub);
    // Backups and history of the case's own: under wine every case runs in
    // one process, and an earlier case's restore must not be this one's to undo.
    KelvaneOptions options = DrivenOptions();
    // Kept apart from the folder for exported files, so a test can look at either without meeting
    // the other's files.
    options.data_folder = data.path();
    window = std::make_unique<Kelvane>(QStringList{}, std::move(options));
    window->show();
    for (int i = 0; i < 5; ++i) window->RunPass();  // connect, read, apply
    ASSERT_TRUE(kelvane.connected.load());
    // The cases export straight away, so the whole image must have been read by now.
    ASSERT_FALSE(kelvane.needs_full_read.load());
    path = dir.filePath(QStringLiteral("car 7.kelvane"));
    // Takes the place of the file dialog. The path is looked up when asked for, so a test may
    // change it between clicks. Only requests to save add to the counter.
    panel().choose_file = [this](bool save, const QString&) {
      saves += save;
      return path;
    };
    // Takes the place of running the dialog. on_form is also looked up at the time of the call, so
    // a test can give the import and the undo different behaviour.
    panel().run_form = [this](Cprofile_form& f) {
      ++forms;
      if (on_form) on_form(f);
    };
  }
  void TearDown() override {
    // The window goes first, while the connection and port it works with are still there.
    window.reset();
    kelvane.CloseHandle();
    kelvane.connected.store(0);
    // Makes the next case read its own hub's settings in full and not go on with this one's.
    kelvane.needs_full_read.store(1);
    SetHidPort(nullptr);
  }
  Cprofile_panel& panel() { return window->profile_panel; }
  // Reads the exported file, lets the test change the parsed JSON and writes it back. The ordered
  // JSON type keeps the keys in the order of the file. A failed ASSERT leaves only this function,
  // not the test that called it.
  void EditFile(const std::function<void(Json&)>& edit) {
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    Json doc = Json::parse(in.readAll().toStdString());
    // Closed before the same file is opened again for writing.
    in.close();
    edit(doc);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QByteArray::fromStdString(doc.dump(2)));
  }
  // Runs the event loop until the restore has ended.
  static void WaitForResult(Cprofile_form& f) {
    // Gives up after ten seconds without reporting it; the caller's checks of the message or the
    // hub then fail.
    QElapsedTimer t;
    t.start();
    while (f.phase() != Cprofile_form::Phase::kResult && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  QTemporaryDir dir, data;
  QString path;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<Kelvane> window;
  std::function<void(Cprofile_form&)> on_form;
  int forms = 0, saves = 0;
};

TEST_F(ProfileDialogTest, ExportWritesTheHubsSettingsAndSaysWhere) {
  QString message;
  // The text is copied out while the form is at hand and checked after the click.
  on_form = [&](Cprofile_form& f) { message = f.Message(); };
  Click(panel().export_button);
  EXPECT_EQ(saves, 1);
  ASSERT_EQ(forms, 1);
  EXPECT_TRUE(message.startsWith(QStringLiteral("Saved the hub's settings to "))) << message.toStdString();
  // Read with the loader that checks profiles, so the file is shown to be valid and not merely
  // present.
  const profile::LoadResult r = profile::LoadFile(path.toStdString(), ansi::AnsiCodePage());
  ASSERT_TRUE(r.profile);
  EXPECT_EQ(r.profile->header.owner.user_name, "Demo Team");
}

TEST_F(ProfileDialogTest, ImportShowsThePlanAsksAndRestoresWithProgress) {
  // The export gives a file equal to the hub, so the plan holds just what EditFile changes.
  Click(panel().export_button);
  EditFile([](Json& d) {
    d["settings"]["push_button_3"]["output_channel"] = "OUT 5";
    d["settings"]["led_brightness"] = 120;
    d["settings"]["names"]["OUT7"] = "Oil pressure";
  });
  QStringList plan, result;
  QString done;
  std::vector<int> widths;
  on_form = [&](Cprofile_form& f) {
    ASSERT_EQ(f.phase(), Cprofile_form::Phase::kPlan);
    plan = f.Lines();
    EXPECT_TRUE(f.Message().startsWith(QStringLiteral("3 settings differ from the hub. Restoring sends only these"))) << f.Message().toStdString();
    EXPECT_EQ(f.l[6]->text(), QStringLiteral("Restore"));
    // The width is noted at the moment the restore reports its end, which also shows that it does
    // so once.
    QObject::connect(&f, &Cprofile_form::restoreEnded, [&] { widths.push_back(f.BarWidth()); });
    Click(f.l[6]);
    // The click returns while the writing is still under way.
    EXPECT_EQ(f.phase(), Cprofile_form::Phase::kWriting);
    EXPECT_EQ(kelvane.updating.load(), 1);  // the poll loop keeps off the link
    WaitForResult(f);
    done = f.Message();
    result = f.Lines();
  };
  // The export above counted one form already.
  forms = 0;
  Click(panel().import_button);
  ASSERT_EQ(forms, 1);
  // Old value to the left, taken from the hub; new value to the right, taken from the file.
  EXPECT_EQ(plan, (QStringList{QStringLiteral("Push button 3: output channel OUT 3 → OUT 5"),
                               QStringLiteral("LED brightness: 200 → 120"),
                               QStringLiteral("Name OUT7: \"Wiper\" → \"Oil pressure\"")}));
  EXPECT_EQ(done, QStringLiteral("Restored: 3 settings written and read back equal."));
  EXPECT_EQ(result, plan);  // what was restored
  // Polling may use the link again.
  EXPECT_EQ(kelvane.updating.load(), 0);
  ASSERT_EQ(widths.size(), 1u);
  EXPECT_EQ(widths[0], 580);  // full
  const SKelvane_Flash now = hub->Configuration();
  // Channels are stored counting from 0, so "OUT 5" is the byte 4.
  EXPECT_EQ(now.at(img::kKeys + 24), 4);
  EXPECT_EQ(now.at(img::kLedBrightness), 120);
  // The pages show what was read back at the next report.
  window->RunPass();
  EXPECT_EQ(window->setting_panel.led_brightness.value, 120);
}

TEST_F(ProfileDialogTest, ARestoreIsBackedUpFirstAndUndoLastRestorePutsTheHubBack) {
  const SKelvane_Flash before = hub->Configuration();
  // On connecting the history took a backup to rebuild from, which is no restore to undo.
  EXPECT_TRUE(panel().undo_button->isHidden());
  Click(panel().export_button);
  EditFile([](Json& d) {
    d["settings"]["left_paddle"]["output_channel"] = "OUT 9";
    d["settings"]["led_brightness"] = 99;
  });
  QString title;
  on_form = [&](Cprofile_form& f) {
    ASSERT_EQ(f.phase(), Cprofile_form::Phase::kPlan) << f.Message().toStdString();
    // Noted for both forms; after the second click it holds the title of the undo.
    title = f.windowTitle();
    Click(f.l[6]);
    WaitForResult(f);
  };
  Click(panel().import_button);
  EXPECT_EQ(hub->Configuration().at(img::kLedBrightness), 99);
  // Must be the state from before the restore: brightness as it was, not 99.
  const auto backup = window->history().NewestBackup();
  ASSERT_TRUE(backup);
  const profile::LoadResult kept = profile::LoadFile(backup->path, ansi::AnsiCodePage());
  ASSERT_TRUE(kept.profile);
  EXPECT_EQ(kept.profile->image.at(img::kLedBrightness), before.at(img::kLedBrightness));
  // There is now a restore to take back, so the button appears.
  EXPECT_FALSE(panel().undo_button->isHidden());

  Click(panel().undo_button);
  EXPECT_EQ(title, QStringLiteral("Undo last restore"));
  const SKelvane_Flash after = hub->Configuration();
  // Compared setting by setting over the width of each, so a difference is reported by its name
  // and bytes that belong to no setting do not count.
  for (const profile::Key& k : profile::Keys())
    EXPECT_EQ(std::memcmp(before.bytes() + k.offset, after.bytes() + k.offset, k.width), 0) << k.Path();
  // Both restores are in the history, in the page's words.
  window->history().journal().Flush();
  // Brings pending entries into the file before it is read back.
  QStringList words;
  for (const profile::Entry& e : profile::ReadJournal(window->history().data_folder(), profile::HubIdentity(kelvane)))
    words << QString::fromStdString(profile::Words(e));
  EXPECT_TRUE(words.contains(QStringLiteral("Left paddle: output channel OUT 11 → OUT 9"))) << words.join('\n').toStdString();
  EXPECT_TRUE(words.contains(QStringLiteral("Left paddle: output channel OUT 9 → OUT 11"))) << words.join('\n').toStdString();

  // A protocol switch is backed up first too, and then is what undo goes back to.
  const auto before_switch = profile::ListBackups(window->history().data_folder(), profile::HubIdentity(kelvane)).size();
  // The hook is called directly, so only the backup is made here and the mode stays as it is.
  ASSERT_TRUE(window->setting_panel.motec_hub.before_switch);
  EXPECT_TRUE(window->setting_panel.motec_hub.before_switch());
  const auto count = profile::ListBackups(window->history().data_folder(), profile::HubIdentity(kelvane)).size();
  EXPECT_EQ(count, before_switch + 1);
  EXPECT_EQ(window->history().NewestBackup()->time,
            profile::ListBackups(window->history().data_folder(), profile::HubIdentity(kelvane)).back().time);
  // Without a hub nothing is backed up.
  kelvane.Drop();
  // Refused with false, and the number of backups below stays the same.
  EXPECT_FALSE(window->history().BackUp("protocol switch"));
  EXPECT_EQ(profile::ListBackups(window->history().data_folder(), profile::HubIdentity(kelvane)).size(), count);
}

// The plan's check boxes, by keyboard: a group unchecked is not written, the
// others are and are read back; undo then takes back exactly those.
TEST_F(ProfileDialogTest, OnlyTheCheckedGroupsAreRestoredAndUndoTakesThemBack) {
  const SKelvane_Flash before = hub->Configuration();
  Click(panel().export_button);
  EditFile([](Json& d) {
    d["settings"]["led_brightness"] = 99;
    d["settings"]["shift_level"] = 1;
    d["settings"]["names"]["OUT7"] = "Oil pressure";
  });
  QStringList groups;
  QString partial, nothing, done;
  // Starts as true, so the check below fails if the form was never opened.
  bool restore_enabled_with_nothing = true;
  on_form = [&](Cprofile_form& f) {
    ASSERT_EQ(f.phase(), Cprofile_form::Phase::kPlan);
    f.show();
    f.activateWindow();  // keys go to the active window only
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.l[3]->setFocus(Qt::OtherFocusReason);
    QTreeWidget* tree = f.choice();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) groups << tree->topLevelItem(i)->text(0);
    EXPECT_FALSE(tree->accessibleName().isEmpty());
    // Cancel has the focus; the check boxes are one Shift+Tab before it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), tree);
    // Starts again from the top item on each call, so a row number means the same wherever the
    // cursor was. Space toggles: the same call unchecks a row and later checks it again.
    auto space_at = [&](int row) {  // rows: group, its line, group, its line, ...
      tree->setCurrentItem(tree->topLevelItem(0));
      for (int i = 0; i < row; ++i) QTest::keyClick(tree, Qt::Key_Down);
      QTest::keyClick(tree, Qt::Key_Space);
    };
    // Rows 0, 2 and 4 are the groups, 1, 3 and 5 their lines. With row 4 off, two of the three
    // settings are left.
    space_at(4);  // Names
    partial = f.Message();
    space_at(0);  // Brightness
    // Unchecking a group's only line must count the same as unchecking the group.
    space_at(3);  // the shift level's line
    nothing = f.Message();
    restore_enabled_with_nothing = f.l[5]->isEnabled();
    // Rows 0 and 2 are checked again and Names is left off, which makes the two settings expected
    // next.
    space_at(0);
    space_at(2);
    EXPECT_EQ(f.CountChecked(), 2u);
    Click(f.l[6]);
    WaitForResult(f);
    done = f.Message();
  };
  Click(panel().import_button);
  EXPECT_EQ(groups, (QStringList{QStringLiteral("Brightness (1)"), QStringLiteral("RPM steps and shift level (1)"),
                                 QStringLiteral("Names (1)")}));
  EXPECT_TRUE(partial.startsWith(QStringLiteral("2 of the 3 settings that differ are checked"))) << partial.toStdString();
  EXPECT_TRUE(nothing.startsWith(QStringLiteral("Nothing is checked"))) << nothing.toStdString();
  EXPECT_FALSE(restore_enabled_with_nothing);
  EXPECT_EQ(done, QStringLiteral("Restored: 2 settings written and read back equal."));
  const SKelvane_Flash now = hub->Configuration();
  EXPECT_EQ(now.at(img::kLedBrightness), 99);
  EXPECT_EQ(now.at(img::kShiftLevel), 1);
  // Names count from 0, so OUT7 is number 6. Its bytes must be as they were, although the file
  // held another name.
  EXPECT_EQ(std::memcmp(now.bytes() + img::NameOffset(6), before.bytes() + img::NameOffset(6), img::kTextLength), 0);

  on_form = [&](Cprofile_form& f) {
    ASSERT_EQ(f.phase(), Cprofile_form::Phase::kPlan) << f.Message().toStdString();
    // The undo lists only what the restore changed; the name that was left out does not turn up.
    EXPECT_EQ(f.Lines().size(), 2);
    Click(f.l[6]);
    WaitForResult(f);
  };
  Click(panel().undo_button);
  const SKelvane_Flash after = hub->Configuration();
  for (const profile::Key& k : profile::Keys())
    EXPECT_EQ(std::memcmp(before.bytes() + k.offset, after.bytes() + k.offset, k.width), 0) << k.Path();
}

// Export and import in folders whose names the ANSI code page cannot hold.
TEST_F(ProfileDialogTest, ExportAndImportInFoldersOfAnyScript) {
  // Changes on each round, so that the file differs from the hub each time.
  int level = 0;
  for (const std::string& relative : test_paths::UnicodeProfilePaths()) {
    // Adds the folder to failure messages, since the checks are the same for each round.
    SCOPED_TRACE(relative);
    path = dir.filePath(QString::fromStdString(relative));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QString message;
    on_form = [&](Cprofile_form& f) { message = f.Message(); };
    Click(panel().export_button);
    EXPECT_EQ(message, QStringLiteral("Saved the hub's settings to %1.").arg(QDir::toNativeSeparators(path)));
    // The exported file must be the only one in its folder: nothing else may be left behind by the
    // saving.
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    // Runs 1, 2, 3, 1 and so on. A repeated level would leave nothing to restore.
    level = level % 3 + 1;
    EditFile([&](Json& d) { d["settings"]["shift_level"] = level; });
    on_form = [&](Cprofile_form& f) {
      ASSERT_EQ(f.phase(), Cprofile_form::Phase::kPlan) << f.Message().toStdString();
      Click(f.l[6]);  // "Restore"
      WaitForResult(f);
      message = f.Message();
    };
    Click(panel().import_button);
    EXPECT_EQ(message, QStringLiteral("Restored: 1 settings written and read back equal."));
    EXPECT_EQ(hub->Configuration().at(img::kShiftLevel), level);
  }
}

TEST_F(ProfileDialogTest, ValuesThePagesWouldCorrectAreListedFirstAndWrittenCorrected) {
  Click(panel().export_button);
  // Step 6 holds 7777 but stands below step 5 with 7000. It is brought down to 6999, one less than
  // the step above; the other nine equal what the hub holds and so give no line.
  EditFile([](Json& d) { d["settings"]["rpm_steps"] = {9000, 8500, 8000, 7500, 7000, 7777, 6000, 5500, 5000, 4500}; });
  QStringList plan;
  QString note, button;
  on_form = [&](Cprofile_form& f) {
    ASSERT_EQ(f.phase(), Cprofile_form::Phase::kPlan);
    plan = f.Lines();
    button = f.l[6]->text();
    // The note is found by its words among the labels that are not hidden, as it has no name to
    // ask for.
    for (QLabel* label : f.findChildren<QLabel*>())
      if (!label->isHidden() && label->text().contains(QStringLiteral("would correct"))) note = label->text();
    Click(f.l[6]);
    WaitForResult(f);
  };
  Click(panel().import_button);
  // The line shows the value that will be written and, in brackets, the one in the file and the
  // rule it breaks.
  EXPECT_EQ(plan, (QStringList{QStringLiteral("RPM step 6: 6500 → 6999 (the file holds 7777: steps fall from the top row down)")}));
  EXPECT_EQ(button, QStringLiteral("Restore Corrected"));
  EXPECT_TRUE(note.startsWith(QStringLiteral("The file holds a value the pages would correct"))) << note.toStdString();
  // Step 6 has index 5 and a step takes two bytes, hence offset 10.
  EXPECT_EQ(hub->Configuration().u16(img::kRpmSteps + 10), 6999);
}

TEST_F(ProfileDialogTest, CancelWritesNothing) {
  Click(panel().export_button);
  EditFile([](Json& d) { d["settings"]["shift_level"] = 1; });
  // Frames from connecting and reading are dropped, so only those from the import are looked at.
  hub->ClearReceived();
  on_form = [&](Cprofile_form& f) {
    ASSERT_EQ(f.phase(), Cprofile_form::Phase::kPlan);
    Click(f.l[4]);  // "Cancel"
    EXPECT_EQ(f.result(), QDialog::Rejected);
  };
  Click(panel().import_button);
  // Other commands may have come in meanwhile; just command 18 must be missing.
  for (const HidData_t& f : hub->ReceivedFrames()) EXPECT_NE(f.command, 18);
}

TEST_F(ProfileDialogTest, ARefusedFileIsShownWithItsReasons) {
  Click(panel().export_button);
  EditFile([](Json& d) { d["settings"]["toggle_switch_1"]["input_channel"] = "IN 13"; });
  QStringList lines;
  on_form = [&](Cprofile_form& f) {
    // The form opens on the result straight away: a file with one bad value gives no plan, not
    // even for its good values.
    EXPECT_EQ(f.phase(), Cprofile_form::Phase::kResult);
    EXPECT_TRUE(f.Message().contains(QStringLiteral("nothing was written"))) << f.Message().toStdString();
    lines = f.Lines();
  };
  Click(panel().import_button);
  ASSERT_EQ(lines.size(), 1);
  // The reason names the setting by its path in the file and quotes the value.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("settings.toggle_switch_1.input_channel: \"IN 13\" is not one of")))
      << lines[0].toStdString();
}

TEST_F(ProfileDialogTest, HostileFilesAreRefusedAndTheStudioGoesOn) {
  Click(panel().export_button);
  // The good file is kept as text, so each case spoils a fresh copy in one place.
  std::stringstream saved;
  saved << std::ifstream(path.toStdString()).rdbuf();
  // Changes the first place where `from` occurs. It must occur: otherwise replace() gets npos as
  // its position and throws.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = saved.str();
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;  // empty: the named pipe
    QString reason;
  };
  // 1e309 is beyond the largest double, about 1.8e308. In the first case the old value moves to a
  // new key "x", so the text is still well-formed JSON and only the number is at fault.
  std::vector<Case> cases = {
      {with("\"h\": ", "\"h\": 1e309, \"x\": "), QStringLiteral(".h: the number 1e309 is out of range")},
      {with("\"format_version\": 1", "\"format_version\": -1e309"), QStringLiteral("format_version:")}};
  const QString pipe = dir.filePath(QStringLiteral("pipe.kelvane"));
#ifndef _WIN32
  // Opening a pipe for reading normally waits for a writer, and there is none here. The import
  // must notice what it is without getting stuck.
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  // Must stay the last case: the path is not set back afterwards, and writing the next text would
  // go into the pipe.
  cases.push_back({"", QStringLiteral("not a file")});
#endif
  // Counted before the first case, so the check at the end covers the frames sent since then.
  const std::size_t frames = hub->ReceivedFrames().size();
  for (const Case& c : cases) {
    if (c.text.empty()) path = pipe;
    else std::ofstream(path.toStdString(), std::ios::binary) << c.text;
    QStringList lines;
    on_form = [&](Cprofile_form& f) {
      EXPECT_TRUE(f.Message().contains(QStringLiteral("nothing was written"))) << f.Message().toStdString();
      lines = f.Lines();
    };
    Click(panel().import_button);
    // An empty list would make the access to lines[0] below invalid, so the test stops here.
    ASSERT_FALSE(lines.isEmpty()) << c.reason.toStdString();
    EXPECT_TRUE(lines[0].contains(c.reason)) << lines[0].toStdString();
  }
  // Another pass after the refused files shows that the studio still talks to its hub.
  window->RunPass();
  EXPECT_TRUE(kelvane.connected.load());
  for (std::size_t i = frames; i < hub->ReceivedFrames().size(); ++i) EXPECT_NE(hub->ReceivedFrames()[i].command, proto::kWriteGroup);
}

TEST_F(ProfileDialogTest, OtherFirmwareIsAskedAboutFirst) {
  Click(panel().export_button);
  EditFile([](Json& d) {
    // The simulated hub reports 0x0300, so this file seems to come from a hub with older firmware.
    d["firmware_release"] = "0x0200";
    d["settings"]["shift_level"] = 1;
  });
  QString asked;
  // Takes the place of the question box and first answers no. The question is kept so that both
  // releases can be checked in it.
  panel().confirm = [&](const QString&, const QString& q) {
    asked = q;
    return false;
  };
  // Clears the count from the export, so that 0 below means the import opened no form.
  forms = 0;
  Click(panel().import_button);
  EXPECT_TRUE(asked.contains(QStringLiteral("firmware 0x0200 (V2); this hub runs 0x0300 (V3)"))) << asked.toStdString();
  EXPECT_EQ(forms, 0);  // declined: no plan, nothing written
  // The same file once more, now with the answer yes: the form opens and the restore goes through.
  panel().confirm = [](const QString&, const QString&) { return true; };
  on_form = [&](Cprofile_form& f) {
    Click(f.l[6]);
    WaitForResult(f);
    EXPECT_TRUE(f.Message().startsWith(QStringLiteral("Restored:"))) << f.Message().toStdString();
  };
  Click(panel().import_button);
  EXPECT_EQ(forms, 1);
  EXPECT_EQ(hub->Configuration().at(img::kShiftLevel), 1);
}

TEST_F(ProfileDialogTest, AnUnplugPartWaySaysHowFarItGot) {
  Click(panel().export_button);
  EditFile([](Json& d) {
    // Five names give the restore several things to write, so it can be stopped between them.
    for (const char* n : {"OUT1", "OUT2", "OUT3", "IN1", "IN2"}) d["settings"]["names"][n] = std::string("New ") + n;
  });
  QString message;
  on_form = [&](Cprofile_form& f) {
    Click(f.l[6]);
    // Pulled right after the click, before WaitForResult lets the event loop carry the restore on.
    hub->Unplug();
    WaitForResult(f);
    message = f.Message();
  };
  Click(panel().import_button);
  // Only the start is compared, as the number of settings written before the unplug is not fixed
  // here.
  EXPECT_TRUE(message.startsWith(QStringLiteral("Stopped after "))) << message.toStdString();
  // Must be cleared after a failure as well, or the poll loop would go on keeping off the link.
  EXPECT_EQ(kelvane.updating.load(), 0);
}

}  // namespace
