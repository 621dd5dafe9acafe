/*
 * Opens a profile on a simulated hub, so that the window's link and pages edit it like a real one,
 * and writes the result back to a file. Start sets base_ (the state last opened or saved), path_
 * and hub_, and points the link at that hub; Current puts the hub's present settings into base_,
 * and the difference between the two is what is unsaved. A timer also watches for a real hub:
 * CheckForHub makes the offer, ReadHub reads the hub on a second thread through a link of its own,
 * and ShowHub finishes on the interface thread. busy_ spans those three steps.
 */
#include "shell/ProfileSession.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>

#include "device/CKelvane.h"
#include "editor/rules/HubSettings.h"
#include "editor/widgets/Look.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/Cchoice_form.h"
#include "shell/Cprofile_form.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"
#include "shell/widgets/Resources.h"
#include "shell/profile/Journal.h"
#include "shell/profile/ProfileEdit.h"
#include "shell/profile/PageRules.h"
#include "shell/profile/RestorePlan.h"

namespace {

const QString kFilter = QStringLiteral("Kelvane profiles (*.kelvane);;All files (*)");

// A dark button with a caption, its right edge at `right`.
MyLabel* TextButton(QWidget* parent, const QString& caption, int right, int top, int height, QObject* context,
                    std::function<void()> action) {
  // The caption sets the width: text 60 wide gives a button of 88, so with `right` at 1180 it
  // starts at 1092 and has 14 on either side. The caption lies on the button and takes the mouse
  // itself, which is why both plates are connected below.
  MyLabel* text = look::Text(parent, caption, {}, 10);
  const int w = text->width() + 28;
  MyLabel* b = look::Button(parent, {right - w, top, w, height});
  text->setParent(b);
  text->move((w - text->width()) / 2, (height - text->height()) / 2);
  text->show();
  for (MyLabel* plate : {b, text})
    QObject::connect(plate, &MyLabel::mouseUp, context, [action](MyLabel* sender, QMouseEvent* e) {
      // A release outside the plate that was pressed does nothing, so a press can be called off by
      // dragging away.
      if (e->button() == Qt::LeftButton && sender->rect().contains(e->position().toPoint())) action();
    });
  return b;
}

QStringList ToQt(const std::vector<std::string>& lines) {
  QStringList out;
  for (const std::string& s : lines) out << QString::fromStdString(s);
  return out;
}

}  // namespace

ProfileSession::ProfileSession(Kelvane& window, CKelvane& link, OfflineHubMaker make_hub)
    : window_(window), link_(link), make_hub_(std::move(make_hub)) {
  folder_ = QDir::homePath();
  Chome_panel& home = window_.panel_home;
  // On the connect screen, below the prompt.
  if (make_hub_) {
    new_button = TextButton(home.l[9], tr("New profile"), 1180, 650, 32, this, [this] { New(); });
    // Placed leftwards from new_button, which must therefore exist first. Save is placed from
    // save_as_button in the same way.
    open_button = TextButton(home.l[9], tr("Open profile…"), new_button->x() - 10, 650, 32, this,
                             [this] { OnOpen(); });
    open_button->setObjectName(QStringLiteral("open_profile"));
    new_button->setObjectName(QStringLiteral("new_profile"));
  }
  // In the header, shown while a file is open.
  file_label = new QLabel(window_.background);
  file_label->setObjectName(QStringLiteral("profile_file"));
  file_label->setGeometry(300, 18, 560, 30);
  file_label->setFont(look::Font(11));
  file_label->setTextFormat(Qt::PlainText);
  file_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(look::kBrightText)));
  file_label->hide();
  save_as_button = TextButton(window_.background, tr("Save as…"), 1075, 12, 30, this, [this] { SaveAs(); });
  save_button = TextButton(window_.background, tr("Save"), save_as_button->x() - 8, 12, 30, this,
                           [this] { Save(); });
  save_button->setObjectName(QStringLiteral("save_profile"));
  save_as_button->setObjectName(QStringLiteral("save_profile_as"));
  save_button->hide();
  save_as_button->hide();

  header_timer_.setInterval(500);
  connect(&header_timer_, &QTimer::timeout, this, [this] { ShowHeader(); });
  hub_timer_.setInterval(1000);
  connect(&hub_timer_, &QTimer::timeout, this, [this] { CheckForHub(); });
}

