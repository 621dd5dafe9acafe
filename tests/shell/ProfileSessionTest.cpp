// The studio as a profile editor, driven offscreen: a file opened on the
// simulated hub, edited through the window's link as the pages edit a hub,
// saved; the unsaved-changes question; a refused file; a hub plugged in
// meanwhile; the end on request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <chrono>
#include <random>

#include "device/CKelvane.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/Cchoice_form.h"
#include "shell/Cprofile_form.h"
#include "shell/Kelvane.h"
#include "shell/ProfileSession.h"
#include "shell/widgets/MyControls.h"
#include "shell/profile/Journal.h"
#include "shell/profile/ProfileEdit.h"
#include "shell/profile/ProfileValues.h"
#include "shell/profile/RestorePlan.h"
#include "shell/programs/OfflineSimHub.h"
#include "sim/SimHub.h"
#include "tests/support/QtInput.h"
#include "tests/support/StudioWindow.h"

namespace {

using Json = nlohmann::ordered_json;

// Sends both halves of a mouse click, so a control gets its release as well as its press.
void Click(QWidget* w) {
  Press(w);
  Release(w);
}

// A file that cannot be opened is recorded as a failure, and the parse of the empty text then
// throws, so the test does not go on with made-up content. The ordered Json type keeps keys in
// file order.
Json Read(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return Json::parse(f.readAll().toStdString());
}

class ProfileSessionTest : public ::testing::Test {
 protected:
  // The order matters: the port must be unplugged and in place before the window is built, and the
  // session's hooks can be set once the window exists. A fatal failure in here makes gtest skip
  // the test body, while TearDown still runs.
  void SetUp() override {
    // flash is not a member of this fixture, so it is reset here to keep one test's bytes out of
    // the next.
    flash = SKelvane_Flash();
    code_page = ansi::AnsiCodePage();
    // The program's port: a hub that is not plugged in yet.
    hub = std::make_shared<sim::SimHub>();
    // Unplugged before it becomes the program's port, so the window finds no hub until a test
    // calls Plug.
    hub->Unplug();
    PlugProgramLink(hub);
    KelvaneOptions o = DrivenOptions();
    o.offline_hub = OfflineSimHub::Maker();
    // An empty quit function lets the window ask for the end of the program without ending the
    // test process.
    o.quit = [] {};
    // Backups and journals written by a restore land under the temporary directory and disappear
    // with it.
    o.data_folder = data_folder();
    window = std::make_unique<Kelvane>(QStringList{}, std::move(o));
    window->show();
    // Stands in for showing the form: its message is added to forms, lines is replaced by this
    // form's lines, and on_form may then drive it. With no on_form the call returns at once and
    // the form stays unanswered.
    session().run_form = [this](Cprofile_form& f) {
      forms << f.Message();
      lines = f.Lines();
      if (on_form) on_form(f);
    };
    // The answer is read when the question comes, not when the hook is set, so a test can change
    // it between two questions.
    session().ask = [this](const QString& title, const QString&, const QStringList&, int, int) {
      asked << title;
      return answer;
    };
    // A file as a backup of the demo's hub writes it, from a hub of its own.
    SKelvane_Flash demo;
    sim::FillDemoConfiguration(demo);
    profile::Profile p = profile::FromImage(demo, 0x0300, "2026-12-20T10:00:00Z", code_page);
    // These header values exist nowhere in the simulated hub's settings; the save test expects
    // them back unchanged, which shows that Save carries the header over from the opened file.
    p.header.owner.user_name = "Team K";
    p.header.owner.car = 7;
    p.header.firmware_release = 0x0301;
    p.header.hub_serial = "K-0042";
    // Edit builds its target from this copy, which stays as the file was first written.
    original = p;
    path = dir.filePath(QStringLiteral("car 7.kelvane"));
    std::string error;
    ASSERT_TRUE(profile::SaveFile(path.toStdString(), profile::ToJson(p, code_page), &error)) << error;
  }
  void TearDown() override {
    // The window goes first, while the port it was built on is still in place.
    window.reset();
    UnplugProgramLink();
  }
  // A reference into the window: it dies with window.reset(), and hooks set on it must be set
  // again on the next window's session.
  ProfileSession& session() { return window->profile_session(); }
  QString data_folder() const { return dir.filePath(QStringLiteral("data")); }
  // Opened and read by the window's link, the pages refreshed.
  void OpenFile() {
    ASSERT_TRUE(session().Open(path));
    ASSERT_TRUE(PassUntil(*window, [] { return kelvane.connected.load() && !kelvane.needs_full_read.load(); }));
    window->RunPass();
  }
  // Edits through the window's link, with the write commands the pages send.
  void Edit(const std::function<void(Json&)>& change) {
    Json doc = Json::parse(profile::ToJson(original, code_page));
    change(doc["settings"]);
    profile::LoadResult target = profile::Parse(doc.dump(), code_page);
    ASSERT_TRUE(target.profile) << target.errors[0];
    // The plan is made against the link's current image, and Restore then carries it out through
    // the window's own link, so the session sees the change as it would a page's edit.
    const profile::Plan plan = profile::MakePlan(*target.profile, kelvane.image(), code_page);
    const profile::RestoreResult r = profile::Restore(kelvane, *target.profile, plan, code_page, true);
    ASSERT_EQ(r.outcome, profile::Outcome::kDone) << r.message;
  }

