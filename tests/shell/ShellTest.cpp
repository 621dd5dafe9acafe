// The main window, home panel and firmware dialog against the simulated hub,
// with the poll loop's passes driven by the test.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "device/CKelvane.h"
#include "editor/rules/SettingKeys.h"
#include "shell/Cfirmware_form.h"
#include "shell/Cprofile_form.h"
#include "shell/Kelvane.h"
#include "shell/KelvaneWorker.h"
#include "shell/Process.h"
#include "shell/widgets/MyControls.h"
#include "shell/profile/Backups.h"
#include "shell/profile/Journal.h"
#include "shell/profile/ProfileEdit.h"
#include "shell/widgets/Resources.h"
#include "sim/SimHub.h"
#include "tests/support/QtInput.h"

using namespace std::chrono;

namespace {

// A mouse event with its own global position, for dragging the window.
void Send(QWidget* w, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons buttons) {
  // Press, move and release events alike name the left button. What tells them apart is `buttons`,
  // the set still held during the event, so a release or a plain hover passes Qt::NoButton.
  QMouseEvent e(type, QPointF(local), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Gives test bytes that depend on their position: byte 0 is 5, byte 1 is 18, byte 19 is 252 % 241
// = 11. Since 241 is prime the sequence repeats only after 241 bytes, so neighbouring 52-byte
// packets differ and a misplaced one shows. Values stay within 0 to 240, which keeps them distinct
// from the 0xFF filling checked after the file's end.
QByteArray Pattern(int n) {
  QByteArray b(n, 0);
  for (int i = 0; i < n; ++i) b[i] = static_cast<char>((i * 13 + 5) % 241);
  return b;
}

// A window over its own link and simulated hub; passes run when the test says.
struct Rig {
  // Builds from the bottom up: the hub is set up and installed as the HID port, then the link is
  // made over the image, then the window over the link. With `worker` false nothing polls by
  // itself, and a test moves the program on by calling RunPass or PassUntil.
  explicit Rig(uint16_t release = sim::kFirmwareRelease, bool plugged = true, bool worker = false) {
    hub = std::make_shared<sim::SimHub>(release);
    hub->FillDemoConfiguration();
    hub->SetStatusRate(1000);
    hub->SetRestartDelay(milliseconds(30));
    // Unplugged before the link and the window exist, so the very first pass finds no hub.
    if (!plugged) hub->Unplug();
    SetHidPort(hub);
    link = std::make_unique<CKelvane>(&image);
    KelvaneOptions o;
    // The window is handed a bare pointer. The Rig keeps ownership of the link, which must outlive
    // the window.
    o.link = link.get();
    o.start_worker = worker;
    // Stands in for the dialog and reads `dialog` when called, so a test may set it after the Rig
    // is built. With none set the answer is false, the same as for a dialog closed before its
    // update completed. The captured `this` requires the Rig to stay where it was built.
    o.run_firmware_dialog = [this](Cfirmware_form& f) {
      ++dialogs;
      return dialog ? dialog(f) : false;
    };
    o.stop_companion = [this] { ++companion_stops; };
    o.firmware.file_path = (dir.path() + QStringLiteral("/can_1.bin")).toStdString();
    o.firmware.restart_wait_ms = 100;
    o.firmware.first_goahead_wait_ms = 2000;
    o.firmware.packet_goahead_wait_ms = 50;
    // The firmware code gets empty companion callbacks of its own, so an update leaves
    // `companion_stops` alone and the count covers just the window's own callback above.
    o.firmware.stop_companion = [] {};
    o.firmware.start_companion = [] {};
    window = std::make_unique<Kelvane>(QStringList{}, std::move(o));
    window->show();
  }
  // The window goes before the link it points to, and the port is cleared once both are gone.
  // Leaving this to the members' own destruction would clear the port while the window and link
  // still existed.
  ~Rig() {
    window.reset();
    link.reset();
    SetHidPort(nullptr);
  }
  void WriteFirmware(const QByteArray& bytes) {
    QFile f(dir.path() + QStringLiteral("/can_1.bin"));
    // A failed check marks the test as failed but returns from this helper alone; the calling test
    // carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Passes until `done` holds, within a bound.
  bool PassUntil(const std::function<bool()>& done, milliseconds limit = seconds(10)) {
    // The condition is tested after each pass, so at least one pass normally runs even if it
    // already holds. The limit is looked at between passes, so a slow pass can overrun it. No
    // events are processed here: a test that needs posted events delivered between passes does so
    // in `done`.
    const auto end = steady_clock::now() + limit;
    while (steady_clock::now() < end) {
      window->RunPass();
      if (done()) return true;
    }
    return false;
  }
  Chome_panel& home() { return window->panel_home; }

  QTemporaryDir dir;
  // Declared ahead of the link, which is given its address, so that it is destroyed after it.
  SKelvane_Flash image;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<CKelvane> link;
  std::unique_ptr<Kelvane> window;
  // Set by a test to play the user's part in the dialog. The lambdas capture the test's locals by
  // reference, so those locals must live as long as passes can call them.
  std::function<bool(Cfirmware_form&)> dialog;
  int dialogs = 0;
  int companion_stops = 0;
};

// Shows the dialog, presses its update control and runs the event loop until the phase is reached
// or 15 seconds pass. The wait tests its condition first, so a phase that already holds returns
// true at once. On a timeout the warning gives the phase and message the dialog was stuck in.
bool PressUpdateAndWait(Cfirmware_form& f, Cfirmware_form::Phase until) {
  f.show();
  Press(f.l[5]);
  const bool reached = QTest::qWaitFor([&] { return f.phase() == until; }, 15000);
  if (!reached) qWarning("dialog in phase %d: %s", static_cast<int>(f.phase()), qPrintable(f.Message()));
  return reached;
}

}  // namespace

// Qt Test runs the private slots in the order declared and takes a slot whose name ends in _data
// as the table of rows for the slot it is named after. The class has no fields; tests that need a
// window build their own Rig.
class ShellTest : public QObject {
  Q_OBJECT

 private slots:
  void registryHoldsEveryPanelInItsSlot();
  void connectScreenFollowsThePlug();
  void connectScreenIsNotRedrawnEveryPass();
  void aHubThatDoesNotAnswerIsNotShownAsConnected();
  void aHubThatGoesQuietWhileConnectedIsShownAsNotAnswering();
  void aHubWhoseLiveValuesStopStaysConnectedAndSaysSo();
  void versionDecidesTheDialog_data();
  void versionDecidesTheDialog();
  void closingTheDialogWithoutUpdatingEndsTheStudio();
  void completeUpdateWithTheUpdater();
  void anUpdateSavesTheSettingsFirstAndOffersThemBack();
  void aHubInItsUpdaterIsUpdatedOnlyWhenTheUserAgreesWithoutABackup();
  void refusedFileLeavesTheHubAlone_data();
  void refusedFileLeavesTheHubAlone();
  void dragKeepsTheGrabbedPointUnderThePointer_data();
  void dragKeepsTheGrabbedPointUnderThePointer();
  void closeButtonActsOnReleaseAndStopsTheCompanion();
  void minimiseButtonMinimises();
  void progressReportsDoNotPileUp();
  void reportsFasterThanTheIntervalAreHandledOncePerInterval();
  void aHeldReportIsHandledInsideAModalLoop();
  void frameIntervalFallsBackToSixtyHertz();
  void liveChangesPaintNothingBelowTheBackground();
  void workerRunsThePollLoopUntilTheWindowGoes();
  void terminatesOnlyThisUsersCopiesOfTheProgram();
  void secondInstanceReplacesTheFirst();
  void startupFailureIsReported_data();
  void startupFailureIsReported();
};

void ShellTest::registryHoldsEveryPanelInItsSlot() {
  Rig rig;
  Kelvane& w = *rig.window;
  // The position in this list is the slot number: the home panel is in slot 0, slot 10 is expected
  // to be empty and the lock panel is in slot 11. Moving a panel changes the index by which the
  // rest of the program finds it.
  const std::array<CPanel*, CCommon::kSlots> want = {
      &w.panel_home, &w.setting_panel, &w.clutch_panel, &w.encoder_panel, &w.keil_panel, &w.t80a_panel,
      &w.respond_led, &w.rpm_panel, &w.name_panel, &w.motec_panel, nullptr, &w.lock_panel};
  for (std::size_t i = 0; i < want.size(); ++i) QCOMPARE(CCommon::PanelPtrs[i], want[i]);
  for (CPanel* p : CCommon::PanelPtrs)
    if (p) QCOMPARE(p->parent, static_cast<QWidget*>(w.background));
  QCOMPARE(w.size(), QSize(1200, 700));
  QCOMPARE(w.windowTitle(), QStringLiteral("KELVANE"));
  QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
}

void ShellTest::connectScreenFollowsThePlug() {
  Rig rig(sim::kFirmwareRelease, /*plugged=*/false);
  Chome_panel& home = rig.home();
  QVERIFY(!home.IntroductionShown());  // hidden until the first report
  // V1 is what the label holds before a hub has been read, which is why other tests wait for it to
  // change.
  QCOMPARE(home.Version(), QStringLiteral("V1"));

  rig.window->RunPass();
  QVERIFY(home.IntroductionShown());
  // The minimise and close buttons stay in front of the connect screen.
  QCOMPARE(rig.window->background->childAt(1100, 20), static_cast<QWidget*>(home.l[1]));
  QCOMPARE(rig.window->background->childAt(1160, 20), static_cast<QWidget*>(home.l[2]));
  QCOMPARE(home.Version(), QStringLiteral("V1"));

  rig.hub->Plug();
  QVERIFY(rig.PassUntil([&] { return !home.IntroductionShown(); }));
  QCOMPARE(home.Version(), QStringLiteral("V3"));
  QCOMPARE(rig.dialogs, 0);
  // The full read ran and was handed over.
  QVERIFY(!rig.window->data_ready.load());
  // Comparing 28 * 50 = 1400 bytes from kNames onwards shows that the full read filled the link's
  // own image with the hub's contents, and that the screen did not merely change.
  const SKelvane_Flash hub_image = rig.hub->Configuration();
  QVERIFY(std::memcmp(rig.image.bytes() + img::kNames, hub_image.bytes() + img::kNames, 28 * 50) == 0);

  rig.hub->Unplug();
  QVERIFY(rig.PassUntil([&] { return home.IntroductionShown(); }));
  // Plugging in a second time has to go through the full read again; needs_full_read back at 0
  // shows that it finished.
  rig.hub->Plug();
  QVERIFY(rig.PassUntil([&] { return !home.IntroductionShown(); }));
  QCOMPARE(home.Version(), QStringLiteral("V3"));
  QCOMPARE(rig.link->needs_full_read.load(), uint8_t{0});
}

void ShellTest::aHubThatDoesNotAnswerIsNotShownAsConnected() {
  Rig rig;
  // At 8000 instead of the Rig's usual 1000, those 1000 reports go by eight times sooner, which
  // keeps the test short.
  rig.hub->SetStatusRate(8000);  // a lost reply is given up on after 1000 reports
  rig.hub->DropReplies(4);       // two full reads each lose GetCan's reply and its retry's
  Chome_panel& home = rig.home();
  QVERIFY(rig.PassUntil([&] { return home.HubSilentShown(); }));
  QVERIFY(home.IntroductionShown());
  QVERIFY(home.silent_note->isVisible());
  QCOMPARE(home.silent_note->text(), QStringLiteral("The hub does not answer. Unplug it and plug it in again."));
  // Nothing of the hub was shown as read.
  QVERIFY(!rig.window->data_ready.load());
  // A freshly constructed image is the reference for one that nothing has been read into.
  QVERIFY(std::memcmp(rig.image.bytes() + img::kNames, SKelvane_Flash().bytes() + img::kNames, 28 * 50) == 0);

  // The link keeps trying; once the hub answers the notice goes.
  QVERIFY(rig.PassUntil([&] { return !home.IntroductionShown(); }));
  // The silent notice and the connect screen are separate states, so both have to be seen to
  // clear.
  QVERIFY(!home.HubSilentShown());
  const SKelvane_Flash hub_image = rig.hub->Configuration();
  QVERIFY(std::memcmp(rig.image.bytes() + img::kNames, hub_image.bytes() + img::kNames, 28 * 50) == 0);
}

void ShellTest::aHubThatGoesQuietWhileConnectedIsShownAsNotAnswering() {
  Rig rig;
  rig.hub->SetStatusRate(500);
  Chome_panel& home = rig.home();
  QVERIFY(rig.PassUntil([&] { return !home.IntroductionShown(); }));
  // Differs from Unplug: the device is still present, so the program can notice the loss only by
  // the missing traffic.
  rig.hub->SetSilent(true);  // still plugged in; the stream and the replies stop
  QVERIFY(rig.PassUntil([&] { return home.HubSilentShown(); }));
  QVERIFY(home.IntroductionShown());
  QVERIFY(home.silent_note->isVisible());
  rig.hub->SetSilent(false);
  QVERIFY(rig.PassUntil([&] { return !home.IntroductionShown(); }));
  QVERIFY(!home.HubSilentShown());
}

void ShellTest::aHubWhoseLiveValuesStopStaysConnectedAndSaysSo() {
  Rig rig;
  rig.hub->SetStatusRate(500);
  Chome_panel& home = rig.home();
  QVERIFY(rig.PassUntil([&] { return !home.IntroductionShown(); }));
  QVERIFY(!home.StreamStoppedShown());
  // Taken before the reports stop. An unchanged count later shows that the link did not close and
  // reopen the hub to recover.
  const int opens = rig.hub->total_opens();
  rig.hub->SetStatusRate(0);  // the reports stop; commands are still answered
  QVERIFY(rig.PassUntil([&] { return home.StreamStoppedShown(); }));
  QVERIFY(home.stream_note->isVisible());
  QCOMPARE(home.stream_note->text(),
           QStringLiteral("The hub does not answer: its live values have stopped. Unplug it and plug it in again."));
  QVERIFY(!home.l[7]->isVisible());  // in place of the header's notes
  // The pages stay, and take changes; the hub is not read again meanwhile.
  rig.PassUntil([] { return false; }, milliseconds(CKelvane::kSilenceMs + 300));
  QVERIFY(!home.IntroductionShown());
  QVERIFY(!home.HubSilentShown());
  QCOMPARE(rig.hub->total_opens(), opens);
  // The change goes through the window's model, FlushWrites pushes it out, and the value is then
  // read from the simulated hub itself, which proves that commands still get through without the
  // reports.
  QVERIFY(rig.window->model().Set(settings::At(img::kLedBrightness), uint8_t{77}));
  QVERIFY(rig.link->FlushWrites());
  QCOMPARE(rig.hub->Configuration().at(img::kLedBrightness), uint8_t{77});
  rig.hub->SetStatusRate(500);
  QVERIFY(rig.PassUntil([&] { return !home.StreamStoppedShown(); }));
  QVERIFY(home.l[7]->isVisible());
}

namespace {
// An event filter that counts the paint events of the widget it is installed on. It returns false
// so that the widget still receives the event and paints as usual. Qt drops a filter that is
// destroyed before the widget it watches, so a counter may be declared after the Rig.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    paints += e->type() == QEvent::Paint;
    return false;
  }
};
}  // namespace

void ShellTest::connectScreenIsNotRedrawnEveryPass() {
  Rig rig(sim::kFirmwareRelease, false);
  PaintCounter counter;
  rig.home().l[9]->installEventFilter(&counter);
  rig.window->RunPass();
  // The connect screen has to be painted once first, and the short wait lets trailing repaints
  // finish; otherwise they would be counted against the passes below.
  QTRY_VERIFY(counter.paints > 0);
  QTest::qWait(50);
  counter.paints = 0;
  for (int i = 0; i < 10; ++i) {
    rig.window->RunPass();
    // A repaint requested by the pass is delivered here, so a needless one shows up in the count
    // instead of staying in the queue.
    QCoreApplication::processEvents();
  }
  QCOMPARE(counter.paints, 0);
  QVERIFY(rig.home().IntroductionShown());
}

void ShellTest::versionDecidesTheDialog_data() {
  QTest::addColumn<int>("release");
  QTest::addColumn<QString>("label");
  QTest::addColumn<bool>("dialog");
  // The label follows the high byte of the release: 0x0301 gives 3 and 0x0001 gives 0. The dialog
  // depends on the whole number, which is why 0x0300 and 0x0301 share the label V3 but differ in
  // the last column.
  QTest::newRow("0x0300") << 0x0300 << "V3" << false;
  QTest::newRow("0x0301") << 0x0301 << "V3" << true;
  QTest::newRow("0x0400") << 0x0400 << "V4" << true;
  QTest::newRow("updater") << 1 << "V0" << true;
}

void ShellTest::versionDecidesTheDialog() {
  QFETCH(int, release);
  QFETCH(QString, label);
  QFETCH(bool, dialog);
  Rig rig(static_cast<uint16_t>(release));
  rig.dialog = [](Cfirmware_form&) { return true; };  // as if updated
  // Leaving V1 means that a hub was seen. The updater row ends at V0, so it passes this wait too.
  QVERIFY(rig.PassUntil([&] { return rig.home().Version() != QStringLiteral("V1"); }));
  QCOMPARE(rig.home().Version(), label);
  QCOMPARE(rig.dialogs, dialog ? 1 : 0);
  QCOMPARE(rig.link->updating.load(), uint8_t{dialog});
  if (dialog) {
    // Other firmware is never read.
    for (const HidData_t& f : rig.hub->ReceivedFrames()) QVERIFY(f.command != 17);
  }
}

void ShellTest::closingTheDialogWithoutUpdatingEndsTheStudio() {
  Rig rig(0x0301);
  // The real modal dialog, closed by its close button once it is up.
  rig.dialog = [](Cfirmware_form& f) {
    // exec blocks until the dialog closes, so the click has to be queued beforehand; a zero timer
    // fires once the dialog's own loop runs. Naming the dialog as context drops the call if the
    // dialog is gone.
    QTimer::singleShot(0, &f, [&f] {
      Press(f.l[2]);
      Release(f.l[2]);
    });
    f.exec();
    return f.Completed();
  };
  QVERIFY(rig.window->isVisible());
  QVERIFY(rig.PassUntil([&] { return rig.dialogs > 0; }));
  QVERIFY(!rig.window->isVisible());
  // Offering the update and declining it must not send the hub a single frame.
  QVERIFY(rig.hub->ReceivedFrames().empty());
  QCOMPARE(rig.companion_stops, 0);  // only the close button of the studio stops it
}

void ShellTest::completeUpdateWithTheUpdater() {
  Rig rig(0x0301);
  const QByteArray file = Pattern(3000);
  rig.WriteFirmware(file);
  rig.hub->SetUpdatedRelease(sim::kFirmwareRelease);
  int bar = 0;
  rig.dialog = [&](Cfirmware_form& f) {
    if (!PressUpdateAndWait(f, Cfirmware_form::Phase::kFinished)) return false;
    // Read while the dialog is still up in its finished phase, before the next press closes it.
    bar = f.BarWidth();
    Press(f.l[5]);  // "Finished" closes the dialog
    return f.Completed() && !f.isVisible();
  };
  QVERIFY(rig.PassUntil([&] { return rig.dialogs > 0; }));
  QVERIFY(rig.window->isVisible());
  QCOMPARE(bar, 305);
  QCOMPARE(rig.link->updating.load(), uint8_t{0});

  const sim::FirmwareTransfer fw = rig.hub->Firmware();
  QVERIFY(fw.ended);
  // The file plus 4096 bytes, rounded up to whole packets of 52: 7147 / 52 gives 137. Packets are
  // numbered from 0 to 137 inclusive, so 138 are expected in the list.
  const int packetnum = (3000 + 4096 + 51) / 52;
  QCOMPARE(fw.packet_count, packetnum);
  QCOMPARE(static_cast<int>(fw.packets.size()), packetnum + 1);
  for (const sim::FirmwarePacket& p : fw.packets) {
    QVERIFY(p.index >= 0 && p.index <= packetnum);
    for (int i = 0; i < 52; ++i) {
      const int at = p.index * 52 + i;
      // Past the end of the file each byte must be 0xFF. Packet 57 covers bytes 2964 to 3015, so
      // its first 36 bytes come from the 3000-byte file and its last 16 are filling.
      const uint8_t want = at < file.size() ? static_cast<uint8_t>(file[at]) : 0xFF;
      QCOMPARE(p.bytes[i], want);
    }
  }

  // The restarted hub is found again with its new firmware and read.
  QVERIFY(rig.PassUntil([&] {
    return rig.link->connected.load() && rig.link->revision.load() == 0x0300 &&
           rig.link->needs_full_read.load() == 0;
  }));
  QCOMPARE(rig.home().Version(), QStringLiteral("V3"));
  // Still one: the restarted hub has the release that needs no update, so finding it again must
  // not open the dialog a second time.
  QCOMPARE(rig.dialogs, 1);
}

// The settings are read and saved before the first frame of the transfer;
// the update resets them, and once the hub is read on its new firmware the
// plan back to the backup is offered and restores every setting.
void ShellTest::anUpdateSavesTheSettingsFirstAndOffersThemBack() {
  Rig rig(0x0301);
  rig.WriteFirmware(Pattern(3000));
  rig.hub->SetUpdatedRelease(sim::kFirmwareRelease);
  const SKelvane_Flash before = rig.hub->Configuration();
  // Only the bytes that belong to a settings key are overwritten with factory values; the rest of
  // the image stays as it was. This is what the simulated hub will hold after the transfer, so
  // restoring has something to do.
  SKelvane_Flash reset = before;
  const SKelvane_Flash factory = profile::FactoryProfile().image;
  for (const settings::Key& k : settings::Keys()) std::memcpy(reset.bytes() + k.offset, factory.bytes() + k.offset, k.width);
  rig.hub->SetConfigurationAfterUpdate(reset);
  const std::string hub = "sim-hub-0";
  const std::string folder = rig.window->history().data_folder();
  std::set<std::string> backups;  // those of earlier runs: the folder keeps the newest 50
  // The path identifies a backup. Those already in the folder are noted so that the ones made by
  // this run can be picked out afterwards.
  for (const auto& b : profile::ListBackups(folder, hub)) backups.insert(b.path);
  QString releases;
  rig.dialog = [&](Cfirmware_form& f) {
    releases = f.Releases();
    if (!PressUpdateAndWait(f, Cfirmware_form::Phase::kFinished)) return false;
    Press(f.l[5]);
    return f.Completed();
  };
  int offers = 0;
  QString title, restored;
  // Replaces the showing of the profile form, so the test can press Restore and wait for the
  // result itself. A failed check in here returns from this function, not from the test.
  rig.window->profile_panel.run_form = [&](Cprofile_form& f) {
    ++offers;
    title = f.windowTitle();
    QCOMPARE(f.phase(), Cprofile_form::Phase::kPlan);
    f.l[6]->Click();  // "Restore"
    QVERIFY(QTest::qWaitFor([&] { return f.phase() == Cprofile_form::Phase::kResult; }, 10000));
    restored = f.Message();
  };
  QVERIFY(rig.PassUntil([&] {
    // PassUntil delivers no events of its own, so they are run here between passes. The bound is
    // 20 seconds because a backup, a transfer, a restart and a second read all come before the
    // offer.
    QCoreApplication::processEvents();
    return offers > 0;
  }, seconds(20)));
  QVERIFY2(releases.contains(QLatin1String("firmware 0x0301; can_1.bin gives it 0x0300")), qPrintable(releases));
  QVERIFY(releases.contains(QLatin1String("saved first")));
  // The backup holds what the hub held, and was taken before any firmware frame.
  std::vector<profile::Backup> made;
  for (const auto& b : profile::ListBackups(folder, hub))
    if (!backups.count(b.path)) made.push_back(b);
  QVERIFY(!made.empty());
  const profile::LoadResult kept = profile::LoadFile(made.front().path, 1252);
  QVERIFY(kept.profile);
  // The header must carry the release the settings were read from, not the one the update
  // installs.
  QCOMPARE(kept.profile->header.firmware_release, 0x0301);
  for (const settings::Key& k : settings::Keys())
    QVERIFY2(std::memcmp(kept.profile->image.bytes() + k.offset, before.bytes() + k.offset, k.width) == 0, k.Path().c_str());
  // Finds the last frame with command 17 ahead of the first with command 16. For commands 17, 17,
  // 16, 16, 17 the results are 1 and 2, since both stop changing once the first 16 is seen. Zero
  // stands for not found, so the check below requires both to be above it.
  std::size_t last_read = 0, first_firmware = 0;
  const auto frames = rig.hub->ReceivedFrames();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].command == 17 && !first_firmware) last_read = i;
    if (frames[i].command == 16 && !first_firmware) first_firmware = i;
  }
  QVERIFY(last_read > 0 && first_firmware > last_read);
  // Offered back, and put back in every setting.
  QCOMPARE(offers, 1);
  QCOMPARE(title, QStringLiteral("After the firmware update"));
  QVERIFY2(restored.startsWith(QLatin1String("Restored:")), qPrintable(restored));
  // Compared key by key with the image taken before the update, so bytes outside the settings may
  // differ.
  const SKelvane_Flash now = rig.hub->Configuration();
  for (const settings::Key& k : settings::Keys())
    QVERIFY2(std::memcmp(now.bytes() + k.offset, before.bytes() + k.offset, k.width) == 0, k.Path().c_str());
}