ProfileSession::~ProfileSession() {
  // The reader thread uses hub_link_ through a plain pointer and posts to this object, so it must
  // end before the members go. The stop request cuts short its wait for a hub, and the join is
  // required because destroying a joinable std::thread ends the program.
  if (hub_link_) hub_link_->RequestStop();
  if (reader_.joinable()) reader_.join();
  // The link goes back to the program's port (a test's next window, a hub).
  if (hub_) link_.UsePort(nullptr);
}

bool ProfileSession::Open(const QString& path) {
  if (!make_hub_) return false;
  // The file is loaded in full before Start is called, so one that cannot be read leaves the
  // profile now open, and its hub, untouched.
  profile::LoadResult loaded = profile::LoadFile(resources::FilePathText(path), ansi::AnsiCodePage());
  const QString name = QFileInfo(path).fileName();
  if (!loaded.profile) {
    Report(tr("Open profile"),
           tr("%1 is not a profile this studio can open; nothing was opened:").arg(name),
           ToQt(loaded.errors), false);
    return false;
  }
  folder_ = QFileInfo(path).absolutePath();
  return Start(std::move(*loaded.profile), QFileInfo(path).absoluteFilePath());
}

bool ProfileSession::New() {
  if (!make_hub_) return false;
  return Start(profile::FactoryProfile(), QString());
}

bool ProfileSession::Start(profile::Profile p, const QString& path) {
  // Asked before anything is replaced: on a cancel, or a save that fails, the open profile stays
  // as it was.
  if (IsOpen() && !MayClose()) return false;
  base_ = std::move(p);
  path_ = path;
  hub_ = make_hub_(profile::HubImage(base_, ansi::AnsiCodePage()), base_.header.hub_serial);
  // The link finds the file's hub on its next pass and reads it in full,
  // as it would a hub plugged in; the pages then show it.
  link_.UsePort(hub_->Port());
  // A hub that is already there when the file opens is noted here, so CheckForHub does not take it
  // for one just plugged in.
  hub_present_ = !ActiveHidPort()->Enumerate(kKelvaneVid, kKelvanePid).empty();
  header_timer_.start();
  hub_timer_.start();
  ShowHeader();
  return true;
}

void ProfileSession::OnOpen() {
  const QString path = choose_file ? choose_file(false, folder_)
                                   : QFileDialog::getOpenFileName(&window_, tr("Open profile"), folder_, kFilter);
  if (!path.isEmpty()) Open(path);
}

// Built anew from the hub on each call, so it shows only edits that have reached the hub. Callers
// that save or compare flush the link first.
profile::Profile ProfileSession::Current() const {
  return profile::WithSettings(base_, hub_ ? hub_->Configuration() : base_.image, ansi::AnsiCodePage());
}

bool ProfileSession::HasUnsavedChanges() const {
  if (!hub_) return false;
  // Edits still held by the pages have not reached the hub, so the comparison below cannot see
  // them and they are asked for separately.
  if (window_.HasUnsentEdits()) return true;
  return !profile::ChangedKeys(base_.image, Current().image).empty();
}

bool ProfileSession::Save() {
  if (!hub_) return false;
  if (path_.isEmpty()) return SaveAs();
  return SaveTo(path_);
}

bool ProfileSession::SaveAs() {
  if (!hub_) return false;
  QString suggested = path_;
  if (suggested.isEmpty()) suggested = QDir(folder_).filePath(QStringLiteral("Kelvane profile.kelvane"));
  QString path = choose_file ? choose_file(true, suggested)
                             : QFileDialog::getSaveFileName(&window_, tr("Save profile as"), suggested,
                                                            kFilter);
  if (path.isEmpty()) return false;
  // Only a name without any suffix gets one: "track" becomes "track.kelvane", while "track.v2" is
  // kept as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".kelvane");
  folder_ = QFileInfo(path).absolutePath();
  return SaveTo(QFileInfo(path).absoluteFilePath());
}

