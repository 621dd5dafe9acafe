// The profile dialog: the restore plan with its question, the progress while
// the writes go out, and the result; an export's result too.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/rules/SettingKeys.h"
#include "shell/Chome_panel.h"
#include "shell/profile/PageRules.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/RestorePlan.h"

class CKelvane;
namespace settings {
class HubSettings;
}
class MyLabel;
class QLabel;
class QListWidget;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

class Cprofile_form : public QDialog, public chrome::WindowDrag {
  Q_OBJECT
 public:
  enum class Phase {
    kPlan,     // what differs, "Cancel" and "Restore"
    kWriting,  // the progress bar; nothing can be pressed
    kResult,   // done, differences or failed; "Close"
  };

  // An import: the plan of `p` against the hub's settings (a model over a
  // link), asking before it writes.
  // `corrections`: values of the file the pages' rules corrected in `p`
  // (ApplyPageRules); their lines are amber, and "Restore Corrected" agrees to them.
  Cprofile_form(settings::HubSettings& hub, profile::Profile p, const QString& file, bool other_firmware_confirmed,
                int code_page, QWidget* parent = nullptr, const QString& title = QStringLiteral("Import profile"),
                std::vector<profile::Correction> corrections = {});
  // A result only (an export, or a file refused before any plan).
  Cprofile_form(const QString& title, const QString& message, const QStringList& lines, bool ok,
                QWidget* parent = nullptr);
  ~Cprofile_form() override;

  // "Restore": the writes go out on a thread of their own while the poll
  // loop keeps off the link.
  void OnRestore();

  Phase phase() const { return phase_; }
  QString Message() const;
  QStringList Lines() const;
  int BarWidth() const;

  // The plan's check boxes: a group per page, a line per setting, all
  // checked at first. Only the checked settings are written and verified.
  QTreeWidget* choice() const { return choice_; }
  settings::KeySet CheckedKeys() const;
  std::size_t CountChecked() const;

  // Runs on the interface thread once a restore has ended (the image then
  // holds what was read back, or what was sent before the hub went away).
  std::function<void()> restored;
  // Saves what the hub holds before the first write; the reason when it cannot.
  std::function<std::optional<QString>()> back_up;

  // 0 background, 1 title, 2 close, 3 left button, 4 its caption, 5 right
  // button, 6 its caption, 7 progress track, 8 progress bar.
  std::array<MyLabel*, 9> l{};

 signals:
  void restoreEnded();

 protected:
  void reject() override;  // not while writing

 private:
  void Build(const QString& title);
  void ShowPlan(const QString& file);
  void ShowResult(const QString& message, const QStringList& lines, bool ok);
  void Fit(int height);
  void OnProgress(profile::Progress p);
  void OnRestoreEnded();
  void SetButton(int plate, int caption, const QString& text, bool primary);
  void FillChoice();
  // A line whose setting the pages corrected: amber, the file's value and the rule said.
  void MarkCorrected(QTreeWidgetItem* line, settings::KeyId key);
  void OnChoiceChanged(QTreeWidgetItem* item);
  void ShowPlanHeading();
  // The list (or the plan's check boxes) from `top`, `height` high.
  void PlaceList(int top, int height);

  settings::HubSettings* hub_ = nullptr;
  CKelvane* link_ = nullptr;
  profile::Profile profile_;
  profile::Plan plan_;
  bool other_firmware_confirmed_ = false;
  bool without_backup_ = false;  // the user chose to write though the backup failed
  int code_page_ = 0;
  Phase phase_ = Phase::kResult;
  QLabel* info_ = nullptr;     // where the file came from
  QLabel* heading_ = nullptr;  // what the list shows, or the result
  QLabel* other_hub_ = nullptr;  // a profile of another hub says so, above the heading
  QLabel* corrected_ = nullptr;  // the file holds values the pages correct, above the heading
  std::vector<profile::Correction> corrections_;
  QListWidget* list_ = nullptr;
  QTreeWidget* choice_ = nullptr;  // the plan, by group, with check boxes
  bool filling_ = false;          // check states being set, not changed by the user
  QThread* worker_ = nullptr;
  std::optional<profile::RestoreResult> result_;
};