// In its updater the hub holds no settings to read: the dialog says so
// before anything is sent, and updates only on a second press.
void ShellTest::aHubInItsUpdaterIsUpdatedOnlyWhenTheUserAgreesWithoutABackup() {
  Rig rig(sim::kUpdaterRelease);
  rig.WriteFirmware(Pattern(3000));
  rig.hub->SetUpdatedRelease(sim::kFirmwareRelease);
  QString asked, caption;
  bool nothing_sent = false;
  rig.dialog = [&](Cfirmware_form& f) {
    if (!PressUpdateAndWait(f, Cfirmware_form::Phase::kOffer)) return false;
    asked = f.Message();
    caption = f.l[6]->text();
    // Recorded while the question is on screen. After the second press frames are sent, and the
    // check would come too late.
    nothing_sent = rig.hub->ReceivedFrames().empty();
    Press(f.l[5]);
    if (!QTest::qWaitFor([&] { return f.phase() == Cfirmware_form::Phase::kFinished; }, 15000)) return false;
    Press(f.l[5]);
    return f.Completed();
  };
  QVERIFY(rig.PassUntil([&] { return rig.dialogs > 0; }));
  QVERIFY2(asked.contains(QLatin1String("could not be saved first")), qPrintable(asked));
  QCOMPARE(caption, QStringLiteral("Update Without Backup"));
  QVERIFY(nothing_sent);
  QVERIFY(rig.hub->Firmware().ended);
}

