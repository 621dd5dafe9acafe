/*
 * Leads the user through a firmware update, with phase_ and the look of the button deciding what a
 * press, Escape or a progress report does. OnUpdate first has a reader thread fetch the settings
 * if back_up is set, and StartTransfer then runs the transfer on a second thread beside a ticker
 * that reports progress. The transfer shares the atomics in state with the ticker and leaves its
 * outcome in result_, which OnTransferEnded reads after waiting for the thread. A refusal leads
 * back to the offer; a failure or a success leaves a button that closes the dialog.
 */
#include "shell/Cfirmware_form.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QThread>
#include <chrono>
#include <thread>

#include "device/CKelvane.h"
#include "editor/widgets/Look.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"
#include "shell/widgets/Resources.h"
#include "shell/widgets/WindowShape.h"
#include "shell/profile/ProfileFile.h"

namespace {

constexpr int kWidth = 330;
constexpr int kHeight = 210;
constexpr int kTrack = 305;

// Texts are set Chinese first, then English, which stays.
void SetText(MyLabel* label, const QString& text) { label->setText(text); }

}  // namespace

Cfirmware_form::Cfirmware_form(CKelvane& link, FirmwareOptions options, QWidget* parent)
    : QDialog(parent), chrome::WindowDrag(1), link_(link), options_(std::move(options)) {
  setWindowTitle(tr("Firmware Update"));
  setModal(true);
  setFixedSize(kWidth, kHeight);
  Transparent(this);
  // Settled before the widgets are built: Releases() shows this path's file name, and the transfer
  // later works from the same options_.
  if (options_.file_path.empty()) options_.file_path = resources::FilePathText(resources::FirmwarePath());

  l[0] = look::Plate(this, {0, 0, kWidth, kHeight}, look::Picture(QStringLiteral("message_box.png")));
  Attach(l[0]);

  l[1] = look::Text(l[0], {}, {15, 10}, 12, true);
  SetText(l[1], tr("Firmware Update"));

  l[2] = look::Plate(l[0], {kWidth - 55, 10, 45, 28});
  // Calls done() directly, so unlike Escape it also acts while a transfer runs; StopThreads
  // cancels that transfer when the dialog is destroyed.
  chrome::MakeButton(l[2], QStringLiteral("close"), [this] { done(Completed() ? Accepted : Rejected); });
  l[2]->setToolTip(tr("Close"));

  l[3] = look::Plate(l[0], {(kWidth - 98) / 2, 25, 98, 85}, look::Picture(QStringLiteral("alert.png")));

  l[4] = look::Text(l[0], {}, {}, 10.5);
  SetText(l[4], tr("New Firmware is required"));
  CentreMessage(110);

  // Below it, the two firmwares and the backup, in two small lines.
  releases_ = new QLabel(l[0]);
  releases_->setGeometry(10, 131, 310, 32);
  releases_->setWordWrap(true);
  releases_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  releases_->setFont(look::Font(8.5));
  releases_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(look::kSmallPrint)));

  detail_ = new QLabel(l[0]);
  detail_->setGeometry(15, 112, 300, 48);
  detail_->setWordWrap(true);
  detail_->setAlignment(Qt::AlignCenter);
  detail_->setFont(look::Font(9));
  detail_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(look::kFirmwareAmber)));
  detail_->hide();

  l[5] = look::Plate(l[0], {15, 165, 300, 32});
  l[5]->setBackColor(look::kFirmwareAmber);
  l[6] = look::Text(l[5], {}, {}, 10.5, true);
  SetCaption(tr("Update"), Qt::black);
  for (MyLabel* b : {l[5], l[6]})
    connect(b, &MyLabel::mouseDown, this, [this](MyLabel*, QMouseEvent* e) {
      if (e->button() == Qt::LeftButton) OnUpdate();
    });

  l[7] = look::Plate(l[0], {15, 125, kTrack, 10});
  l[7]->setBackColor(look::kTrack);
  l[7]->hide();
  // A child of the track, so it shows and hides with l[7].
  l[8] = look::Plate(l[7], {0, 0, 1, 10});
  l[8]->setBackColor(look::kFirmwareAmber);

  firmware_worker.progress_changed = [this] { FirmwareProgressChanged(); };
  releases_->setText(Releases());

  // Centred on the screen the studio is on.
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen) move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

// The threads use this object's members, so they must have ended before the members go.
Cfirmware_form::~Cfirmware_form() { StopThreads(); }

