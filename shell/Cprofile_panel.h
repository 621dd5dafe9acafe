// "Export profile…" and "Import profile…" on the settings page: the hub's
// settings saved to a profile file, and a profile brought back after the
// user has seen what differs.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class CKelvane;
class HubModel;
class Cprofile_form;
class StudioHistory;
class MyLabel;
class QWidget;
namespace profile {
struct Backup;
}

class Cprofile_panel : public QObject {
  Q_OBJECT
 public:
  // Places the two buttons on `page` (the settings page), right of the
  // "User ID:" line; dialogs open over `window`.
  void Set(MyLabel* page, HubModel& model, QWidget* window);

  void OnExport();
  void OnImport();
  // "Undo last restore": the plan back to the hub's newest backup.
  void OnUndo();
  // Shows "Undo last restore" while the open hub has a backup.
  void UpdateUndo();
  // After a firmware update: when the hub's settings differ from `backup`,
  // taken before it, the plan back to it and the question.
  void OfferAfterUpdate(const profile::Backup& backup);

  // What the user is asked; tests and the demo may answer instead. The file
  // dialogs (save: a file to write) return an empty path when cancelled.
  std::function<QString(bool save, const QString& suggested)> choose_file;
  std::function<bool(const QString& title, const QString& question)> confirm;
  std::function<void(Cprofile_form&)> run_form;  // shows the dialog, modal by default
  // The backups and the journal; without it nothing is backed up and undo is hidden.
  StudioHistory* history = nullptr;

  MyLabel* export_button = nullptr;
  MyLabel* import_button = nullptr;
  MyLabel* undo_button = nullptr;

 private:
  void Run(Cprofile_form& form);
  // The restore's dialog, with the backup it takes first.
  void RunRestore(Cprofile_form& form);
  void Report(const QString& title, const QString& message, const QStringList& lines, bool ok);
  // The hub's image may be read and written: connected, read, expected firmware.
  QString NotReady() const;

  HubModel* model_ = nullptr;
  CKelvane* link_ = nullptr;  // the model's
  QWidget* window_ = nullptr;
  QString folder_;  // where the last file was chosen
};