void ShellTest::refusedFileLeavesTheHubAlone_data() {
  QTest::addColumn<int>("size");  // -1: no file
  QTest::newRow("missing") << -1;
  QTest::newRow("empty") << 0;
  // One byte over the limit, the smallest size that has to be refused as too large.
  QTest::newRow("too large") << static_cast<int>(kFirmwareMaxFile + 1);
}

void ShellTest::refusedFileLeavesTheHubAlone() {
  QFETCH(int, size);
  Rig rig(0x0301);
  // A size of 0 still creates the file, which keeps an empty file apart from a missing one.
  if (size >= 0) rig.WriteFirmware(Pattern(size));
  QString message;
  bool offered_again = false;
  rig.dialog = [&](Cfirmware_form& f) {
    // The offer phase alone is not proof, since the dialog can be in it before the file has been
    // looked at. Waiting for the message to stop beginning with "New" makes sure the refusal is
    // what gets read.
    offered_again = PressUpdateAndWait(f, Cfirmware_form::Phase::kOffer) &&
                    QTest::qWaitFor([&] { return !f.Message().startsWith(QLatin1String("New")); }, 5000);
    message = f.Message();
    f.close();
    return f.Completed();
  };
  QVERIFY(rig.PassUntil([&] { return rig.dialogs > 0; }));
  QVERIFY(offered_again);
  QVERIFY2(message.contains(QLatin1String("firmware file")), qPrintable(message));
  for (const HidData_t& f : rig.hub->ReceivedFrames()) QVERIFY(f.command != 16);
  // A refusal leaves the update incomplete, so closing the dialog ends the program as it does when
  // the user declines.
  QVERIFY(!rig.window->isVisible());
}

