// The forced firmware update dialog: Offer, Updating, Finished.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "device/Firmware.h"
#include "shell/Chome_panel.h"
#include "shell/KelvaneWorker.h"

class CKelvane;
class MyLabel;
class QLabel;
class QThread;

class Cfirmware_form : public QDialog, public chrome::WindowDrag {
  Q_OBJECT
 public:
  enum class Phase {
    kOffer,     // alert and "Update"; also after a refused file, with the reason
    kSaving,    // the hub's settings read and saved before the transfer
    kUpdating,  // progress bar, grey "Finished"
    kFinished,  // orange "Finished" closes the dialog
    kFailed,    // the transfer stopped; "Close" ends the studio
  };

  // `options` need only the file and the waits; the companion hooks too.
  Cfirmware_form(CKelvane& link, FirmwareOptions options, QWidget* parent = nullptr);
  ~Cfirmware_form() override;

  // Mouse-down on the button plate or its caption.
  void OnUpdate();
  // The progress ticker and its handler.
  void FirmwareDoWork();
  void FirmwareProgressChanged();

  // Escape: no update (the studio then ends, as with the close button);
  // ignored while the transfer runs.
  void reject() override;

  bool Completed() const { return phase_ == Phase::kFinished; }
  Phase phase() const { return phase_; }
  // What the dialog says now (message, or the reason of a refusal or failure).
  QString Message() const;
  int BarWidth() const;
  // Which firmware the hub runs and which the file gives it, and that the
  // settings are saved first.
  QString Releases() const;

  // Saves the hub's settings (read into the link's image just before) as a
  // backup; the reason when it cannot. Unset: the update saves nothing.
  std::function<std::optional<QString>()> back_up;

  // 0 background, 1 title, 2 close, 3 alert, 4 message, 5 button plate,
  // 6 caption, 7 progress track, 8 progress bar.
  std::array<MyLabel*, 9> l{};
  FirmwareState state;  // running, packetnum
  KelvaneWorker firmware_worker;

 signals:
  void transferEnded();

 private:
  void FirmwareUpdate();  // body of the transfer thread
  void StartTransfer();
  void OnSettingsRead(bool read);
  void OnTransferEnded();
  void ShowOffer(const QString& reason);
  void ShowFinished();
  void ShowFailed(const QString& reason);
  void SetCaption(const QString& text, QColor color);
  void CentreMessage(int top);
  void StopThreads();

  CKelvane& link_;
  FirmwareOptions options_;
  Phase phase_ = Phase::kOffer;
  QLabel* detail_ = nullptr;  // the reason of a refusal or failure, wrapped
  QLabel* releases_ = nullptr;  // the hub's firmware, the file's, the backup
  QThread* transfer_ = nullptr;
  QThread* reader_ = nullptr;    // reads the hub's settings before the backup
  bool skip_backup_ = false;  // saved already, or the user chose to update without
  FirmwareResult result_;
  std::atomic<bool> ticker_stop_{false};
};