bool ProfileSession::SaveTo(const QString& path) {
  // Edits handed to the link reach the file's hub before its settings are taken.
  link_.FlushWrites(2000);
  const int code_page = ansi::AnsiCodePage();
  const profile::Profile p = Current();
  std::string error;
  if (!profile::SaveFile(resources::FilePathText(path), profile::ToJson(p, code_page), &error)) {
    Report(tr("Save profile"),
           tr("The profile was not saved: %1.").arg(QString::fromStdString(error)), {}, false);
    return false;
  }
  // base_ and path_ move on only after the write succeeded. A failed save therefore still counts
  // as unsaved, and a failed "Save as" keeps the old file name.
  base_ = p;
  path_ = path;
  ShowHeader();
  return true;
}

QString ProfileSession::HeaderText() const {
  if (!hub_) return {};
  QString text = path_.isEmpty() ? tr("New profile (not saved yet)") : QFileInfo(path_).fileName();
  // A new profile is already marked as not saved yet, so only one with a file gets the "unsaved
  // changes" note.
  if (!path_.isEmpty() && HasUnsavedChanges()) text += tr(" · unsaved changes");
  // A hub left alone after the offer is there, but the studio is not on it.
  return text + QStringLiteral(" · ") + (hub_present_ ? QLatin1String(kHubAsideText) : QLatin1String(kNoHubText));
}

// Besides the direct calls, header_timer_ runs this every 500 ms, so an edit made on a page shows
// in the header within about half a second without the page having to tell the session.
void ProfileSession::ShowHeader() {
  Chome_panel& home = window_.panel_home;
  const bool open = IsOpen();
  // The file and "no hub connected" in place of the hub's version and the notes.
  for (int i = 5; i <= 8; ++i) home.l[i]->setVisible(!open);
  file_label->setVisible(open);
  save_button->setVisible(open);
  save_as_button->setVisible(open);
  if (!open) return;
  const QString text = HeaderText();
  if (file_label->text() != text) file_label->setText(text);
  file_label->setToolTip(path_.isEmpty() ? QString() : QDir::toNativeSeparators(path_));
  file_label->raise();
  save_button->raise();
  save_as_button->raise();
}

// The result is the position of the chosen answer in `answers`, and callers compare it by number,
// so reordering a list means changing the checks after it. When `ask` is set it answers in place
// of the form.
int ProfileSession::Ask(const QString& title, const QString& text, const QStringList& answers, int safe, int escape) {
  if (ask) return ask(title, text, answers, safe, escape);
  return Cchoice_form::Ask(&window_, title, text, answers, safe, escape);
}

void ProfileSession::Run(Cprofile_form& form) {
  if (run_form) run_form(form);
  else form.exec();
}

void ProfileSession::Report(const QString& title, const QString& message, const QStringList& lines, bool ok) {
  Cprofile_form form(title, message, lines, ok, &window_);
  Run(form);
}

// True means that the caller may drop the open profile.
bool ProfileSession::MayClose() {
  if (!HasUnsavedChanges()) return true;
  const QString name = path_.isEmpty() ? tr("The new profile") : QFileInfo(path_).fileName();
  const int answer = Ask(tr("Unsaved changes"),
                         tr("%1 has changes that are not saved. Save them before closing?").arg(name),
                         {tr("Don't save"), tr("Cancel"), tr("Save")}, 2, 1);
  // Answers by position: 1 stays, 0 drops the changes, and anything else saves. In that last case
  // the result is Save's own, so a cancelled file dialog or a failed write keeps the profile open.
  if (answer == 1) return false;
  if (answer == 0) return true;
  // The pages' edits not yet sent belong to what is saved.
  window_.SendPendingEdits();
  return Save();
}

QString ProfileSession::KeepPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(folder);
  // The time, to the second, keeps one kept profile from replacing an earlier one. It is written
  // without colons (14:30:05 as 143005), which Windows does not allow in file names.
  return QDir(folder).filePath(QStringLiteral("unsaved profile %1.kelvane")
                                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hhmmss"))));
}