void ShellTest::dragKeepsTheGrabbedPointUnderThePointer_data() {
  QTest::addColumn<int>("control");  // home panel entry; -1 the background plate
  QTest::addColumn<QPoint>("grab");
  QTest::addColumn<QPoint>("offset");  // pointer minus corner
  // The offset is the grabbed point plus the control's own place in the window. For this row (305,
  // 40) - (100, 20) puts the control at (205, 20); the connect screen sits at (1, 1) and the
  // background at (0, 0).
  QTest::newRow("product name") << 4 << QPoint(100, 20) << QPoint(305, 40);
  QTest::newRow("connect screen") << 9 << QPoint(50, 60) << QPoint(51, 61);
  QTest::newRow("background") << -1 << QPoint(600, 650) << QPoint(600, 650);
}

void ShellTest::dragKeepsTheGrabbedPointUnderThePointer() {
  QFETCH(int, control);
  QFETCH(QPoint, grab);
  QFETCH(QPoint, offset);
  Rig rig(sim::kFirmwareRelease, false);
  rig.window->RunPass();  // connect screen up
  rig.window->move(100, 100);
  QWidget* c = control < 0 ? static_cast<QWidget*>(rig.window->background)
                           : static_cast<QWidget*>(rig.home().l[control]);
  Send(c, QEvent::MouseButtonPress, grab, c->mapToGlobal(grab), Qt::LeftButton);
  for (const QPoint pointer : {QPoint(700, 500), QPoint(420, 333)}) {
    // The local position is worked out anew for each move because the window has moved since the
    // last one. With the pointer at (700, 500) and an offset of (305, 40) the window's corner must
    // land on (395, 460).
    Send(c, QEvent::MouseMove, c->mapFromGlobal(pointer), pointer, Qt::LeftButton);
    QCOMPARE(rig.window->pos(), pointer - offset);
  }
  Send(c, QEvent::MouseButtonRelease, grab, c->mapToGlobal(grab), Qt::NoButton);
  const QPoint rest = rig.window->pos();
  // With no button held a move is a plain hover, and the window has to stay where the release left
  // it.
  Send(c, QEvent::MouseMove, QPoint(5, 5), QPoint(900, 900), Qt::NoButton);
  QCOMPARE(rig.window->pos(), rest);
}

