/*
 * Saves the hub's settings to a profile file, and plans their return from a chosen file, from the
 * newest backup or from the one taken before a firmware update. Each of these paths first asks
 * NotReady whether the hub's image can be used. The restoring ones then load a profile, build a
 * Cprofile_form on the stack and hand it to RunRestore, which attaches the backup and the
 * announcement before the dialog is shown. Set must run first: it stores the model, link and
 * window that these paths use without a check.
 */
#include "shell/Cprofile_panel.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "device/CKelvane.h"
#include "editor/widgets/Cconfirm_form.h"
#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/Cprofile_form.h"
#include "shell/profile/PageRules.h"
#include "shell/StudioHistory.h"
#include "shell/widgets/HubModel.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Resources.h"
#include "shell/profile/Backups.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/RestorePlan.h"

namespace {

const QString kFilter = QStringLiteral("Kelvane profiles (*.kelvane);;All files (*)");

// A tray with an arrow out of it (export) or into it (import), 16 x 16.
DrawnShape TrayIcon(bool out) {
  return PaintedShape({16, 16}, [out](QPainter& p) {
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tray;
    tray.moveTo(2, 10);
    tray.lineTo(2, 14);
    tray.lineTo(14, 14);
    tray.lineTo(14, 10);
    p.drawPath(tray);
    p.drawLine(QPointF(8, 2), QPointF(8, 10.5));
    // The y axis grows downward. Out puts the tip at 2 and the ends of the barbs at 5.5, so the
    // arrow points up; in puts the tip at 10.5 and the ends at 7, so it points down.
    const double tip = out ? 2 : 10.5, back = out ? 5.5 : 7;
    p.drawLine(QPointF(8, tip), QPointF(4.8, back));
    p.drawLine(QPointF(8, tip), QPointF(11.2, back));
  });
}

// A bent arrow back, 16 x 16.
DrawnShape UndoIcon() {
  return PaintedShape({16, 16}, [](QPainter& p) {
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath back;
    back.moveTo(3, 6);
    back.lineTo(10, 6);
    back.cubicTo(15, 6, 15, 14, 10, 14);
    back.lineTo(6, 14);
    p.drawPath(back);
    p.drawLine(QPointF(3, 6), QPointF(6, 3));
    p.drawLine(QPointF(3, 6), QPointF(6, 9));
  });
}

// Sizes the button from its measured caption, so the caption is made on the page first and moved
// into the button afterwards. The width is the caption, a 16 pixel icon, a gap of 3 and 36 of
// margin. A caption 100 wide gives a button of 155, the icon at 77 - 50 - 8 = 19 and the caption
// from 38 to 138.
MyLabel* IconButton(MyLabel* page, const QString& caption, const DrawnShape& icon, int right, int top) {
  MyLabel* text = look::Text(page, caption, {}, 10);
  const int w = text->width() + 16 + 3 + 36;
  MyLabel* b = look::Button(page, {right - w, top, w, 32});
  auto* picture = new MyLabel(b);
  picture->setImage(icon);
  text->setParent(b);
  picture->setGeometry(w / 2 - text->width() / 2 - 16 / 2, (32 - 16) / 2, 16, 16);
  text->move(picture->x() + 16 + 3, (32 - text->height()) / 2);
  // QWidget::setParent hides the widget it moves, and a child added to a page already on screen
  // starts hidden, so each part is shown explicitly.
  text->show();
  picture->show();
  b->show();
  return b;
}

// Connects the button and its direct child labels, since a release over the icon or the caption
// goes to that child and not to the button. Children added after this call are not covered, so the
// button must be complete first.
void OnClick(MyLabel* button, QObject* context, std::function<void()> action) {
  QObjectList plates = button->children();
  plates.prepend(button);
  for (QObject* o : plates) {
    auto* plate = qobject_cast<MyLabel*>(o);
    if (!plate) continue;
    QObject::connect(plate, &MyLabel::mouseUp, context, [action](MyLabel*, QMouseEvent* e) {
      if (e->button() == Qt::LeftButton) action();
    });
  }
}

// A file name's stem without spaces: "Demo Team" -> "demo-team".
QString SafeName(QString s) {
  // Unwanted characters become spaces rather than vanish, so that simplified() can trim the ends
  // and fold each run into one: "A/B (2)" turns into "A B 2" and then "a-b-2". A name with nothing
  // usable in it comes out empty, which the caller must handle.
  for (QChar& c : s)
    if (!c.isLetterOrNumber() && c != u'-' && c != u'_') c = u' ';
  return s.simplified().replace(u' ', u'-').toLower();
}

}  // namespace