QString Cfirmware_form::Releases() const {
  const int revision = link_.revision.load();
  const QString file = QFileInfo(QString::fromStdString(options_.file_path)).fileName();
  // Four digits, filled with zeros: release 1025 is shown as 0x0401.
  const auto hex = [](int release) { return QStringLiteral("0x%1").arg(release, 4, 16, QLatin1Char('0')); };
  if (revision == kUpdaterRevision)
    return tr("The hub is in its updater; %1 gives it firmware %2.").arg(file, hex(kExpectedRevision));
  return tr("The hub runs firmware %1; %2 gives it %3.\nIts settings are saved first.")
      .arg(hex(revision), file, hex(kExpectedRevision));
}

// The reader has no cancel flag here and is waited for in full. An OnSettingsRead still queued by
// then is dropped by Qt together with the destroyed dialog.
void Cfirmware_form::StopThreads() {
  if (reader_) {
    reader_->wait();
    delete reader_;
    reader_ = nullptr;
  }
  // A transfer still running when the dialog goes is ended, not waited out.
  state.cancel.store(true);
  if (transfer_) {
    transfer_->wait();
    delete transfer_;
    transfer_ = nullptr;
  }
  // Ends the ticker loop at its next turn whatever state.running says; Join would otherwise have
  // to wait for the loop.
  ticker_stop_.store(true);
  firmware_worker.Join();
}

void Cfirmware_form::SetCaption(const QString& text, QColor color) {
  l[6]->setForeColor(color);
  SetText(l[6], text);
  l[6]->move((l[5]->width() - l[6]->width()) / 2, (l[5]->height() - l[6]->height()) / 2);
}

void Cfirmware_form::CentreMessage(int top) { l[4]->move((kWidth - l[4]->width()) / 2, top); }

// The widgets hold part of the state: a visible alert means a press starts the work, and without
// the alert a press can only close the dialog, and only while the plate is amber. During the
// transfer neither holds, so a press does nothing.
void Cfirmware_form::OnUpdate() {
  if (phase_ == Phase::kSaving) return;
  if (l[3]->isVisible()) {
    if (back_up && !skip_backup_) {
      // The hub's settings first, read and saved; the transfer follows.
      phase_ = Phase::kSaving;
      l[3]->hide();
      detail_->hide();
      l[4]->show();
      SetText(l[4], tr("Saving the hub's settings…"));
      CentreMessage(100);
      SetCaption(tr("Update"), Qt::white);
      l[5]->setBackColor(look::kButtonOff);
      // The read blocks, so it gets its own thread. The queued call brings the result back to the
      // dialog's thread, the one that may touch widgets.
      reader_ = QThread::create([this] {
        link_.Pause(2 * CKelvane::kIoSliceMs);  // a status read already in its slice ends first
        const bool read = link_.revision.load() != kUpdaterRevision && FullRead(link_);
        QMetaObject::invokeMethod(this, [this, read] { OnSettingsRead(read); }, Qt::QueuedConnection);
      });
      reader_->start();
      return;
    }
    StartTransfer();
  }
  if (l[5]->backColor() == look::kFirmwareAmber) done(Completed() ? Accepted : Rejected);
}

void Cfirmware_form::OnSettingsRead(bool read) {
  // The call was posted from inside the thread's body, which may still be returning; a QThread
  // must not be deleted while it runs.
  if (reader_) {
    reader_->wait();
    delete reader_;
    reader_ = nullptr;
  }
  // Stays empty on success, as back_up returns a value only when it could not save. After a failed
  // read back_up is not called, so no backup is made of an image that was not freshly read.
  std::optional<QString> why;
  if (!read)
    why = link_.revision.load() == kUpdaterRevision ? tr("the hub's updater holds no settings to read")
                                                   : tr("the hub did not answer the read of its settings");
  else
    why = back_up();
  skip_backup_ = true;  // saved, or the user is asked; not again for a second press
  if (!why) {
    releases_->setText(tr("The hub's settings are saved."));
    StartTransfer();
    return;
  }
  // Said before anything is sent; a second press updates without it.
  phase_ = Phase::kOffer;
  l[4]->hide();
  // With the alert back, the next press starts again in OnUpdate, and skip_backup_ takes it
  // straight to the transfer.
  l[3]->show();
  releases_->hide();
  detail_->setGeometry(15, 112, 300, 50);
  detail_->setText(tr("The settings could not be saved first (%1). Update without a backup?").arg(*why));
  detail_->show();
  SetCaption(tr("Update Without Backup"), Qt::black);
  l[5]->setBackColor(look::kFirmwareAmber);
}

