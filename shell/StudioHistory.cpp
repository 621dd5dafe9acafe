#include "shell/StudioHistory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStandardPaths>

#include "device/CKelvane.h"
#include "lights/rules/AnsiCodec.h"

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "3.0"
#endif

namespace {

// A run of writes to one setting ends after this long without another.
constexpr std::chrono::milliseconds kQuiet{1000};

}  // namespace

StudioHistory::StudioHistory(CKelvane& link, QString data_folder, QObject* parent) : QObject(parent), link_(link) {
  if (data_folder.isEmpty()) data_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  data_folder_ = data_folder.toStdString();
  program_ = QCoreApplication::applicationName().toStdString() + " " KELVANE_VERSION;
  journal_ = std::make_unique<profile::Journal>(data_folder_, program_, ansi::AnsiCodePage());
  // Called from the thread that wrote; shown on the interface thread.
  journal_->report = [this](const std::string& why) {
    QMetaObject::invokeMethod(this, [this, text = QString::fromStdString(why)] {
      if (report) report(text);
    }, Qt::QueuedConnection);
  };
  link_.on_post = [journal = journal_.get()](const HidData_t& frame) { journal->OnFrame(frame); };
  quiet_.setInterval(250);
  connect(&quiet_, &QTimer::timeout, this, [this] { journal_->FlushIfQuiet(kQuiet); });
  quiet_.start();
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

StudioHistory::~StudioHistory() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  link_.on_post = nullptr;
  journal_->Flush();
}

bool StudioHistory::eventFilter(QObject* watched, QEvent* event) {
  // A drag ends when the pointer is let go: its last frame is sent while the
  // release is handled, so the run is closed just after.
  if (event->type() == QEvent::MouseButtonRelease)
    QMetaObject::invokeMethod(this, [this] { journal_->Flush(); }, Qt::QueuedConnection);
  return QObject::eventFilter(watched, event);
}

void StudioHistory::OnHubRead(bool full_read) {
  const std::string hub = profile::HubIdentity(link_);
  journal_->SetHub(hub, link_.image());
  if (full_read && link_.revision.load() == kExpectedRevision)
    profile::KeepHistoryWhole(data_folder_, hub, link_.image(), link_.revision.load(), ansi::AnsiCodePage(),
                              journal_.get());
}

std::optional<QString> StudioHistory::BackUp(const std::string& reason) {
  // No hub read (or a profile file in its place): nothing to keep.
  if (!journal_->HasHub() || !link_.connected.load()) return std::nullopt;
  std::string error;
  if (profile::TakeBackup(data_folder_, profile::HubIdentity(link_), link_.image(), link_.revision.load(),
                          ansi::AnsiCodePage(), reason, journal_.get(), &error))
    return std::nullopt;
  return QString::fromStdString(error);
}

std::optional<profile::Backup> StudioHistory::NewestBackup() const {
  if (!journal_->HasHub()) return std::nullopt;
  return profile::UndoTarget(data_folder_, profile::HubIdentity(link_));
}