void Cprofile_panel::Set(MyLabel* page, HubModel& model, QWidget* window) {
  model_ = &model;
  link_ = model.Link();
  window_ = window;
  // Right of "User ID:", right-aligned with the buttons at the page's top.
  import_button = IconButton(page, tr("Import profile…"), TrayIcon(false), 800, 549);
  // The row is laid out from right to left with gaps of 10. Each button takes its right edge from
  // the one made before it, so the order of creation matters.
  export_button = IconButton(page, tr("Export profile…"), TrayIcon(true), import_button->x() - 10, 549);
  OnClick(export_button, this, [this] { OnExport(); });
  OnClick(import_button, this, [this] { OnImport(); });
  undo_button = IconButton(page, tr("Undo last restore"), UndoIcon(), export_button->x() - 10, 549);
  OnClick(undo_button, this, [this] { OnUndo(); });
  // Stays hidden until UpdateUndo finds a backup for a connected hub.
  undo_button->hide();
  folder_ = QDir::homePath();
}

// Gives the reason in words, or an empty string when the hub is ready. The connection is tested
// first, so the revision is judged only with a hub connected. The answer holds just for the
// moment: callers ask again after a dialog that may have been open for long.
QString Cprofile_panel::NotReady() const {
  if (!link_->connected.load()) return tr("No hub is connected. Connect the hub and try again.");
  if (link_->revision.load() != kExpectedRevision)
    return tr("The hub runs firmware %1; profiles need %2.")
        .arg(QString::fromStdString(profile::ReleaseText(link_->revision.load())),
             QString::fromStdString(profile::ReleaseText(kExpectedRevision)));
  // While either flag is set the image may lag behind the hub: an export would save old values,
  // and a plan would compare against them.
  if (link_->needs_full_read.load() || link_->updating.load())
    return tr("The hub's settings are still being read. Try again in a moment.");
  return {};
}

// The callers' forms live on their stacks, so `run_form` must be done with the form when it
// returns, as exec() is.
void Cprofile_panel::Run(Cprofile_form& form) {
  if (run_form) run_form(form);
  else form.exec();
}

void Cprofile_panel::Report(const QString& title, const QString& message, const QStringList& lines, bool ok) {
  Cprofile_form form(title, message, lines, ok, window_);
  Run(form);
}

void Cprofile_panel::OnExport() {
  const QString title = tr("Export profile");
  if (const QString why = NotReady(); !why.isEmpty()) return Report(title, why, {}, false);
  const int code_page = ansi::AnsiCodePage();
  const std::string user = ansi::DecodeNameField(model_->Image().bytes() + img::kUserName, code_page);
  QString stem = SafeName(QString::fromStdString(user));
  // A user name that is blank or all punctuation leaves no stem, and the suggestion would start
  // with the dash before the date.
  if (stem.isEmpty()) stem = QStringLiteral("kelvane");
  const QString suggested =
      QDir(folder_).filePath(stem + u'-' + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".kelvane"));
  QString path = choose_file ? choose_file(true, suggested)
                             : QFileDialog::getSaveFileName(window_, title, suggested, kFilter);
  if (path.isEmpty()) return;
  // Only a name without any suffix gets one: "desk" becomes "desk.kelvane", while "desk.json"
  // stays as the user typed it.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".kelvane");
  folder_ = QFileInfo(path).absolutePath();
  std::vector<std::string> notes;
  profile::Profile p =
      profile::FromImage(model_->Image(), link_->revision.load(), profile::NowUtc(), code_page, &notes);
  // The serial comes from the link's open device and has to be in the header before ToJson turns
  // the profile into text.
  p.header.hub_serial = link_->OpenHub().serial;
  std::string error, note;
  if (!profile::SaveFile(resources::FilePathText(path), profile::ToJson(p, code_page), &error, &note))
    return Report(title, tr("The profile was not saved: %1.").arg(QString::fromStdString(error)), {}, false);
  QStringList lines;
  for (const std::string& n : notes) lines << QString::fromStdString(n);
  QString message = tr("Saved the hub's settings to %1.").arg(QDir::toNativeSeparators(path));
  // `note` goes with a save that worked, unlike `error`, and continues a sentence that begins with
  // "It".
  if (!note.empty()) message += QStringLiteral(" It %1.").arg(QString::fromStdString(note));
  if (!lines.isEmpty())
    message += tr(" The hub holds values the studio shows corrected; the profile has them as shown:");
  Report(title, message, lines, true);
}