void Cfirmware_form::StartTransfer() {
  l[3]->hide();
  detail_->hide();
  l[7]->show();
  l[8]->resize(1, 10);
  l[4]->show();
  SetText(l[4], tr("Updating"));
  CentreMessage(100);
  SetCaption(tr("Finished"), Qt::white);
  l[5]->setBackColor(look::kButtonOff);
  releases_->setGeometry(10, 140, 310, 20);
  // Has to come before phase_ changes: kSaving here means the settings were saved just now, and
  // only then does that line stay in view. A start from the offer hides it.
  releases_->setVisible(!releases_->text().isEmpty() && phase_ == Phase::kSaving);
  phase_ = Phase::kUpdating;

  // Set before either thread starts: the ticker loop ends at once if it finds running false, and a
  // cancel or stop left from an earlier try would carry over.
  state.running.store(true);
  state.cancel.store(false);
  ticker_stop_.store(false);
  transfer_ = QThread::create([this] { FirmwareUpdate(); });
  // The signal comes from the transfer thread, but the receiver lives in the dialog's thread, so
  // Qt queues the call there.
  connect(transfer_, &QThread::finished, this, &Cfirmware_form::OnTransferEnded);
  transfer_->start(QThread::TimeCriticalPriority);
  firmware_worker.Start([this] { FirmwareDoWork(); }, [this] { ticker_stop_.store(true); });
}

void Cfirmware_form::reject() {
  // QDialog sends a window close through reject() too, so that is also ignored in these phases.
  if (phase_ == Phase::kUpdating || phase_ == Phase::kSaving) return;
  done(Completed() ? Accepted : Rejected);
}

// The :: picks the free function over this method of the same name. result_ has no lock: it is
// read only after OnTransferEnded has waited for this thread.
void Cfirmware_form::FirmwareUpdate() { result_ = ::FirmwareUpdate(link_, options_, state); }

void Cfirmware_form::FirmwareDoWork() {
  // The transfer's 1 ms pauses need no timer resolution request here.
  while (state.running.load() && !ticker_stop_.load()) {
    firmware_worker.ReportProgress();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One more report after the loop, so an end that fell into the last 10 ms sleep is still seen.
  firmware_worker.ReportProgress();
}

void Cfirmware_form::FirmwareProgressChanged() {
  // A report may arrive after the outcome was shown and must not draw over it.
  if (phase_ != Phase::kUpdating) return;
  const uint32_t v = static_cast<uint32_t>(link_.last_value_b.load());
  l[8]->resize(std::max(1, FirmwareBarWidth(v, state.packetnum.load(), kTrack)), 10);
  if (!state.running.load()) ShowFinished();
}

void Cfirmware_form::OnTransferEnded() {
  if (!transfer_) return;
  transfer_->wait();
  delete transfer_;
  transfer_ = nullptr;
  switch (result_.outcome) {
    case FirmwareOutcome::kCompleted:
      ShowFinished();
      break;
    case FirmwareOutcome::kRefused:
      // The ticker has to be gone before ShowOffer sets running to true again, which would keep
      // its loop alive, and before a new press starts the worker once more.
      ticker_stop_.store(true);
      firmware_worker.Join();
      ShowOffer(QString::fromStdString(result_.message));
      break;
    case FirmwareOutcome::kFailed:
      ticker_stop_.store(true);
      firmware_worker.Join();
      ShowFailed(QString::fromStdString(result_.message));
      break;
  }
  emit transferEnded();
}

void Cfirmware_form::ShowOffer(const QString& reason) {
  // Nothing was sent: the user may put the file in place and try again.
  phase_ = Phase::kOffer;
  l[7]->hide();
  l[3]->show();
  l[4]->hide();
  releases_->hide();
  detail_->setGeometry(15, 112, 300, 48);
  detail_->setText(reason);
  detail_->show();
  SetCaption(tr("Update"), Qt::black);
  l[5]->setBackColor(look::kFirmwareAmber);  // with the alert shown, a press starts again
  state.running.store(true);
}

void Cfirmware_form::ShowFinished() {
  // Both the progress handler and OnTransferEnded lead here; the first one does the work.
  if (phase_ == Phase::kFinished) return;
  phase_ = Phase::kFinished;
  l[8]->resize(kTrack, 10);
  SetText(l[4], tr("Update completed"));
  CentreMessage(100);
  SetCaption(tr("Finished"), Qt::black);
  l[5]->setBackColor(look::kFirmwareAmber);
}

void Cfirmware_form::ShowFailed(const QString& reason) {
  phase_ = Phase::kFailed;
  SetText(l[4], tr("Update failed"));
  CentreMessage(100);
  releases_->hide();
  detail_->setGeometry(15, 138, 300, 24);
  detail_->setText(reason);
  detail_->show();
  SetCaption(tr("Close"), Qt::black);
  // Amber with the alert hidden, so the next press closes the dialog, as Rejected because the
  // phase is not kFinished.
  l[5]->setBackColor(look::kFirmwareAmber);
}

QString Cfirmware_form::Message() const {
  // A visible detail text wins over the message, since after a failure both are shown and the
  // detail holds the reason.
  return detail_->isVisible() ? detail_->text() : l[4]->text();
}

int Cfirmware_form::BarWidth() const { return l[8]->width(); }
