// The studio's side of the backups and the journal: every write frame of
// its link goes to the journal of the open hub, a run of writes is closed when
// the pointer is let go or the writes pause, and a backup is taken before
// anything that rewrites the hub at once (a restore, a firmware update, a
// protocol switch).
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "shell/profile/Backups.h"
#include "shell/profile/Journal.h"

class CKelvane;

class StudioHistory : public QObject {
  Q_OBJECT
 public:
  // Hands the link's frames to the journal from now on, until destroyed.
  // `data_folder` empty: the application's data folder.
  explicit StudioHistory(CKelvane& link, QString data_folder = {}, QObject* parent = nullptr);
  ~StudioHistory() override;

  // After a full read or a restore's read-back: the journal's hub and what it
  // holds; after a full read, a backup too when the history would otherwise
  // not rebuild what the hub holds.
  void OnHubRead(bool full_read);

  // Saves what the hub holds as its newest backup, before `reason` ("restore",
  // "firmware update", "protocol switch"). The reason it could not, or nothing.
  std::optional<QString> BackUp(const std::string& reason);
  // What "Undo last restore" goes back to: the open hub's newest backup from
  // before a restore, a firmware update or a protocol switch.
  std::optional<profile::Backup> NewestBackup() const;

  profile::Journal& journal() { return *journal_; }
  const std::string& data_folder() const { return data_folder_; }
  // The journal's name of this program ("kelvane 3.0").
  const std::string& program() const { return program_; }

  // The first time a journal line cannot be written (once; the edit goes on).
  std::function<void(const QString&)> report;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CKelvane& link_;
  std::string data_folder_;
  std::string program_;
  std::unique_ptr<profile::Journal> journal_;
  QTimer quiet_;
};
