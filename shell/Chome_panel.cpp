/*
 * Draws the main window's header and its connect screen, moves windows that are dragged by their
 * own labels, and gives picture buttons their states. Set builds the widgets once and has to run
 * before the other panel methods, which use its pointers. Translate replaces the texts and lays
 * the header out again, as each piece there starts where the one before it ends. The notes on the
 * connect screen are children of l[9] and vanish with it, so the methods that switch them test
 * visibility relative to l[9] and return early when nothing changes.
 */
#include "shell/Chome_panel.h"

#include <algorithm>
#include <vector>

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "device/AccessHint.h"
#include "editor/widgets/Look.h"
#include "shell/Process.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"
#include "shell/widgets/Resources.h"

namespace chrome {

// A Wayland client cannot place its own top-level window, so a drag there is handed to the
// compositor. The prefix test also accepts variants such as wayland-egl.
bool UseSystemMove() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The control is the context of each connection, so they end with it. The handlers also hold this
// object, which must therefore live as long as the control can get mouse events.
void WindowDrag::Attach(MyLabel* control) {
  QObject::connect(control, &MyLabel::mouseDown, control,
                   [this](MyLabel* s, QMouseEvent* e) { OnMouseDown(s, e); });
  QObject::connect(control, &MyLabel::mouseMove, control,
                   [this](MyLabel* s, QMouseEvent* e) { OnMouseMove(s, e); });
  QObject::connect(control, &MyLabel::mouseUp, control,
                   [this](MyLabel* s, QMouseEvent* e) { OnMouseUp(s, e); });
}

void WindowDrag::OnMouseDown(MyLabel* sender, QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (UseSystemMove()) {
    // The window system moves the window itself and follows the pointer.
    if (QWindow* w = sender->window()->windowHandle(); w && w->startSystemMove()) return;
  }
  // Reached as well when the system refuses the move, and the window is then moved by hand. After
  // a system move has started the flag is not set, so OnMouseMove does not work against it.
  mouse_down = true;
  // Relative to the pressed control, not to the window; OnMouseMove therefore passes the control's
  // offset in the window along with it.
  mouse_location_to_controller = e->position().toPoint();
}

void WindowDrag::OnMouseMove(MyLabel* sender, QMouseEvent* e) {
  if (!mouse_down) return;
  QWidget* window = sender->window();
  // Uses the pointer's global position, because the control moves along with the window and local
  // coordinates would shift under the pointer.
  window->move(DragTarget(e->globalPosition().toPoint(), mouse_location_to_controller,
                          sender->mapTo(window, QPoint(0, 0)), extra_));
}

void WindowDrag::OnMouseUp(MyLabel*, QMouseEvent*) { mouse_down = false; }

namespace {

// The file name is joined from its parts: stem "close" and state "enter" load close_enter.png.
void ShowState(MyLabel* button, const QString& stem, const char* state) {
  button->setPicture(look::Picture(stem + u'_' + QLatin1String(state) + QStringLiteral(".png")));
}

}  // namespace

void MakeButton(MyLabel* button, const QString& stem, std::function<void()> action) {
  ShowState(button, stem, "normal");
  QObject::connect(button, &MyLabel::entered, button, [button, stem] { ShowState(button, stem, "enter"); });
  QObject::connect(button, &MyLabel::left, button, [button, stem] { ShowState(button, stem, "normal"); });
  QObject::connect(button, &MyLabel::mouseDown, button, [button, stem](MyLabel*, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) ShowState(button, stem, "pressed");
  });
  QObject::connect(button, &MyLabel::mouseUp, button,
                   [button, stem, action = std::move(action)](MyLabel*, QMouseEvent* e) {
                     if (e->button() != Qt::LeftButton) return;
                     // The picture is reset before the action, which may close the window; nothing
                     // touches the button after it.
                     ShowState(button, stem, "normal");
                     if (action) action();
                   });
}

}  // namespace chrome

namespace {

constexpr QRgb kVersionGrey = qRgb(134, 134, 134);
constexpr QRgb kNoteGrey = qRgb(153, 153, 153);
constexpr QRgb kNoticeAmber = qRgb(240, 190, 60);

}  // namespace