  int code_page = 0;
  QTemporaryDir dir;
  QString path;
  profile::Profile original;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<Kelvane> window;
  // forms and asked grow with every form and question until a test clears them; lines holds just
  // the latest form's.
  QStringList forms, lines, asked;
  // Runs while the form is up; when it returns, so does run_form.
  std::function<void(Cprofile_form&)> on_form;
  // The index of the button to press, counted from 0 in the order the question lists them.
  int answer = 0;
};

TEST_F(ProfileSessionTest, OpenEditSaveChangesOnlyTheEditedKeysAndRestoresEqual) {
  OpenFile();
  EXPECT_TRUE(window->panel_home.l[9]->isHidden());  // the pages, not the connect screen
  EXPECT_EQ(session().HeaderText(), QStringLiteral("car 7.kelvane · no hub connected"));
  EXPECT_FALSE(window->panel_home.l[5]->isVisible());  // no hub's version
  // The demo's 200 tells the file's value from the 255 a new profile starts with.
  EXPECT_EQ(window->setting_panel.led_brightness.value, 200);  // the file's, on the page
  EXPECT_FALSE(session().HasUnsavedChanges());
  // One setting of every write command the pages send.
  Edit([](Json& s) {
    s["push_button_3"]["output_channel"] = "OUT 5";
    s["toggle_switch_1"]["lighting_colour"] = {{"h", 10}, {"s", 20}, {"v", 30}};
    s["led_brightness"] = 120;
    s["can_bit_rate"] = "250k";
    s["names"]["OUT7"] = "Oil pressure";
    s["rpm_map"][0][0] = {{"h", 1}, {"s", 2}, {"v", 3}};
    s["shift_level"] = 4;
    s["motec_can_id"] = 1234;
    s["power_up_lock"] = "keep";
  });
  EXPECT_TRUE(session().HasUnsavedChanges());
  EXPECT_EQ(session().HeaderText(), QStringLiteral("car 7.kelvane · unsaved changes · no hub connected"));
  // Read before Save, which overwrites the same path.
  const Json before = Read(path);
  ASSERT_TRUE(session().Save());
  EXPECT_FALSE(session().HasUnsavedChanges());
  const Json after = Read(path);
  EXPECT_EQ(after["owner"], before["owner"]);
  EXPECT_EQ(after["firmware_release"], "0x0301");
  EXPECT_EQ(after["hub_serial"], "K-0042");
  // Starts from the old file's settings and repeats the nine edits, so a tenth setting changed by
  // the save would fail the comparison. Objects of the ordered Json type compare with their keys
  // in order, so a reshuffled file would fail too.
  Json expected = before["settings"];
  expected["push_button_3"]["output_channel"] = "OUT 5";
  expected["toggle_switch_1"]["lighting_colour"] = {{"h", 10}, {"s", 20}, {"v", 30}};
  expected["led_brightness"] = 120;
  expected["can_bit_rate"] = "250k";
  expected["names"]["OUT7"] = "Oil pressure";
  expected["rpm_map"][0][0] = {{"h", 1}, {"s", 2}, {"v", 3}};
  expected["shift_level"] = 4;
  expected["motec_can_id"] = 1234;
  expected["power_up_lock"] = "keep";
  EXPECT_EQ(after["settings"], expected);

  // The saved file restored onto another hub: equal in every byte it carries.
  auto other = std::make_shared<sim::SimHub>();
  CKelvane link(new SKelvane_Flash);
  // The image handed to the link is freed by own. As it is declared after link, it is destroyed
  // before it, so the link is closed by hand at the end while its image still exists.
  std::unique_ptr<SKelvane_Flash> own(&link.image());
  link.UsePort(other);
  // Bounded at 100 reads, so a link that never connects fails the next assertion instead of
  // hanging the test.
  for (int i = 0; i < 100 && !link.connected.load(); ++i) link.ReadInput();
  ASSERT_TRUE(link.connected.load());
  ASSERT_TRUE(FullRead(link));
  const profile::LoadResult saved = profile::LoadFile(path.toStdString(), code_page);
  ASSERT_TRUE(saved.profile);
  const profile::RestoreResult r =
      profile::Restore(link, *saved.profile, profile::MakePlan(*saved.profile, link.image(), code_page), code_page, true);
  EXPECT_EQ(r.outcome, profile::Outcome::kDone) << r.message;
  const SKelvane_Flash held = other->Configuration();
  // Compared key by key, because the file carries the listed keys and not the whole image.
  for (const profile::Key& k : profile::Keys())
    EXPECT_TRUE(profile::Same(k, held, saved.profile->image)) << k.Path();
  link.CloseHandle();
}

// The file's hub streams quiet reports: the link never takes it for a hub
// that stopped answering, so the connect screen never comes back.
TEST_F(ProfileSessionTest, TheFilesHubStaysConnectedWhileNothingHappens) {
  OpenFile();
  // 800 ms longer than the silence limit, so a link that got no reports would have passed that
  // limit before the loop ends.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(CKelvane::kSilenceMs + 800);
  while (std::chrono::steady_clock::now() < end) {
    window->RunPass();
    ASSERT_TRUE(kelvane.connected.load());
  }
  EXPECT_FALSE(window->panel_home.IntroductionShown());
  for (int i = 0; i < 28; ++i) EXPECT_EQ(kelvane.live_input[i].load(), 0) << i;  // the boards stay dark
}

TEST_F(ProfileSessionTest, LeavingWithUnsavedChangesAsksAndEachAnswerDoesWhatItSays) {
  struct Case {
    int answer;  // Don't save 0, Cancel 1, Save 2
    bool closes;
    int saved_brightness;
  };
  // The saving case must come last. Cancel and Don't save both expect 200 still in the file; had
  // Save run first, the file would already hold 90 and both checks would fail.
  for (const Case c : {Case{1, false, 200}, Case{0, true, 200}, Case{2, true, 90}}) {
    SCOPED_TRACE(c.answer);
    // SetUp's window serves the first round and is destroyed at its end. Later rounds build their
    // own, and need the ask hook again because the old one went with the old session.
    if (!window) {
      KelvaneOptions o = DrivenOptions();
      o.offline_hub = OfflineSimHub::Maker();
      window = std::make_unique<Kelvane>(QStringList{}, std::move(o));
      window->show();
      session().ask = [this](const QString& title, const QString&, const QStringList&, int, int) {
        asked << title;
        return answer;
      };
    }
    OpenFile();
    Edit([](Json& s) { s["led_brightness"] = 90; });
    // Drops titles from earlier rounds, so the list compared below holds just what closing asked.
    asked.clear();
    answer = c.answer;
    EXPECT_EQ(window->close(), c.closes);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Unsaved changes")});
    EXPECT_EQ(Read(path)["settings"]["led_brightness"], c.saved_brightness);
    EXPECT_EQ(window->isVisible(), !c.closes);
    window.reset();  // without closing: nothing more is asked
  }
  // Nothing changed: nothing asked.
  KelvaneOptions o = DrivenOptions();
  o.offline_hub = OfflineSimHub::Maker();
  window = std::make_unique<Kelvane>(QStringList{}, std::move(o));
  // Answers Cancel: if a question did come, the window would stay open and the close check would
  // fail as well as the empty list.
  session().ask = [this](const QString& title, const QString&, const QStringList&, int, int) {
    asked << title;
    return 1;
  };
  OpenFile();
  asked.clear();
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(asked.isEmpty());
}

// Edits made on the pages themselves: a slider's step, and names typed but
// not yet stored with "Done", which a Save from the question stores first.
TEST_F(ProfileSessionTest, PageEditsAndUnsentNamesAreWhatIsSaved) {
  OpenFile();
  // Two clicks of one step each take the file's 200 to the 202 expected below.
  Click(window->setting_panel.led_brightness.add);
  Click(window->setting_panel.led_brightness.add);
  // Puts the text in the box without pressing "Done", so the name has not been sent to the file's
  // hub when the window closes. Box 0 is the name of OUT1.
  window->name_panel.textbox[0]->setText(QStringLiteral("Typed"));
  EXPECT_TRUE(session().HasUnsavedChanges());
  answer = 2;  // Save
  EXPECT_TRUE(window->close());
  const Json saved = Read(path);
  EXPECT_EQ(saved["settings"]["led_brightness"], 202);
  EXPECT_EQ(saved["settings"]["names"]["OUT1"], "Typed");
}

TEST_F(ProfileSessionTest, TheSaveQuestionsDefaultIsSaveAndEscapeCancels) {
  // The last two numbers are button indexes: 2 is what Enter answers, 1 what Escape answers. The
  // keys are sent straight to the form, so it need not be shown or run.
  Cchoice_form form(window.get(), QStringLiteral("Unsaved changes"), QStringLiteral("?"),
                    {QStringLiteral("Don't save"), QStringLiteral("Cancel"), QStringLiteral("Save")}, 2, 1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  EXPECT_EQ(form.answer(), 2);
  Cchoice_form other(window.get(), QStringLiteral("Unsaved changes"), QStringLiteral("?"),
                     {QStringLiteral("Don't save"), QStringLiteral("Cancel"), QStringLiteral("Save")}, 2, 1);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&other, &escape);
  EXPECT_EQ(other.answer(), 1);
}

TEST_F(ProfileSessionTest, ARefusedFileSaysWhyAndOpensNothing) {
  Json doc = Read(path);
  doc["settings"]["led_brightness"] = 300;
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QByteArray::fromStdString(doc.dump(2)));
  // Closed before the session opens the path, so that the whole text is on disk and not in the
  // buffer.
  f.close();
  EXPECT_FALSE(session().Open(path));
  EXPECT_FALSE(session().IsOpen());
  // One form with one line: the reason names the key, the value and the allowed range.
  ASSERT_EQ(forms.size(), 1);
  EXPECT_TRUE(forms[0].contains(QStringLiteral("nothing was opened"))) << forms[0].toStdString();
  EXPECT_EQ(lines, QStringList{QStringLiteral("settings.led_brightness: 300 is outside 50..255")});
  window->RunPass();
  EXPECT_FALSE(kelvane.connected.load());  // still looking for a hub
}