void ShellTest::closeButtonActsOnReleaseAndStopsTheCompanion() {
  {
    Rig rig;
    MyLabel* close = rig.home().l[2];
    Press(close);
    QCOMPARE(rig.companion_stops, 0);
    QVERIFY(rig.window->isVisible());
    Release(close, QPoint(300, 300));  // released after moving off the button
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.companion_stops, 1);
  }
  {
    Rig rig;
    // Closing the window by other means must leave the companion running.
    rig.window->close();
    QCOMPARE(rig.companion_stops, 0);
  }
}

void ShellTest::minimiseButtonMinimises() {
  Rig rig;
  Press(rig.home().l[1]);
  Release(rig.home().l[1]);
  QVERIFY(rig.window->windowState() & Qt::WindowMinimized);
}

void ShellTest::progressReportsDoNotPileUp() {
  KelvaneWorker worker;
  int handled = 0;
  worker.progress_changed = [&] { ++handled; };
  std::thread busy([&] {
    for (int i = 0; i < 1000; ++i) worker.ReportProgress();
  });
  // The thread is joined before any event is processed, so all 1000 reports meet a main thread
  // that has handled none. One is queued and the other 999 are merged into it.
  busy.join();
  QCoreApplication::processEvents();
  QCOMPARE(handled, 1);
  QCOMPARE(worker.Coalesced(), uint64_t{999});
  worker.ReportProgress();  // once handled, the next report goes through
  QCoreApplication::processEvents();
  QCOMPARE(handled, 2);
}