void Chome_panel::Set() {
  l[0] = look::Plate(parent, {0, 50, 1200, 650});
  l[0]->hide();

  l[3] = look::Plate(parent, {30, 194, 762, 399}, look::Picture(QStringLiteral("kelvane.png")));
  l[4] = look::Text(parent, QStringLiteral("Kelvane"), {205, 20}, 12, true);
  l[5] = look::Text(parent, QStringLiteral("V1"), {300, 20}, 12, false, QColor(kVersionGrey));
  l[6] = look::Plate(parent, {0, 20, 32, 32}, look::Picture(QStringLiteral("warnning_icon.png")));
  l[7] = look::Text(parent, QStringLiteral("如需设置请联系您的ECU电脑技师，由专业人士操作，因非专业操作造成的设备损害概不负责"),
                    {0, 25}, 10.5, false, QColor(kNoteGrey));
  l[8] = look::Text(parent, QStringLiteral("（此设备仅用于赛车）"), {0, 25}, 10.5, false, QColor(kNoteGrey));
  // Stands in for the two notes above while the stream is stopped; LayoutHeader keeps it at the
  // place of l[7].
  stream_note = look::Text(parent, tr(kStreamStoppedText), {0, 25}, 10.5, true, QColor(kNoticeAmber));
  stream_note->setObjectName(QStringLiteral("stream_note"));
  stream_note->hide();

  l[9] = look::Plate(parent, {1, 1, 1210, 700}, look::Picture(QStringLiteral("disconnected.png")));
  l[9]->hide();
  l[10] = look::Text(l[9], QStringLiteral("将您的设备成功连接至PC"), {905, 565}, 16, true);
  l[11] = look::Text(l[9], QStringLiteral("将进入设置"), {905, 605}, 16);
  // Shown in place of the loading note while the hub is found but keeps
  // leaving its replies out.
  silent_note = new QLabel(tr(kHubSilentText), l[9]);
  silent_note->setObjectName(QStringLiteral("silent_note"));
  silent_note->setGeometry(905, 600, 285, 60);
  silent_note->setWordWrap(true);
  silent_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  silent_note->setFont(look::Font(12));
  silent_note->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(look::kNotice)));
  silent_note->hide();
  // Below the wheel, left of the prompt's underline: its heading, what to do, then the
  // command on one line with its copy button.
  access_title = look::Text(l[9], QString(), {80, 556}, 14, true);
  access_title->hide();
  access_note = new QLabel(l[9]);
  access_note->setObjectName(QStringLiteral("access_note"));
  access_note->setGeometry(80, 594, 820, 64);  // left of the prompt's underline
  access_note->setWordWrap(true);
  access_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  access_note->setFont(look::Font(10.5));
  access_note->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  access_note->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(look::kNotice)));
  access_note->hide();
  access_command = new MyTextBox(l[9]);
  access_command->setObjectName(QStringLiteral("access_command"));
  access_command->setReadOnly(true);
  // The box has to hold a whole command, since a shorter limit would cut the text that the copy
  // button takes from it.
  access_command->setMaxLength(32767);
  access_command->setFont(QFont(QStringLiteral("monospace"), 9));
  access_command->setGeometry(80, 662, 980, 28);
  access_command->setTextMargins(8, 0, 8, 0);
  access_command->hide();
  access_copy = look::Button(l[9], {1070, 662, 90, 28});
  access_copy->setKeyboardFocus(true);
  access_copy_caption = look::Text(access_copy, QString(), {}, 10);
  QObject::connect(access_copy, &MyLabel::mouseUp, access_copy, [this](MyLabel*, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Copied from the box itself, so the clipboard gets exactly what is on screen.
    if (QClipboard* board = QGuiApplication::clipboard()) board->setText(access_command->text());
    access_command->selectAll();
  });
  access_copy->hide();

  // Created after l[9], because later siblings are stacked above earlier ones and the connect
  // screen covers this corner too.
  l[1] = look::Plate(parent, {1090, 10, 45, 28}, look::Picture(QStringLiteral("min_normal.png")));
  l[2] = look::Plate(parent, {1145, 10, 45, 28}, look::Picture(QStringLiteral("close_normal.png")));
  QObject::connect(l[1], &MyLabel::entered, l[1], [this] { OnMinEnter(); });
  QObject::connect(l[1], &MyLabel::left, l[1], [this] { OnMinLeave(); });
  QObject::connect(l[1], &MyLabel::mouseDown, l[1], [this](MyLabel*, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) OnMinPressed();
  });
  QObject::connect(l[1], &MyLabel::mouseUp, l[1], [this](MyLabel*, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) OnMin();
  });
  QObject::connect(l[2], &MyLabel::entered, l[2], [this] { OnCloseEnter(); });
  QObject::connect(l[2], &MyLabel::left, l[2], [this] { OnCloseLeave(); });
  QObject::connect(l[2], &MyLabel::mouseDown, l[2], [this](MyLabel*, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) OnClosePressed();
  });
  QObject::connect(l[2], &MyLabel::mouseUp, l[2], [this](MyLabel*, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) OnClose();
  });

  // The background plate, the header and the connect screen drag the window.
  if (auto* plate = qobject_cast<MyLabel*>(parent)) Attach(plate);
  // l[1] and l[2] are left out, as a press on them works a button and must not start a drag.
  for (int i = 4; i <= 9; ++i) Attach(l[i]);

  LayoutHeader();
}