TEST_F(ProfileSessionTest, NewProfileStartsFactoryFreshAndSaveAsksWhere) {
  ASSERT_TRUE(session().New());
  ASSERT_TRUE(PassUntil(*window, [] { return kelvane.connected.load() && !kelvane.needs_full_read.load(); }));
  window->RunPass();
  EXPECT_EQ(session().HeaderText(), QStringLiteral("New profile (not saved yet) · no hub connected"));
  const QString target = dir.filePath(QStringLiteral("fresh"));
  // The name is given without an extension, and the file is then looked for as fresh.kelvane, so
  // the session has to add it. The hook returns an empty path if asked for a file to open.
  session().choose_file = [&](bool save, const QString&) { return save ? target : QString(); };
  ASSERT_TRUE(session().Save());
  const Json saved = Read(target + QStringLiteral(".kelvane"));
  EXPECT_EQ(saved["settings"]["led_brightness"], 255);
  EXPECT_EQ(saved["settings"]["push_button_1"]["output_channel"], "OUT 1");
  EXPECT_EQ(saved["settings"]["names"]["OUT1"], "");
  EXPECT_EQ(session().HeaderText(), QStringLiteral("fresh.kelvane · no hub connected"));
}

TEST_F(ProfileSessionTest, AHubPluggedInIsOfferedAndNeverWrittenWithoutThePlan) {
  OpenFile();
  // The file came from firmware 0x0301: a restore asks about it first.
  session().ask = [this](const QString& title, const QString&, const QStringList&, int, int) {
    asked << title;
    return asked.size() == 1 ? answer : 1;
  };
  Edit([](Json& s) {
    s["shift_level"] = 3;
    s["rpm_steps"] = {9000, 8500, 8000, 7500, 7000, 7777, 6000, 5500, 5000, 4500};  // the RPM page corrects step 6
  });
  hub->FillDemoConfiguration();
  // A copy taken before any offer, the reference for both "nothing written" and the backup's
  // content.
  const SKelvane_Flash untouched = hub->Configuration();
  int done = -1;
  QObject::connect(&session(), &ProfileSession::hubOfferDone, [&](int a) { done = a; });
  // One full round of the offer. CheckForHub runs once with the hub gone, so that the next check
  // sees it as newly plugged in. The record of received frames is cleared after Plug, so it holds
  // just what this answer causes. The result arrives by signal, so events are processed until done
  // leaves -1 or ten seconds pass.
  auto plug_and_answer = [&](int a) {
    done = -1;
    hub->Unplug();
    session().CheckForHub();
    hub->Plug();
    hub->ClearReceived();
    answer = a;
    asked.clear();
    forms.clear();
    session().CheckForHub();
    QElapsedTimer t;
    t.start();
    while (done < 0 && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(done, a);
    EXPECT_EQ(asked.value(0), QStringLiteral("A hub is plugged in"));
    // The studio stays with the file.
    EXPECT_TRUE(session().IsOpen());
    window->RunPass();
    EXPECT_TRUE(kelvane.connected.load());
  };
  // Keep editing: nothing read, nothing written.
  plug_and_answer(ProfileSession::kKeepEditing);
  EXPECT_TRUE(hub->Received().empty());
  EXPECT_EQ(session().HeaderText(), QStringLiteral("car 7.kelvane · unsaved changes · a hub is plugged in, not in use"));
  EXPECT_TRUE(forms.isEmpty());
  // Compare: the plan, nothing written.
  plug_and_answer(ProfileSession::kCompare);
  ASSERT_EQ(forms.size(), 1);
  // The first line is the correction to the file's own value: step 5 is 7000, so step 6 may be at
  // most 6999, not 7777. The other two are the plan against the hub, whose settings otherwise
  // equal the file's.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("RPM step 6: 7777 → 6999 — steps fall from the top row down"),
                                QStringLiteral("RPM step 6: 6500 → 6999"),
                                QStringLiteral("Shift indicator: level 9 → level 3")}));
  for (const HidData_t& f : hub->ReceivedFrames()) EXPECT_NE(f.command, 18);
  // Restore, answered Cancel at the plan: nothing written.
  on_form = [](Cprofile_form& f) {
    EXPECT_EQ(f.phase(), Cprofile_form::Phase::kPlan);
    f.done(QDialog::Rejected);
  };
  plug_and_answer(ProfileSession::kRestore);
  for (const HidData_t& f : hub->ReceivedFrames()) EXPECT_NE(f.command, 18);
  // Compares the whole image byte for byte, which also covers bytes no key describes.
  EXPECT_EQ(std::memcmp(hub->Configuration().bytes(), untouched.bytes(), img::kSize), 0);
  const std::string folder = data_folder().toStdString();
  EXPECT_TRUE(profile::KnownHubs(folder).empty());  // no backup without a write
  // Restore through the plan: the hub holds the edited file's settings.
  on_form = [](Cprofile_form& f) {
    ASSERT_EQ(f.phase(), Cprofile_form::Phase::kPlan);
    // The restore goes on while events are processed, so the form is kept up until it shows its
    // result; returning earlier would end run_form in the middle of it.
    f.OnRestore();
    QElapsedTimer t;
    t.start();
    while (f.phase() != Cprofile_form::Phase::kResult && t.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(f.Message().startsWith(QStringLiteral("Restored:"))) << f.Message().toStdString();
  };
  plug_and_answer(ProfileSession::kRestore);
  EXPECT_EQ(asked, (QStringList{QStringLiteral("A hub is plugged in"), QStringLiteral("Restore onto the hub")}));
  const SKelvane_Flash now = hub->Configuration();
  const profile::Profile edited = session().Current();
  // The RPM steps are left out because the hub was given 6999 where 7777 was edited in; the
  // corrected step is checked by itself below.
  for (const profile::Key& k : profile::Keys())
    if (k.kind != profile::Kind::kRpmSteps) {
      EXPECT_TRUE(profile::Same(k, now, edited.image)) << k.Path();
    }
  EXPECT_EQ(now.at(img::kShiftLevel), 3);
  // Steps are 16-bit, so step 6, at index 5, lies 10 bytes in.
  EXPECT_EQ(now.u16(img::kRpmSteps + 10), 6999);  // written as the page corrects it
  // What the hub held was saved first, as undo's target, and the write is in
  // the hub's journal.
  const std::vector<std::string> hubs = profile::KnownHubs(folder);
  ASSERT_EQ(hubs.size(), 1u);
  const auto backup = profile::UndoTarget(folder, hubs[0]);
  ASSERT_TRUE(backup);
  profile::LoadResult saved = profile::LoadFile(backup->path, code_page);
  ASSERT_TRUE(saved.profile);
  for (const profile::Key& k : profile::Keys()) EXPECT_TRUE(profile::Same(k, untouched, saved.profile->image)) << k.Path();
  std::vector<std::string> journal;
  // Entries without a key are listed by their event and the others by their key, so one list shows
  // the order of the backup and the written settings.
  for (const profile::Entry& e : profile::ReadJournal(folder, hubs[0])) journal.push_back(e.key.empty() ? e.event : e.key);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front(), "backup");  // before the first write
  EXPECT_NE(std::find(journal.begin(), journal.end(), "shift_level"), journal.end());
}

