#include "shell/Kelvane.h"

#include "device/Hubs.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/BenchButton.h"

#include <QTimer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QScreen>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "device/CKelvane.h"
#include "editor/widgets/Cconfirm_form.h"
#include "editor/widgets/Look.h"
#include "lights/color/LedColorEdit.h"
#include "shell/Cchoice_form.h"
#include "shell/Cfirmware_form.h"
#include "shell/Cprofile_form.h"
#include "shell/Process.h"
#include "shell/ProfileSession.h"
#include "shell/Translate.h"
#include "shell/Wiring.h"
#include "shell/widgets/Language.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"
#include "shell/widgets/Resources.h"
#include "shell/widgets/TextFitting.h"
#include "shell/widgets/WindowShape.h"

std::chrono::milliseconds FrameInterval(const QScreen* screen) {
  double hz = screen ? screen->refreshRate() : 0;
  if (!(hz >= 30 && hz <= 1000)) hz = 60;
  return std::chrono::milliseconds(std::max(1L, std::lround(1000 / hz)));
}

Kelvane::Kelvane(const QStringList& /*args: there are no options*/, KelvaneOptions options)
    : link_(options.link ? options.link : &kelvane), options_(std::move(options)), model_(*link_) {
  // The Chinese texts the panels and Translate() give first are replaced
  // before the window shows: they are not measured (the plates that keep
  // one are fitted when the constructor ends).
  // In Chinese they are the texts shown, measured as they are set, so that
  // the layouts following them see their widths.
  std::optional<text_fitting::Postponement> postpone;
  if (!options_.fit_texts_at_once && language::Current() == QLatin1String(language::kEnglish)) postpone.emplace();
  // 1. The model (its full-read flag clear), the registry and the worker are members.
  if (options_.firmware.file_path.empty()) options_.firmware.file_path = resources::FilePathText(resources::FirmwarePath());
  if (!options_.firmware.stop_companion) options_.firmware.stop_companion = [] { process::StopCompanion(); };
  if (!options_.firmware.start_companion) options_.firmware.start_companion = [] { process::StartCompanion(); };
  if (!options_.stop_companion) options_.stop_companion = [] { process::StopCompanion(); };
  if (!options_.quit) options_.quit = [] { QCoreApplication::exit(0); };

  // 2, 3. Fixed properties, centred, see-through where no plate is.
  InitializeComponent();
  Transparent(this);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

  // 4. The registry.
  CCommon::PanelPtrs.fill(nullptr);

  // 5. The background plate, parent of every panel.
  background = look::Plate(this, {0, 0, 1200, 700}, look::Picture(QStringLiteral("home.png")));
  // Its picture covers the window without a see-through pixel: nothing
  // below it is painted when a plate on it changes.
  background->setAttribute(Qt::WA_OpaquePaintEvent);

  // 6. The panels; the settings page last, as it wires itself to the others.
  panel_home.stop_companion = options_.stop_companion;
  AddPanel(CCommon::kHome, panel_home);
  AddPanel(CCommon::kClutch, clutch_panel);
  AddPanel(CCommon::kKeil, keil_panel);
  AddPanel(CCommon::kT80a, t80a_panel);
  AddPanel(CCommon::kEncoder, encoder_panel);
  AddPanel(CCommon::kRespondLed, respond_led);
  AddPanel(CCommon::kRpm, rpm_panel);
  AddPanel(CCommon::kName, name_panel);
  AddPanel(CCommon::kMotec, motec_panel);
  AddPanel(CCommon::kLock, lock_panel);
  setting_panel.names_page = [this] { return name_panel.base; };
  setting_panel.show_rpm = [this] { rpm_panel.Show(); };
  setting_panel.drag_window = [this](MyLabel* plate) { panel_home.Attach(plate); };
  AddPanel(CCommon::kSetting, setting_panel);

  // 7. Colour slots and palettes of the four colour editors.
  WireColorEditors(setting_panel, t80a_panel.led_panel, keil_panel.led_panel, respond_led.led_panel, rpm_panel);

  // 8. The poll loop, its handler attached before it starts.
  kelvane_worker.progress_changed = [this] { LinkProgressChanged(); };
  if (options_.start_worker) {
    // The live values change at most once per frame of the screen; reports
    // coming faster are shown together, the newest values always among them.
    kelvane_worker.SetShortestInterval(FrameInterval(screen()));
    kelvane_worker.Start(
        [this] { LinkDoWork(*link_, model_.FullReadDone(), [this] { kelvane_worker.ReportProgress(); }); },
        [this] { link_->RequestStop(); });
  }

  // 9. The MoTeC mode box and the gear button.
  setting_panel.show_motec = [this] { ShowMotec(); };
  setting_panel.show_lock = [this] { ShowLock(); };
  WireNamesPage(name_panel, setting_panel);
  // Profiles: the pages show what a restore read back.
  profile_panel.Set(setting_panel.base, model_, this);
  // The input bench test, opened from the header; the connect screen covers both.
  bench_page.Set(background);
  bench_button = AddBenchButton(background, [this] { ShowBenchTest(); });
  profile_panel.history = &history_;
  setting_panel.motec_hub.before_switch = [this] {
    const auto why = history_.BackUp("protocol switch");
    if (!why) return true;
    return Cconfirm_form::Ask(this, tr("Switch without a backup?"),
                              tr("What the hub holds could not be saved first (%1), so this switch could not be "
                                 "undone. Switch anyway?")
                                  .arg(*why),
                              tr("Switch Anyway"));
  };
  history_.report = [this](const QString& why) {
    // Said once, without stopping the edit that found it.
    auto* form = new Cprofile_form(tr("History"), why, {}, false, this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setModal(false);
    form->show();
  };

  // 10. The shown texts, and the language choice of the settings panel.
  lock_panel.choose_language = [this](const QString& lang) {
    if (SetLanguage(lang) && options_.remember_language) options_.remember_language(lang);
  };
  Translate();

  // A profile file in place of a hub: the connect screen's buttons, the header while one is open.
  profile_session_ = std::make_unique<ProfileSession>(*this, *link_, options_.offline_hub);

  // Several hubs: the chip left of the window buttons, over the racing-only note.
  hub_picker.Set(background, *link_, panel_home.l[1]->x() - 10);
  hub_picker.choose = [this](const std::string& identity) { SwitchHub(identity); };
  hub_picker.hidden = [this] { return profile_session_ && profile_session_->IsOpen(); };
  hub_picker.shown_changed = [this](bool shown) { panel_home.l[8]->setVisible(!shown); };
  hub_picker.set_title = [this](const QString& title) {
    if (windowTitle() != title) setWindowTitle(title);
  };
  hub_picker.open_user_name = [this]() -> std::string {
    if (Switching() || link_->OpenHub().path != read_path_) return {};
    return ansi::DecodeNameField(model_.Image().bytes() + img::kUserName, ansi::AnsiCodePage());
  };
  hub_picker.waiting = [this](const QString& text) {
    if (!Switching()) panel_home.SetOpening(text);
  };
  panel_home.on_top = [this] { return hub_picker.Plates(); };
  hub_picker.Refresh();

  // 11. The keyboard: Tab goes through each page as it is laid out.
  WireKeyboard();
}

std::vector<MyLabel*> Kelvane::SettingsTabOrder() {
  auto& l = setting_panel.l;
  std::vector<MyLabel*> order = {bench_button, l[3], l[4], panel_home.l[1], panel_home.l[2]};
  // The RPM bar and the trigger LEDs at the wheel's top, then the buttons,
  // toggles, paddles and knobs by their numbers.
  for (int n : {46, 31, 32, 33, 34}) order.push_back(l[n]);
  for (int n = 13; n <= 24; ++n) order.push_back(l[n]);
  for (Ctrackbar* bar : {&setting_panel.led_brightness, &setting_panel.button_brightness}) {
    order.push_back(bar->minus);
    order.push_back(bar->add);
  }
  order.push_back(profile_panel.undo_button);  // shown while a restore can be undone
  order.push_back(profile_panel.export_button);
  order.push_back(profile_panel.import_button);
  order.push_back(l[51]);
  // The status column: the CAN bit rate's list, then the mode box (of each
  // view, one shown): its title bar opens the MoTeC panel, then the switch.
  order.push_back(setting_panel.combobox1.KeyboardStop());
  for (int i : {3, 6, 1, 5}) order.push_back(setting_panel.motec_hub.limage[i]);
  std::erase(order, nullptr);
  return order;
}

void Kelvane::SwitchHub(const std::string& identity) {
  if (identity.empty() || (link_->connected.load() && HubNamed(link_->OpenHub(), identity))) return;
  // Edits made for the open hub go to it, not to the next one.
  if (link_->connected.load()) {
    SendPendingEdits();
    link_->FlushWrites(kEndFlushMs);
  }
  switching_to_ = identity;
  for (const auto& d : ListHubs())
    if (HubNamed(d, identity)) panel_home.SetOpening(tr("Opening %1…").arg(hub_picker.HubInWords(d)));
  panel_home.ShowIntroduction();
  link_->ChooseHub(identity);
  hub_picker.Refresh();
}

void Kelvane::closeEvent(QCloseEvent* e) {
  // A plain close asks about a file's unsaved changes; an end on request keeps them itself.
  if (!ending_ && profile_session_ && !profile_session_->MayClose()) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

Kelvane::~Kelvane() {
  kelvane_worker.Join();
  // Edits handed to the link go out before the studio ends (bounded, for a
  // hub that blocks its writes).
  link_->FlushWrites(3000);
}

void Kelvane::InitializeComponent() {
  setObjectName(QStringLiteral("KELVANE"));
  setWindowTitle(QStringLiteral("KELVANE"));
  setWindowIcon(QIcon(QPixmap::fromImage(resources::Image(QStringLiteral("KELVANE.ico")))));
  setFixedSize(1200, 700);
  // Tooltips in the studio's colours and type, not the system's pale yellow.
  QPalette tips = QToolTip::palette();
  tips.setColor(QPalette::ToolTipBase, look::kTooltipFill);
  tips.setColor(QPalette::ToolTipText, Qt::white);
  QToolTip::setPalette(tips);
  QToolTip::setFont(look::Font(9));
}

void Kelvane::AddPanel(CCommon::Slot slot, CPanel& panel) {
  CCommon::PanelPtrs[slot] = &panel;
  panel.parent = background;
  panel.model = &model_;
  panel.Set();
}

void Kelvane::ShowMotec() {
  if (!motec_panel.base) return;
  // The bit rate the hub was last sent: a choice on the settings page
  // leaves the image's byte until the next full read.
  motec_panel.ShowBitRate(model_.SentOrStored(settings::At(img::kCanRate)));
  motec_panel.base->show();
  motec_panel.base->raise();
}

void Kelvane::ShowBenchTest() { bench_page.Open(model_.Image(), !profile_session_ || !profile_session_->IsOpen()); }

void Kelvane::ShowLock() {
  if (!lock_panel.base) return;
  lock_panel.base->show();
  lock_panel.base->raise();
}

bool Kelvane::SetLanguage(const QString& lang) {
  const bool ok = language::Install(lang);
  Translate();
  return ok;
}

void Kelvane::Translate() {
  lock_panel.ShowLanguage(language::Current());
  lock_panel.Translate();
  panel_home.Translate();
  clutch_panel.Translate();
  keil_panel.Translate();
  t80a_panel.Translate();
  respond_led.Translate();
  encoder_panel.Translate();
  rpm_panel.Translate();
  name_panel.Translate();
  setting_panel.Translate();
  motec_panel.Translate();
  profile_panel.Translate();
  texts::Translate(*this);
}

void Kelvane::LinkProgressChanged() {
  CKelvane& link = *link_;
  // Another hub being opened: the pages show nothing of it until it is read in full.
  if (link.connected.load() && !Switching()) {
    panel_home.HideIntroduction();
    // One consistent copy per report for every display.
    std::array<int32_t, kLiveEntries> live;
    for (int i = 0; i < kLiveEntries; ++i) live[i] = link.live_input[i].load(std::memory_order_relaxed);
    setting_panel.output_board.Update(live.data(), 12);
    setting_panel.input_board.Update(live.data() + 16, 12);
    setting_panel.UpdateData(live.data());
    motec_panel.UpdateData(live.data());
    bench_page.UpdateData(live.data());
    rpm_panel.preview.SetLiveSpeed(live[57] * 256 + live[56]);
  } else {
    panel_home.ShowIntroduction();
    panel_home.ShowAccessProblem(QString::fromStdString(link.OpenError()));
  }
  panel_home.SetHubSilent(link.connected.load() == 0 && link.Unanswered());
  panel_home.SetStreamStopped(link.connected.load() && !Switching() && link.stream_stopped.load());

  // While the dialog is open (its update done, the hub back), a new
  // connection waits until it has closed.
  if (!firmware_open_ && link.just_connected.load() && link.needs_full_read.load()) {
    link.just_connected.store(0);
    link.needs_full_read.store(0);
    const int32_t revision = link.revision.load();
    panel_home.SetVersion(revision);
    if (revision != kExpectedRevision && link.updating.load() == 0) {
      link.updating.store(1);
      if (!RunFirmwareDialog()) {
        close();
        return;
      }
    }
  }

  if (model_.FullReadDone().load()) {
    read_path_ = link.OpenHub().path;
    if (Switching()) {
      switching_to_.clear();
      panel_home.SetOpening({});
      panel_home.HideIntroduction();
    }
    // The picker learns the open hub's name, and may now look at the others.
    hub_picker.Refresh();
    // A profile file open on the simulated hub is no hub of the history's.
    if (profile_session_ && profile_session_->IsOpen()) history_.journal().ClearHub();
    else history_.OnHubRead(true);
    profile_panel.UpdateUndo();
    // The updated hub read on its new firmware: what it held before is offered back.
    if (update_backup_ && link.revision.load() == kExpectedRevision && profile::HubIdentity(link) == update_hub_)
      offer_update_backup_ = true;
  }
  // Once the firmware dialog has closed and the pages show what the hub holds now.
  if (offer_update_backup_ && !firmware_open_ && link.needs_full_read.load() == 0 && link.updating.load() == 0) {
    offer_update_backup_ = false;
    const profile::Backup before = *update_backup_;
    update_backup_.reset();
    QTimer::singleShot(0, this, [this, before] { profile_panel.OfferAfterUpdate(before); });
  }
  // A full read done: the model tells the pages, and each shows what it read.
  model_.TakeFullRead();
}

std::optional<QString> Kelvane::BackUpBeforeUpdate() {
  // The form has just read the hub on its old firmware into the image.
  if (!link_->connected.load()) return tr("the hub went away");
  history_.OnHubRead(false);
  if (const auto why = history_.BackUp("firmware update")) return why;
  update_hub_ = profile::HubIdentity(*link_);
  const auto backups = profile::ListBackups(history_.data_folder(), update_hub_);
  if (backups.empty()) return tr("the backup is not in the data folder");
  update_backup_ = backups.back();
  return std::nullopt;
}

bool Kelvane::RunFirmwareDialog() {
  Cfirmware_form form(*link_, options_.firmware, this);
  form.back_up = [this] { return BackUpBeforeUpdate(); };
  firmware_open_ = true;
  bool completed;
  if (options_.run_firmware_dialog) {
    completed = options_.run_firmware_dialog(form);
  } else {
    form.exec();
    completed = form.Completed();
  }
  firmware_open_ = false;
  return completed;
}

bool Kelvane::HasUnsentEdits() const { return rpm_panel.HasUnsentEdits() || name_panel.HasUnsentEdits(); }

bool Kelvane::SendPendingEdits() {
  bool sent = false;
  if (rpm_panel.HasUnsentEdits()) {
    rpm_panel.OnDone();
    sent = true;
  }
  if (name_panel.HasUnsentEdits()) {
    // Nobody is there to agree to losing characters: those names stay as
    // the hub has them, the others are stored and sent.
    name_panel.KeepStoredWhereLost();
    NamesDone(name_panel, setting_panel);
    sent = true;
  }
  return sent;
}

void Kelvane::EndOnRequest() {
  if (ending_) return;  // a second request while the first is served
  ending_ = true;
  Cconfirm_form::RefuseAll();
  Cchoice_form::CloseAll();
  SendPendingEdits();
  // The link's writer sends them from its own thread: they go out before
  // the window goes, well inside the 2 s a later instance waits before it
  // ends this one by force.
  link_->FlushWrites(kEndFlushMs);
  // An open profile's changes are saved, not lost with the window.
  if (profile_session_) profile_session_->KeepOnEnd();
  close();
  // A modal dialog (the firmware update, a question) runs a loop of its own.
  options_.quit();
}

void Kelvane::RunPass() {
  LinkPass(*link_, model_.FullReadDone(), [this] { kelvane_worker.ReportProgress(); });
  QCoreApplication::sendPostedEvents(&kelvane_worker, QEvent::MetaCall);
}