void Chome_panel::Translate() {
  l[7]->setText(tr("Talvix is not responsible for any damage caused by improper operaton."));
  l[8]->setText(tr("（This device is only for racing.）"));
  // A text given to SetOpening takes the prompt's place and survives a change of language, as it
  // is kept in opening_.
  l[10]->setText(opening_.isEmpty() ? tr("Connect your hub to PC") : opening_);
  l[11]->setText(tr("Loading..."));
  silent_note->setText(tr(kHubSilentText));
  stream_note->setText(tr(kStreamStoppedText));
  access_copy_caption->setText(tr("Copy"));
  access_copy_caption->move((access_copy->width() - access_copy_caption->width()) / 2,
                            (access_copy->height() - access_copy_caption->height()) / 2);
  LayoutHeader();
}

void Chome_panel::LayoutHeader() {
  // Icon just right of the version, the notes after it; the racing-only note
  // starts 10 pixels before the end of the liability note.
  l[6]->move(l[5]->x() + l[5]->width(), 20);
  // The order matters, as each position is read from a piece that has already moved. With the
  // version at 300 and 20 wide, the 32 pixel icon goes to 320 and this note to 352; if the note is
  // 500 wide, the next one starts at 352 + 500 - 10 = 842.
  l[7]->move(l[6]->x() + l[6]->width(), 25);
  l[8]->move(l[7]->x() + l[7]->width() - 10, 25);
  stream_note->move(l[7]->pos());
}

void Chome_panel::ShowIntroduction() {
  // Called at every pass while no hub is there: restacking repaints the
  // whole screen, so it is done only when the order is not already right.
  std::vector<QWidget*> want{l[9], l[1], l[2]};
  // Widgets named by on_top stay above the connect screen, but only those visible now take part in
  // the comparison and the restacking.
  if (on_top)
    for (QWidget* w : on_top())
      if (w->isVisible()) want.push_back(w);
  if (l[9]->isVisible()) {
    // Collects as many of the topmost visible children as are wanted. Qt keeps the topmost sibling
    // last in children(), so the walk starts there and fills the list from its back, which leaves
    // both lists ordered from bottom to top. If another widget X lies over the three wanted ones,
    // the list reads l[1], l[2], X and differs.
    std::vector<QWidget*> top(want.size(), nullptr);
    auto it = top.rbegin();
    const QObjectList& kids = parent->children();
    for (auto k = kids.crbegin(); k != kids.crend() && it != top.rend(); ++k)
      if ((*k)->isWidgetType() && static_cast<QWidget*>(*k)->isVisible()) *it++ = static_cast<QWidget*>(*k);
    if (top == want) return;
  }
  l[9]->show();
  // Each raise puts a widget above the one before it, so l[9] ends lowest of these and the window
  // buttons stay within reach.
  for (QWidget* w : want) w->raise();
}

void Chome_panel::HideIntroduction() {
  l[9]->hide();
  l[9]->lower();
}

bool Chome_panel::IntroductionShown() const { return l[9]->isVisible(); }

void Chome_panel::SetHubSilent(bool silent) {
  // isVisibleTo tells whether the note would show if l[9] did. Plain isVisible() is false whenever
  // the connect screen is hidden, and a set note would then look like a change at each call.
  if (silent_note->isVisibleTo(l[9]) == silent) return;
  silent_note->setVisible(silent);
  // The loading note returns only when neither other note is set. ShowAccessProblem makes the same
  // test from its side, so the two can be called in either order.
  l[11]->setVisible(!silent && !access_note->isVisibleTo(l[9]));
}

void Chome_panel::SetStreamStopped(bool stopped) {
  // Called at every pass: only a change repaints.
  if (stream_note->isVisibleTo(parent) == stopped) return;
  stream_note->setVisible(stopped);
  l[7]->setVisible(!stopped);
  l[8]->setVisible(!stopped);
}

bool Chome_panel::StreamStoppedShown() const { return stream_note->isVisibleTo(parent); }

void Chome_panel::SetOpening(const QString& text) {
  opening_ = text;
  // Puts the new text into l[10] first, so that the width used next is the right one: a text 400
  // wide starts at 1180 - 400 = 780, while one 200 wide stays at 905.
  Translate();
  // A long hub name ends at the right margin instead of beyond it.
  l[10]->move(std::min(905, 1180 - l[10]->width()), l[10]->y());
}

bool Chome_panel::HubSilentShown() const { return silent_note->isVisibleTo(l[9]); }