void ShellTest::reportsFasterThanTheIntervalAreHandledOncePerInterval() {
  KelvaneWorker worker;
  constexpr auto kInterval = milliseconds(40);
  worker.SetShortestInterval(kInterval);
  // Written by the reporting thread and read by the handler, hence atomic. `seen` and `handled_at`
  // are touched on the main thread alone and need no lock.
  std::atomic<int> value{0};
  int seen = -1;
  std::vector<steady_clock::time_point> handled_at;
  worker.progress_changed = [&] {
    seen = value.load();
    handled_at.push_back(steady_clock::now());
  };

  // After a quiet spell a report is handled at once, not at an interval's end.
  worker.ReportProgress();
  QCoreApplication::processEvents();
  QCOMPARE(handled_at.size(), std::size_t{1});

  // Reports every 0.2 ms for about 0.4 s: every value reaches the worker's
  // state, and the handler sees the last one.
  constexpr int kLast = 2000;
  std::atomic<bool> done{false};
  std::thread busy([&] {
    for (int i = 1; i <= kLast; ++i) {
      value.store(i);
      worker.ReportProgress();
      std::this_thread::sleep_for(microseconds(200));
    }
    done.store(true);
  });
  QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
  busy.join();
  // The last report may still be held back when the thread ends, so this waits for it. Losing it
  // would leave the screen showing an old value.
  QTRY_COMPARE(seen, kLast);
  const std::size_t handled = handled_at.size();
  // About 0.4 s at 40 ms allows some ten calls. Three is a loose floor for a slow machine, while
  // the spacing check below is the strict one.
  QVERIFY(handled >= 3);
  for (std::size_t i = 1; i < handled; ++i)
    QVERIFY2(handled_at[i] - handled_at[i - 1] >= kInterval - milliseconds(1),
             qPrintable(QStringLiteral("handled %1 ms after the one before")
                            .arg(duration<double, std::milli>(handled_at[i] - handled_at[i - 1]).count())));
  // More than 1000 of the reports must have been merged, which shows that they were held back and
  // not handled one by one.
  QVERIFY(worker.Coalesced() > std::size_t(kLast / 2));

  // Once an interval has passed without one, a report is handled at once again.
  QTest::qWait(3 * int(kInterval.count()));
  // Nothing more was handled during the three quiet intervals, so no report was left over to be
  // delivered twice.
  QCOMPARE(handled_at.size(), handled);
  worker.ReportProgress();
  QCoreApplication::processEvents();
  QCOMPARE(handled_at.size(), handled + 1);
}

