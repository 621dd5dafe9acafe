// The main window: the 1200 x 700 plate that holds every panel, the poll
// loop's worker and its progress handler.
#pragma once

#include <QStringList>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>
#include <memory>

#include "device/Firmware.h"
#include "editor/BenchPage.h"
#include "editor/Cclutch_panel.h"
#include "editor/Cencoder_panel.h"
#include "editor/Ckeil_panel.h"
#include "editor/Clock_panel.h"
#include "editor/Crespond_led.h"
#include "editor/Csetting_panel.h"
#include "editor/Ct80a_panel.h"
#include "editor/widgets/KeyRing.h"
#include "lights/names/Cname_panel.h"
#include "lights/rpm/Crpm_panel.h"
#include "shell/Chome_panel.h"
#include "shell/Cprofile_panel.h"
#include "shell/HubPicker.h"
#include "shell/KelvaneWorker.h"
#include "shell/OfflineHub.h"
#include "shell/StudioHistory.h"
#include "shell/widgets/CCommon.h"
#include "shell/widgets/HubModel.h"
#include "shell/motec/Cmotec_panel.h"

class CKelvane;
class Cfirmware_form;
class MyLabel;
class QScreen;
class ProfileSession;

// How the window is put together; the studio uses the defaults, tests and
// the demo change some.
struct KelvaneOptions {
  CKelvane* link = nullptr;   // the device link; the program's `kelvane` when null
  bool start_worker = true;   // false: the caller drives passes with RunPass
  // Shows the forced firmware dialog and says whether its update completed;
  // the default runs it modally.
  std::function<bool(Cfirmware_form&)> run_firmware_dialog;
  // File, waits and companion hooks of the update; empty ones get the
  // studio's own (files/can_1.bin, the companion beside the program).
  FirmwareOptions firmware;
  // Ends the companion when the close button shuts down.
  std::function<void()> stop_companion;
  // Leaves the program's event loops once an end request has been served;
  // the default is QCoreApplication::exit(0).
  std::function<void()> quit;
  // Every text fitted as it is set, the Chinese ones replaced at once too;
  // for tests comparing the window against it.
  bool fit_texts_at_once = false;
  // Keeps the language picked on the settings page for the next start.
  std::function<void(const QString&)> remember_language;
  // The simulated hub a profile file is opened on; without it the studio
  // edits hubs only.
  OfflineHubMaker offline_hub;
  // Where the backups and the history live; empty: the user's data folder.
  QString data_folder;
};

// The time between two frames of `screen`: a 60 Hz frame when it does not
// say, or says something unlikely.
std::chrono::milliseconds FrameInterval(const QScreen* screen);

class Kelvane : public QWidget {
  Q_OBJECT
  // First: they outlive everything below, the worker included.
  CKelvane* link_;
  KelvaneOptions options_;
  // The settings of the window's hub, which every page works on.
  HubModel model_;
  bool firmware_open_ = false;
  bool ending_ = false;
  // Backups and the journal of every write the link sends.
  StudioHistory history_{*link_, options_.data_folder};

 public:
  explicit Kelvane(const QStringList& args = {}, KelvaneOptions options = {});
  ~Kelvane() override;

  void ShowMotec();
  void ShowLock();
  void ShowBenchTest();
  void Translate();
  // Installs `lang` ("en", "zh_CN"), gives every text of the window again
  // and marks it on the settings panel; false when its translation is missing.
  bool SetLanguage(const QString& lang);
  // Runs on the interface thread for each progress report of the poll loop.
  void LinkProgressChanged();

  // One pass of the poll loop on the calling thread, then its report.
  void RunPass();

  // The studio is asked to end (a later instance replaces it, or the system
  // shuts down): the RPM page's and the names page's edits not yet sent go
  // to the hub as their "Done" sends them, then the window closes and the
  // event loops end. Nothing is asked on this path: open questions are
  // answered with no, and a name that would lose characters keeps the name
  // the hub has. A plain close of the window does none of this. On Linux
  // SIGTERM reaches here through EndRequest (shell/EndRequest.h); on
  // Windows the native event filter for the same request calls it.
  void EndOnRequest();
  // Opens another of the hubs plugged in: the open hub's unsent page edits
  // go to it first, then the link drops it, opens this one and reads it in
  // full; the connect screen covers the pages until then.
  void SwitchHub(const std::string& identity);
  bool Switching() const { return !switching_to_.empty(); }

  // Edits a page holds until its "Done" (the RPM map, the names).
  bool HasUnsentEdits() const;
  // The first part of EndOnRequest; true when something was sent.
  bool SendPendingEdits();
  // How long EndOnRequest waits for those edits to go out.
  static constexpr int kEndFlushMs = 1500;

  CKelvane& link() { return *link_; }
  HubModel& model() { return model_; }

  // The settings page's controls in their Tab order, as they are laid out:
  // header buttons, the wheel's inputs, the brightness steps, the profile
  // buttons and the gear, then the status column: the CAN bit rate, the mode box.
  std::vector<MyLabel*> SettingsTabOrder();
  // Tab and Escape through the pages and panels (shell/Keyboard.cpp).
  keys::Rings& key_rings() { return key_rings_; }
  // The open profile file, when the studio edits one instead of a hub.
  ProfileSession& profile_session() { return *profile_session_; }
  StudioHistory& history() { return history_; }

  MyLabel* background = nullptr;  // the 1200 x 700 plate, parent of every panel
  Chome_panel panel_home;
  Cclutch_panel clutch_panel;
  Ckeil_panel keil_panel;
  Ct80a_panel t80a_panel;
  Cencoder_panel encoder_panel;
  Crespond_led respond_led;
  Crpm_panel rpm_panel;
  Cname_panel name_panel;
  Cmotec_panel motec_panel;
  Clock_panel lock_panel;
  Csetting_panel setting_panel;
  Cprofile_panel profile_panel;  // "Export profile…" and "Import profile…" on the settings page
  BenchPage bench_page;          // the input bench test, opened from the header
  MyLabel* bench_button = nullptr;
  HubPicker hub_picker;          // the header's hub chip, with several hubs plugged in
  // The model's flag: set by the poll loop after a full read, cleared when
  // the model has told the pages.
  std::atomic<bool>& data_ready = model_.FullReadDone();
  CCommon ccommon;
  // Last: it is stopped and joined before anything it touches goes away.
  KelvaneWorker kelvane_worker;

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::unique_ptr<ProfileSession> profile_session_;
  std::string switching_to_;  // the hub being opened in place of another
  std::string read_path_;     // the hub whose full read the image holds
  // The backup taken before a firmware update, offered back once the hub
  // is read on its new firmware; and that hub.
  std::optional<profile::Backup> update_backup_;
  std::string update_hub_;
  bool offer_update_backup_ = false;  // read on its new firmware: offer once the dialog is gone
  std::optional<QString> BackUpBeforeUpdate();
  void InitializeComponent();
  void WireKeyboard();
  keys::Rings key_rings_;
  void AddPanel(CCommon::Slot slot, CPanel& panel);
  bool RunFirmwareDialog();
};