// The way out when the program is asked to end: it puts no question and reports to stderr. A
// profile with a file is saved over it, a new one goes to KeepPath. False means that there were
// changes and they could not be written.
bool ProfileSession::KeepOnEnd() {
  if (!HasUnsavedChanges()) return true;
  const QString path = path_.isEmpty() ? KeepPath() : path_;
  link_.FlushWrites(Kelvane::kEndFlushMs);
  const int code_page = ansi::AnsiCodePage();
  const profile::Profile p = Current();
  std::string error;
  if (!profile::SaveFile(resources::FilePathText(path), profile::ToJson(p, code_page), &error)) {
    std::fprintf(stderr, "kelvane: the open profile's changes could not be kept: %s\n", error.c_str());
    return false;
  }
  base_ = p;
  std::fprintf(stderr, "kelvane: asked to end; the open profile's changes were saved to %s\n",
               qPrintable(QDir::toNativeSeparators(path)));
  return true;
}

void ProfileSession::CheckForHub() {
  // The timer keeps firing while a question or form is open, since those run the event loop; busy_
  // stops a second offer from starting on top of the first.
  if (!hub_ || busy_) return;
  const bool present = !ActiveHidPort()->Enumerate(kKelvaneVid, kKelvanePid).empty();
  // Only the step from absent to present counts. Polls of absent, present, present make one offer,
  // at the second; the hub must be seen gone before it is offered again.
  const bool plugged = present && !hub_present_;
  hub_present_ = present;
  if (!plugged) return;
  busy_ = true;
  const QString name = path_.isEmpty() ? tr("a new profile") : QFileInfo(path_).fileName();
  // The answer is checked against kCompare and kRestore, so the order of the captions must match
  // the values of those constants.
  const int answer = Ask(
      tr("A hub is plugged in"),
      QStringLiteral("A Kelvane hub was plugged in while %1 is open for editing. The studio stays with the file. "
                     "Compare the hub with it, or restore the file's settings onto the hub? A restore shows what "
                     "it changes and asks before it writes anything.")
          .arg(name),
      {tr("Keep editing"), tr("Compare"), tr("Restore…")}, kKeepEditing,
      kKeepEditing);
  // Only this branch clears busy_ here. For a compare or a restore it stays set until ShowHub has
  // finished.
  if (answer != kCompare && answer != kRestore) {
    busy_ = false;
    emit hubOfferDone(answer);
    return;
  }
  ReadHub(answer);
}

void ProfileSession::ReadHub(int answer) {
  // Pages' unsent edits are part of what is compared or restored.
  window_.SendPendingEdits();
  link_.FlushWrites(2000);
  // An earlier reader must be joined before hub_link_ is replaced, as it may still use the old
  // link, and before reader_ is assigned, as assigning over a joinable thread ends the program.
  if (reader_.joinable()) reader_.join();
  // A second link with its own image, so reading the real hub leaves the file's link and the pages
  // alone.
  hub_link_ = std::make_unique<CKelvane>(&hub_image_);
  CKelvane* link = hub_link_.get();
  QPointer<ProfileSession> self(this);
  reader_ = std::thread([this, self, link, answer] {
    // The program's port: the hub plugged in, not the file's.
    QString failure;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Tries for up to two seconds, with a 20 ms pause between passes, and leaves early when the
    // destructor asks for a stop.
    while (!link->connected.load() && !link->StopRequested() && std::chrono::steady_clock::now() < deadline) {
      link->ReadInput();
      if (!link->connected.load()) link->Pause(20);
    }
    if (!link->connected.load()) {
      failure = tr("The hub could not be opened. %1").arg(QString::fromStdString(link->OpenError()));
    } else if (link->revision.load() != kExpectedRevision) {
      // The settings are read only at the one revision the studio expects; any other ends here
      // with a message and no read.
      failure = QStringLiteral("The hub runs firmware %1; its settings are not read. Close the file and let the "
                               "studio update the hub first.")
                    .arg(QString::fromStdString(profile::ReleaseText(link->revision.load())));
    } else if (!FullRead(*link)) {
      failure = tr("The hub did not answer every read; nothing was compared or written.");
    }
    // Forms may be shown only on the interface thread, so the outcome is queued to it. An empty
    // `failure` means the full read succeeded.
    QMetaObject::invokeMethod(this, [self, answer, failure] {
      if (self) self->ShowHub(answer, failure);
    }, Qt::QueuedConnection);
  });
}