void Cprofile_panel::OnImport() {
  const QString title = tr("Import profile");
  if (const QString why = NotReady(); !why.isEmpty()) return Report(title, why, {}, false);
  const QString path = choose_file ? choose_file(false, folder_)
                                   : QFileDialog::getOpenFileName(window_, title, folder_, kFilter);
  if (path.isEmpty()) return;
  folder_ = QFileInfo(path).absolutePath();
  const int code_page = ansi::AnsiCodePage();
  // From here to the dialog only the loaded copy is worked on; the hub's settings are not written
  // before the user presses "Restore" in the form.
  profile::LoadResult loaded = profile::LoadFile(resources::FilePathText(path), code_page);
  const QString name = QFileInfo(path).fileName();
  if (!loaded.profile) {
    QStringList lines;
    for (const std::string& e : loaded.errors) lines << QString::fromStdString(e);
    return Report(title, tr("%1 is not a profile this studio can restore; nothing was written:").arg(name),
                  lines, false);
  }
  // The hub may have gone while the file was chosen.
  if (const QString why = NotReady(); !why.isEmpty()) return Report(title, why, {}, false);
  bool other_firmware = false;
  // Asked before the plan is made. The answer travels into the form as a flag, and a refusal ends
  // the import with nothing written.
  if (profile::OtherFirmware(*loaded.profile, link_->revision.load())) {
    const QString question =
        QStringLiteral("%1 was saved from a hub on firmware %2; this hub runs %3. Its settings may not mean the same "
                       "here. Restore it anyway?")
            .arg(name, QString::fromStdString(profile::ReleaseText(loaded.profile->header.firmware_release)),
                 QString::fromStdString(profile::ReleaseText(link_->revision.load())));
    const bool yes = confirm ? confirm(title, question)
                             : Cconfirm_form::Ask(window_, title, question, tr("Restore Anyway"));
    if (!yes) return;
    other_firmware = true;
  }
  // A value a page would correct is shown corrected, and written only when the user agrees.
  profile::Ruling ruled = profile::ApplyPageRules(*loaded.profile, &model_->Image(), code_page);
  // The form takes over both the corrected profile and the list of corrections, so `ruled` must
  // not be read after this.
  Cprofile_form form(*model_, std::move(ruled.profile), name, other_firmware, code_page, window_, title,
                     std::move(ruled.details));
  RunRestore(form);
}

// Both callbacks must be set before Run, which by default returns only when the dialog has closed.
// Without a history `back_up` stays empty and the restore has no backup step from here.
void Cprofile_panel::RunRestore(Cprofile_form& form) {
  if (history) form.back_up = [this] { return history->BackUp("restore"); };
  form.restored = [this] {
    // The pages show what the restore read back.
    model_->Announce(settings::KeySet::All(), settings::Origin::kRestore);
    // The restore may have added the first backup of this hub, so the undo button may have to
    // appear.
    UpdateUndo();
  };
  Run(form);
}

// May be called before Set: the button is null until then, and once it exists `link_` has been set
// too.
void Cprofile_panel::UpdateUndo() {
  if (!undo_button) return;
  const bool shown = history && link_->connected.load() && history->NewestBackup().has_value();
  undo_button->setVisible(shown);
}

void Cprofile_panel::OnUndo() {
  const QString title = tr("Undo last restore");
  if (const QString why = NotReady(); !why.isEmpty()) return Report(title, why, {}, false);
  // Looked up afresh, because the button's visibility dates from the last UpdateUndo and the
  // backup may be gone since.
  const auto backup = history ? history->NewestBackup() : std::nullopt;
  if (!backup) return Report(title, tr("There is no backup of this hub to go back to."), {}, false);
  const int code_page = ansi::AnsiCodePage();
  profile::LoadResult loaded = profile::LoadFile(backup->path, code_page);
  if (!loaded.profile) {
    QStringList lines;
    for (const std::string& e : loaded.errors) lines << QString::fromStdString(e);
    return Report(title, tr("The backup %1 cannot be read; nothing was written:")
                             .arg(QDir::toNativeSeparators(QString::fromStdString(backup->path))),
                  lines, false);
  }
  // What this hub held before: its firmware of then needs no question.
  const QString when = QString::fromStdString(backup->time.substr(0, 10) + " " + backup->time.substr(11, 8) + " UTC");
  // `when` joins the first 10 characters of the backup's time, the date, to the 8 that follow the
  // separator at position 10. The profile goes in without ApplyPageRules, so the form gets no
  // corrections to show.
  Cprofile_form form(*model_, std::move(*loaded.profile), tr("The backup of %1").arg(when), true, code_page,
                     window_, title);
  RunRestore(form);
}

// Ends silently when the hub is not ready or when the backup equals the hub's settings. An
// unreadable backup is reported, since without it nobody can tell whether the update changed
// anything.
void Cprofile_panel::OfferAfterUpdate(const profile::Backup& backup) {
  const QString title = tr("After the firmware update");
  if (!NotReady().isEmpty()) return;  // gone again: the backup stays for "Undo last restore"
  const int code_page = ansi::AnsiCodePage();
  profile::LoadResult loaded = profile::LoadFile(backup.path, code_page);
  if (!loaded.profile) {
    QStringList lines;
    for (const std::string& e : loaded.errors) lines << QString::fromStdString(e);
    return Report(title, tr("The backup taken before the update, %1, cannot be read, so the settings cannot be put "
                            "back; nothing was written:")
                             .arg(QDir::toNativeSeparators(QString::fromStdString(backup.path))),
                  lines, false);
  }
  // The update kept them: nothing to ask.
  if (profile::MakePlan(*loaded.profile, model_->Image(), code_page).Empty()) return;
  // Saved from this hub on its old firmware: that needs no question.
  Cprofile_form form(*model_, std::move(*loaded.profile), tr("The backup taken before the firmware update"), true,
                     code_page, window_, title);
  // The profile was moved into the form only after MakePlan had compared it; the order cannot be
  // swapped.
  RunRestore(form);
}