void ShellTest::aHeldReportIsHandledInsideAModalLoop() {
  // The handler may open a dialog (the forced firmware update) when it is
  // called at an interval's end; the reports held back meanwhile still reach
  // it from the dialog's own loop.
  KelvaneWorker worker;
  worker.SetShortestInterval(milliseconds(20));
  int calls = 0;
  bool modal_timed_out = false;
  worker.progress_changed = [&] {
    ++calls;
    // The first call reports again and returns, so the second comes at an interval's end. That one
    // reports once more and then blocks in its own loop, where the third call has to arrive. The
    // third returns here without reporting, which ends the chain.
    if (calls > 2) return;
    worker.ReportProgress();  // held back until the interval's end
    if (calls == 1) return;
    QEventLoop modal;
    // Bounds the wait, so that a report which does not get through fails the test instead of
    // hanging it.
    QTimer::singleShot(5000, &modal, [&] {
      modal_timed_out = true;
      modal.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
      if (calls > 2) modal.quit();
    });
    poll.start(5);
    modal.exec();
  };
  worker.ReportProgress();
  QTRY_VERIFY_WITH_TIMEOUT(calls > 2 || modal_timed_out, 10000);
  QVERIFY(!modal_timed_out);
}

void ShellTest::frameIntervalFallsBackToSixtyHertz() {
  // 1000 / 60 is 16.7, rounded up to 17 ms. With no screen to ask, that is the value to expect.
  QCOMPARE(FrameInterval(nullptr), milliseconds(17));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const milliseconds frame = FrameInterval(screen);
    QVERIFY(frame >= milliseconds(1) && frame <= milliseconds(34));
  }
}

void ShellTest::liveChangesPaintNothingBelowTheBackground() {
  // The background covers the window: a plate changing on it paints the
  // background under it, never the window's own key colour.
  Rig rig;
  QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
  QVERIFY(rig.PassUntil([&] { return !rig.home().IntroductionShown(); }));
  // Lets the repaints from hiding the connect screen finish before the counters are installed,
  // since those may well reach the window itself.
  QTest::qWait(50);
  PaintCounter on_window, on_background, on_reading;
  rig.window->installEventFilter(&on_window);
  rig.window->background->installEventFilter(&on_background);
  MyLabel* rpm = rig.window->setting_panel.l[45];
  rpm->installEventFilter(&on_reading);
  // Each value changes the text, and none ends like the one before, so an old reading cannot
  // satisfy the wait. The reading's counter is cleared each time to require a fresh paint per
  // value.
  for (uint8_t v : {10, 20, 30}) {
    rig.hub->SetLive(56, v);
    QVERIFY(rig.PassUntil([&] { return rpm->text().endsWith(QString::number(v)); }));
    QTRY_VERIFY(on_reading.paints > 0);
    on_reading.paints = 0;
  }
  QVERIFY(on_background.paints > 0);
  QCOMPARE(on_window.paints, 0);
}