void ProfileSession::ShowHub(int answer, const QString& failure) {
  // Posting this call was the thread's last step, so the join is short. After it, hub_image_ and
  // hub_link_ belong to this thread alone.
  if (reader_.joinable()) reader_.join();
  const QString title = answer == kCompare ? tr("Compare with the hub") : tr("Restore onto the hub");
  const QString name = path_.isEmpty() ? tr("The new profile") : QFileInfo(path_).fileName();
  if (!failure.isEmpty()) {
    Report(title, failure, {}, false);
  } else if (answer == kCompare) {
    const int code_page = ansi::AnsiCodePage();
    // What a restore would write: the file as the pages correct it for this hub.
    const profile::Ruling ruled = profile::ApplyPageRules(Current(), &hub_image_, code_page);
    profile::Plan plan = profile::MakePlan(ruled.profile, hub_image_, code_page);
    // Page corrections are listed ahead of the plan's changes and counted with them: 2 corrections
    // and 3 changes are reported as 5 settings.
    plan.changes.insert(plan.changes.begin(), ruled.corrections.begin(), ruled.corrections.end());
    if (plan.Empty())
      Report(title, tr("The hub holds the settings of %1.").arg(name), {}, true);
    else
      Report(title,
             tr("%1 settings differ between %2 and the hub; a restore of the file would change them so:")
                 .arg(plan.changes.size())
                 .arg(name),
             ToQt(plan.changes), true);
  } else {
    profile::Profile p = Current();
    bool other_firmware = false;
    // A profile from other firmware needs a clear yes. Cancel is both the safe and the Escape
    // answer, and a refusal skips the restore but still reaches the clean-up at the end.
    if (profile::OtherFirmware(p, hub_link_->revision.load())) {
      const QString question =
          QStringLiteral("%1 comes from a hub on firmware %2; this hub runs %3. Its settings may not mean the same "
                         "here. Restore it anyway?")
              .arg(name, QString::fromStdString(profile::ReleaseText(p.header.firmware_release)),
                   QString::fromStdString(profile::ReleaseText(hub_link_->revision.load())));
      other_firmware = Ask(title, question, {tr("Cancel"), tr("Restore anyway")}, 0, 0) == 1;
    }
    if (!profile::OtherFirmware(p, hub_link_->revision.load()) || other_firmware) {
      settings::HubSettings hub(*hub_link_);  // the plugged-in hub's own settings
      const int code_page = ansi::AnsiCodePage();
      // A value a page would correct is shown corrected, and written only when the user agrees.
      profile::Ruling ruled = profile::ApplyPageRules(p, &hub_image_, code_page);
      Cprofile_form form(hub, std::move(ruled.profile), path_.isEmpty() ? name : QFileInfo(path_).fileName(),
                         other_firmware, code_page, &window_, title, std::move(ruled.details));
      // As a restore in the window: the hub's settings are saved first (so
      // "Undo last restore" takes them back once it is opened), and its writes
      // go to its own journal.
      const StudioHistory& history = window_.history();
      const std::string identity = profile::HubIdentity(*hub_link_);
      profile::Journal journal(history.data_folder(), history.program(), code_page);
      journal.SetHub(identity, hub_image_);
      // Set before the form runs, so that every frame the restore posts through this link is
      // handed to the journal.
      hub_link_->on_post = [&journal](const HidData_t& frame) { journal.OnFrame(frame); };
      // No value means the backup was made; a string is the reason it was not. It captures locals
      // by reference, so it may be called only while the form runs in this block.
      form.back_up = [&]() -> std::optional<QString> {
        std::string error;
        if (profile::TakeBackup(history.data_folder(), identity, hub_image_, hub_link_->revision.load(), code_page,
                                "restore", &journal, &error))
          return std::nullopt;
        return QString::fromStdString(error);
      };
      Run(form);
      // The handler refers to the local journal, while hub_link_ outlives this block, so it is
      // taken off before the journal goes.
      hub_link_->on_post = nullptr;
      journal.Flush();
    }
  }
  // The hub is let go: the studio stays with the file.
  hub_link_.reset();
  // Offers may start again from here. hub_present_ is still true, so the hub just handled is not
  // offered again until it has been unplugged.
  busy_ = false;
  emit hubOfferDone(answer);
}
