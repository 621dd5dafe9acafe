// The studio as a profile editor: a .kelvane file opened on the simulated
// hub (OfflineHub), every page editing it as it would a hub, "Save" and
// "Save as…" in the header, the question before unsaved changes are left,
// and the offer when a real hub is plugged in meanwhile.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "device/SKelvane_Flash.h"
#include "shell/OfflineHub.h"
#include "shell/profile/ProfileFile.h"

class CKelvane;
class Cprofile_form;
class Kelvane;
class MyLabel;
class QLabel;

inline constexpr char kNoHubText[] = "no hub connected";
inline constexpr char kHubAsideText[] = "a hub is plugged in, not in use";

class ProfileSession : public QObject {
  Q_OBJECT
 public:
  // The header's and the connect screen's controls go on `window`'s plate.
  ProfileSession(Kelvane& window, CKelvane& link, OfflineHubMaker make_hub);
  ~ProfileSession() override;

  // Opens the file on the simulated hub. A refused file says why and opens
  // nothing (false). Without a maker nothing can be opened.
  bool Open(const QString& path);
  // A profile of a factory-fresh hub, not yet saved anywhere.
  bool New();
  // The buttons: "Open profile…", "Save", "Save as…".
  void OnOpen();
  bool Save();
  bool SaveAs();

  bool IsOpen() const { return hub_ != nullptr; }
  QString FilePath() const { return path_; }
  // What the header says: "car 7.kelvane · unsaved changes · no hub connected".
  QString HeaderText() const;
  // The hub holds other settings than the file, or a page has edits not yet sent.
  bool HasUnsavedChanges() const;
  // The profile as the hub holds it now, with the file's header.
  profile::Profile Current() const;

  // The window is about to close: asks about unsaved changes (Save, the
  // default; Don't save; Cancel). True when it may close.
  bool MayClose();
  // A later studio asks this one to end: the changes are kept without a
  // question, saved to the file (a new profile to KeepPath()). True when
  // nothing is lost.
  bool KeepOnEnd();
  static QString KeepPath();

  // A real hub plugged in while the file is open: the offer, then the
  // comparison or the restore flow. Runs by itself from a timer.
  void CheckForHub();
  enum Offer { kKeepEditing = 0, kCompare = 1, kRestore = 2 };

  // What the user is asked; tests answer instead. Empty path: cancelled.
  std::function<QString(bool save, const QString& suggested)> choose_file;
  std::function<int(const QString& title, const QString& text, const QStringList& answers, int safe, int escape)> ask;
  std::function<void(Cprofile_form&)> run_form;

  MyLabel* open_button = nullptr;   // on the connect screen
  MyLabel* new_button = nullptr;    // on the connect screen
  MyLabel* save_button = nullptr;   // in the header while a file is open
  MyLabel* save_as_button = nullptr;
  QLabel* file_label = nullptr;     // in the header

 signals:
  // The hub's offer was answered and what followed has ended (tests wait for it).
  void hubOfferDone(int answer);

 private:
  bool Start(profile::Profile p, const QString& path);
  bool SaveTo(const QString& path);
  void ShowHeader();
  int Ask(const QString& title, const QString& text, const QStringList& answers, int safe, int escape);
  void Report(const QString& title, const QString& message, const QStringList& lines, bool ok);
  void Run(Cprofile_form& form);
  void ReadHub(int answer);
  void ShowHub(int answer, const QString& failure);

  Kelvane& window_;
  CKelvane& link_;
  OfflineHubMaker make_hub_;
  std::unique_ptr<OfflineHub> hub_;
  profile::Profile base_;  // as loaded or last saved: header and settings
  QString path_;
  QString folder_;
  QTimer header_timer_;
  QTimer hub_timer_;
  bool hub_present_ = false;
  bool busy_ = false;
  // The real hub, read for a comparison or a restore.
  SKelvane_Flash hub_image_;
  std::unique_ptr<CKelvane> hub_link_;
  std::thread reader_;
};
