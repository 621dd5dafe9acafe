#include "shell/Chome_panel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "device/AccessHint.h"
#include "editor/widgets/Look.h"
#include "shell/Process.h"
#include "shell/controls/MyControls.h"

namespace chrome {

bool UseSystemMove() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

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
  mouse_down = true;
  mouse_location_to_controller = e->position().toPoint();
}

void WindowDrag::OnMouseMove(MyLabel* sender, QMouseEvent* e) {
  if (!mouse_down) return;
  QWidget* window = sender->window();
  window->move(DragTarget(e->globalPosition().toPoint(), mouse_location_to_controller,
                          sender->mapTo(window, QPoint(0, 0)), extra_));
}

void WindowDrag::OnMouseUp(MyLabel*, QMouseEvent*) { mouse_down = false; }

namespace {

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
                     ShowState(button, stem, "normal");
                     if (action) action();
                   });
}

}  // namespace chrome

namespace {

constexpr QRgb kVersionGrey = qRgb(134, 134, 134);
constexpr QRgb kNoteGrey = qRgb(153, 153, 153);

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

  l[9] = look::Plate(parent, {1, 1, 1210, 700}, look::Picture(QStringLiteral("disconnected.png")));
  l[9]->hide();
  l[10] = look::Text(l[9], QStringLiteral("将您的设备成功连接至PC"), {905, 565}, 16, true);
  l[11] = look::Text(l[9], QStringLiteral("将进入设置"), {905, 605}, 16);
  // Shown in place of the loading note while the hub is found but keeps
  // leaving its replies out.
  silent_note = new QLabel(QString::fromLatin1(kHubSilentText), l[9]);
  silent_note->setObjectName(QStringLiteral("silent_note"));
  silent_note->setGeometry(905, 600, 285, 60);
  silent_note->setWordWrap(true);
  silent_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  silent_note->setFont(look::Font(12));
  silent_note->setStyleSheet(QStringLiteral("color: rgb(240, 190, 60); background: transparent;"));
  silent_note->hide();
  // Below the wheel and the cable, across the screen: room for the reason and the command.
  access_note = new QLabel(l[9]);
  access_note->setObjectName(QStringLiteral("access_note"));
  access_note->setGeometry(80, 612, 1100, 80);
  access_note->setWordWrap(true);
  access_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  access_note->setFont(look::Font(12));
  access_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
  access_note->setStyleSheet(QStringLiteral("color: rgb(240, 190, 60); background: transparent;"));
  access_note->hide();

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
  for (int i = 4; i <= 9; ++i) Attach(l[i]);

  LayoutHeader();
}

void Chome_panel::Translate() {
  l[7]->setText(QStringLiteral("如需设置请联系您的ECU电脑技师，由专业人士操作，因非专业操作造成的设备损害概不负责"));
  l[7]->setText(QStringLiteral("Talvix is not responsible for any damage caused by improper operaton."));
  l[8]->setText(QStringLiteral("（此设备仅用于赛车）"));
  l[8]->setText(QStringLiteral("（This device is only for racing.）"));
  l[10]->setText(QStringLiteral("将您的设备成功连接至PC"));
  l[10]->setText(QStringLiteral("Connect your hub to PC"));
  l[11]->setText(QStringLiteral("将进入设置"));
  l[11]->setText(QStringLiteral("Loading..."));
  LayoutHeader();
}

void Chome_panel::LayoutHeader() {
  // Icon just right of the version, the notes after it; the racing-only note
  // starts 10 pixels before the end of the liability note.
  l[6]->move(l[5]->x() + l[5]->width(), 20);
  l[7]->move(l[6]->x() + l[6]->width(), 25);
  l[8]->move(l[7]->x() + l[7]->width() - 10, 25);
}

void Chome_panel::ShowIntroduction() {
  // Called at every pass while no hub is there: restacking repaints the
  // whole screen, so it is done only when the order is not already right.
  if (l[9]->isVisible()) {
    std::array<QWidget*, 3> top{};
    auto it = top.rbegin();
    const QObjectList& kids = parent->children();
    for (auto k = kids.crbegin(); k != kids.crend() && it != top.rend(); ++k)
      if ((*k)->isWidgetType()) *it++ = static_cast<QWidget*>(*k);
    if (top[0] == l[9] && top[1] == l[1] && top[2] == l[2]) return;
  }
  l[9]->show();
  l[9]->raise();
  l[1]->raise();
  l[2]->raise();
}

void Chome_panel::HideIntroduction() {
  l[9]->hide();
  l[9]->lower();
}

bool Chome_panel::IntroductionShown() const { return l[9]->isVisible(); }

void Chome_panel::SetHubSilent(bool silent) {
  if (silent_note->isVisibleTo(l[9]) == silent) return;
  silent_note->setVisible(silent);
  l[11]->setVisible(!silent && !access_note->isVisibleTo(l[9]));
}

bool Chome_panel::HubSilentShown() const { return silent_note->isVisibleTo(l[9]); }

void Chome_panel::ShowAccessProblem(const QString& reason) {
  // Called at every pass while no hub is connected: only a change repaints.
  const QString text = reason.isEmpty() ? QString() : QString::fromStdString(CannotOpenMessage(reason.toStdString()));
  if (text == access_note->text() && access_note->isVisible() == !text.isEmpty()) return;
  access_note->setText(text);
  access_note->setVisible(!text.isEmpty());
  l[11]->setVisible(text.isEmpty() && !silent_note->isVisibleTo(l[9]));
}

QString Chome_panel::AccessProblem() const { return access_note->isVisible() ? access_note->text() : QString(); }

void Chome_panel::SetVersion(int32_t revision) {
  l[5]->setText(QStringLiteral("V") + QString::number(revision >> 8));
  LayoutHeader();
}

QString Chome_panel::Version() const { return l[5]->text(); }

void Chome_panel::OnMinEnter() { l[1]->setPicture(look::Picture(QStringLiteral("min_enter.png"))); }
void Chome_panel::OnMinLeave() { l[1]->setPicture(look::Picture(QStringLiteral("min_normal.png"))); }
void Chome_panel::OnMinPressed() { l[1]->setPicture(look::Picture(QStringLiteral("min_pressed.png"))); }

void Chome_panel::OnMin() {
  l[1]->setPicture(look::Picture(QStringLiteral("min_normal.png")));
  parent->window()->showMinimized();
}

void Chome_panel::OnCloseEnter() { l[2]->setPicture(look::Picture(QStringLiteral("close_enter.png"))); }
void Chome_panel::OnCloseLeave() { l[2]->setPicture(look::Picture(QStringLiteral("close_normal.png"))); }
void Chome_panel::OnClosePressed() { l[2]->setPicture(look::Picture(QStringLiteral("close_pressed.png"))); }

void Chome_panel::OnClose() {
  if (stop_companion) stop_companion();
  l[2]->setPicture(look::Picture(QStringLiteral("close_normal.png")));
  parent->window()->close();
}