void Chome_panel::ShowAccessProblem(const QString& reason) {
  // Called at every pass while no hub is connected: only a change repaints.
  if (reason == access_reason_ && access_note->isVisibleTo(l[9]) == !reason.isEmpty()) return;
  access_reason_ = reason;
  const bool shown = !reason.isEmpty();
  QString note;
  QString command;
  if (shown) {
#ifdef _WIN32
    access_title->setText(tr("The hub cannot be opened"));
    note = tr("Another program may be using it: close it, then unplug the hub and plug it in again.");
#else
    // When access_situation is set, its answer replaces the search on this system.
    const AccessSituation s = access_situation ? access_situation()
                                               : FindAccessSituation(ShippedRuleCandidates(resources::ProgramDir().toStdString()));
    access_title->setText(tr("This user may not open the hub"));
    // The kind chooses only the wording; the command is made from the same s after the switch,
    // whatever the kind.
    switch (s.kind) {
      case AccessCase::kRuleInstalled:
        note = tr("The udev rule is installed (%1) but has not reached the hub yet. Unplug the hub and plug it in "
                  "again; if that does not help, log out and log in again.")
                   .arg(QString::fromStdString(s.installed_rule));
        break;
      case AccessCase::kRuleMissing:
        note = tr("The udev rule that gives the hub to the user at this computer is not installed. Run this command "
                  "in a terminal, then unplug the hub and plug it in again:");
        break;
      case AccessCase::kRemoteSession:
        note = tr("This session is remote or has no seat, and the udev rule only reaches the user at the computer "
                  "itself. This command gives the hub to the group plugdev and adds you to it; run it, log out and "
                  "log in again, then plug the hub in again:");
        break;
    }
    command = QString::fromStdString(AccessCommand(s));
#endif
    // The system's reason first: the note ends where the command follows.
    note = tr("%1.").arg(reason) + u' ' + note;
  }
  access_note->setText(note);
  access_command->setText(command);
  // Setting the text leaves the cursor at its end, which would scroll a long command out of view
  // at its start.
  access_command->setCursorPosition(0);
  access_title->setVisible(shown);
  access_note->setVisible(shown);
  // An empty command hides the box and its button together. That is so for an empty reason, and on
  // Windows, where no command is filled in.
  access_command->setVisible(!command.isEmpty());
  access_copy->setVisible(!command.isEmpty());
  // The prompt to connect does not fit a hub that is connected.
  l[10]->setVisible(!shown);
  l[11]->setVisible(!shown && !silent_note->isVisibleTo(l[9]));
}

QString Chome_panel::AccessProblem() const {
  // Judged relative to l[9], so a problem that is set is reported even while the connect screen is
  // hidden.
  if (!access_note->isVisibleTo(l[9])) return {};
  QString text = access_title->text() + u'\n' + access_note->text();
  if (!access_command->text().isEmpty()) text += u'\n' + access_command->text();
  return text;
}

QString Chome_panel::AccessCommandShown() const {
  return access_command->isVisibleTo(l[9]) ? access_command->text() : QString();
}

void Chome_panel::SetVersion(int32_t revision) {
  // Only the part above the low byte is shown: 0x0401 >> 8 is 4, so the label reads V4. Its width
  // may change with the text, so the header is laid out again.
  l[5]->setText(QStringLiteral("V") + QString::number(revision >> 8));
  LayoutHeader();
}

QString Chome_panel::Version() const { return l[5]->text(); }

void Chome_panel::OnMinEnter() { l[1]->setPicture(look::Picture(QStringLiteral("min_enter.png"))); }
void Chome_panel::OnMinLeave() { l[1]->setPicture(look::Picture(QStringLiteral("min_normal.png"))); }
void Chome_panel::OnMinPressed() { l[1]->setPicture(look::Picture(QStringLiteral("min_pressed.png"))); }

void Chome_panel::OnMin() {
  // Reset before the window is minimised, so the button does not come back looking pressed.
  l[1]->setPicture(look::Picture(QStringLiteral("min_normal.png")));
  parent->window()->showMinimized();
}

void Chome_panel::OnCloseEnter() { l[2]->setPicture(look::Picture(QStringLiteral("close_enter.png"))); }
void Chome_panel::OnCloseLeave() { l[2]->setPicture(look::Picture(QStringLiteral("close_normal.png"))); }
void Chome_panel::OnClosePressed() { l[2]->setPicture(look::Picture(QStringLiteral("close_pressed.png"))); }

void Chome_panel::OnClose() {
  // Reset first, because the window may refuse to close and would otherwise keep the pressed
  // picture. close() returns true only if the close was accepted, and stop_companion is tested
  // because calling an empty std::function throws.
  l[2]->setPicture(look::Picture(QStringLiteral("close_normal.png")));
  // The window may stay (an open profile's unsaved changes, kept on Cancel): the
  // companion is stopped only once it has closed.
  if (parent->window()->close() && stop_companion) stop_companion();
}