void ShellTest::workerRunsThePollLoopUntilTheWindowGoes() {
  // Held by pointer so that the window can be destroyed in mid-test while the link stays alive to
  // be asked about it.
  auto rig = std::make_unique<Rig>(sim::kFirmwareRelease, true, /*worker=*/true);
  // Here the worker makes the passes; the test merely runs the event loop while it waits, so that
  // the worker's reports can reach the window.
  QTRY_COMPARE_WITH_TIMEOUT(rig->home().Version(), QStringLiteral("V3"), 10000);
  QTRY_VERIFY_WITH_TIMEOUT(rig->window->kelvane_worker.Delivered() > 5, 5000);
  QVERIFY(!rig->home().IntroductionShown());
  const auto started = steady_clock::now();
  rig->window.reset();  // stops the loop and waits for it
  // Generous: tearing down the whole window is slow under the sanitizers;
  // the loop's own stop is timed closely in the device tests.
  QVERIFY(steady_clock::now() - started < seconds(5));
  QVERIFY(rig->link->StopRequested());
}

void ShellTest::terminatesOnlyThisUsersCopiesOfTheProgram() {
  QTemporaryDir dir;
  // A copy of the sleep program under another path gives two processes with the same contents that
  // differ just in the file they were started from.
  const QString copy = dir.path() + QStringLiteral("/talvix telemetry");
  QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), copy));
  QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QProcess target, bystander;
  target.start(copy, {QStringLiteral("30")});
  bystander.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
  QVERIFY(target.waitForStarted());
  QVERIFY(bystander.waitForStarted());

  const auto found = process::FindByExecutable(copy);
  QCOMPARE(found.size(), std::size_t{1});
  QCOMPARE(found[0], static_cast<pid_t>(target.processId()));
  QVERIFY(process::TerminateByExecutable(copy));
  QVERIFY(target.waitForFinished(3000));
  QCOMPARE(bystander.state(), QProcess::Running);  // same name elsewhere: untouched
  // The bystander would otherwise run on for its 30 seconds, past the end of the test.
  bystander.kill();
  bystander.waitForFinished();

  // A program that does not exist must be reported as not started.
  QVERIFY(!process::Start(dir.path() + QStringLiteral("/absent")));
}

void ShellTest::secondInstanceReplacesTheFirst() {
  QTemporaryDir dir;
  // Both instances are started from this same private copy, away from the place the program was
  // built in.
  const QString demo = dir.path() + QStringLiteral("/kelvane-demo");
  QVERIFY(QFile::copy(QStringLiteral(KELVANE_DEMO_PATH), demo));
  QVERIFY(QFile::setPermissions(demo, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QVERIFY(QFile::link(resources::ImagesDir(), dir.path() + QStringLiteral("/images")));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the child processes open windows without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess first, second;
  first.setProcessEnvironment(env);
  second.setProcessEnvironment(env);
  first.start(demo, {});
  QVERIFY(first.waitForStarted());
  // Waiting in vain is the success here: a false result means that the process was still alive
  // after 1.5 seconds.
  QVERIFY(!first.waitForFinished(1500));  // up and running
  second.start(demo, {});
  QVERIFY(second.waitForStarted());
  QVERIFY(first.waitForFinished(10000));
  // It ended itself on the request, well before it would have been killed.
  QCOMPARE(first.exitStatus(), QProcess::NormalExit);
  QCOMPARE(first.exitCode(), 0);
  QVERIFY(!second.waitForFinished(1000));
  QCOMPARE(second.state(), QProcess::Running);
  second.kill();
  second.waitForFinished();
}

void ShellTest::startupFailureIsReported_data() {
  QTest::addColumn<QString>("leave_out");  // "images": the whole folder
  QTest::addColumn<QString>("named");
  QTest::newRow("no picture folder") << "images" << "images";
  // Leaves out the same folder as the row above but looks for the other place in the message, so
  // the error has to name both.
  QTest::newRow("no picture folder, installed one named too") << "images" << "/share/kelvane/images";
  QTest::newRow("one picture missing") << "home.png" << "home.png";
}

void ShellTest::startupFailureIsReported() {
  QFETCH(QString, leave_out);
  QFETCH(QString, named);
  QTemporaryDir dir;
  const QString demo = dir.path() + QStringLiteral("/kelvane-demo");
  QVERIFY(QFile::copy(QStringLiteral(KELVANE_DEMO_PATH), demo));
  QVERIFY(QFile::setPermissions(demo, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // With "images" no folder is made at all. Otherwise every picture but the named one is copied,
  // so the missing file is the one thing wrong.
  if (leave_out != QLatin1String("images")) {
    QDir().mkpath(dir.path() + QStringLiteral("/images"));
    for (const QString& name : resources::StudioPictures())
      if (name != leave_out) QVERIFY(QFile::copy(resources::ImagePath(name), dir.path() + "/images/" + name));
  }
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(demo, {});
  // The program has to give up by itself. One that kept running without its pictures would fail
  // here after 20 seconds.
  QVERIFY(p.waitForFinished(20000));
  QVERIFY(p.exitCode() != 0);
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  QVERIFY2(err.contains(named), qPrintable(err));
}

// Supplies main with an application object, which the widgets need. The generated file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