TEST_F(ProfileSessionTest, AnEndRequestKeepsTheChangesInTheFile) {
  OpenFile();
  Edit([](Json& s) { s["names"]["OUT1"] = "Kept"; });
  // Saves to the opened file without a question: nobody may be there to answer when the program is
  // told to end.
  window->EndOnRequest();
  EXPECT_EQ(Read(path)["settings"]["names"]["OUT1"], "Kept");
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ProfileSessionTest, AnEndRequestKeepsANewProfilesChangesInTheDataFolder) {
  // This is the application's standard data location, not the fixture's temporary folder, so files
  // from elsewhere may already be there and the test has to remove its own.
  const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  const auto kept = [&] { return data.entryList({QStringLiteral("unsaved profile *.kelvane")}, QDir::Files); };
  const QStringList before = kept();
  ASSERT_TRUE(session().New());
  ASSERT_TRUE(PassUntil(*window, [] { return kelvane.connected.load() && !kelvane.needs_full_read.load(); }));
  kelvane.image().at(img::kShiftLevel) = 6;
  kelvane.SetRpmInterval();
  window->EndOnRequest();
  QStringList after = kept();
  // Takes away what was there at the start: with A before and A, B after, B is left as the file
  // this request wrote.
  for (const QString& f : before) after.removeAll(f);
  ASSERT_EQ(after.size(), 1);
  EXPECT_EQ(Read(data.filePath(after[0]))["settings"]["shift_level"], 6);
  QFile::remove(data.filePath(after[0]));
}

}  // namespace
