/*
 * Shows the ten RPM steps as text boxes and copies them back to the image on request. Update fills
 * the boxes and remembers the text it put there; the focus and key handlers compare against that
 * text to leave large hub values alone. A box is corrected against its neighbours when it loses
 * focus, but the image changes only in Store. Call Store after the focus has left the boxes, so
 * that the last correction is included.
 */
#include "lights/rpm/Crpm_interval.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "device/SKelvane_Flash.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

constexpr int kFrameWidth = 70;
constexpr int kFrameHeight = 30;

// Empty when StepNumber finds no number in the text; callers must handle that case.
std::optional<int> NumberIn(const MyTextBoxA* box) {
  return rpm::StepNumber(box->text().toStdString());
}

}  // namespace

void Crpm_interval::Set() {
  base = new MyLabel(parent);
  base->setGeometry(location.x(), location.y(), kFrameWidth, 429);
  base->setFocusPolicy(Qt::ClickFocus);
  const DrawnShape frame = PaintLabelA(2, 1, kFrameWidth, kFrameHeight, look::kBoxEdge,
                                       look::kBoxFill, look::kBoxFill);
  for (int y = 0; y < rpm::kSteps; ++y) {
    l[y] = new MyLabel(base);
    l[y]->setGeometry(0, rpm::kPitchY * y, kFrameWidth, kFrameHeight);
    l[y]->setImage(frame);
    MyTextBoxA* box = new MyTextBoxA(l[y]);
    box->setObjectName(QString::number(y));
    box->setGeometry(2, 4, 60, 24);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The frame's visible part ends 2 px above its bottom: centre the digits there.
    box->setTextMargins(0, 0, 2, 3);
    box->installEventFilter(this);
    connect(box, &MyTextBox::keyDown, this, &Crpm_interval::OnKeyDown);
    connect(box, &MyTextBox::lostFocus, this, &Crpm_interval::OnLostFocus);
    textbox[y] = box;
    accessible::NameField(box, [y] { return QCoreApplication::translate("accessible", "RPM of row %1").arg(y + 1); });
  }
  accessible::Traits steps;
  steps.role = QAccessible::Grouping;
  steps.name = [] { return QCoreApplication::translate("accessible", "RPM steps"); };
  accessible::Describe(base, std::move(steps));
  Update();
}

void Crpm_interval::Update() {
  for (int y = 0; y < rpm::kSteps; ++y) {
    // Steps are consecutive u16 values, so step 3 lies 6 bytes after kRpmSteps. The text is kept
    // because KeepsHubValue detects edits by comparing strings.
    shown_[y] = QString::number(model->Image().u16(img::kRpmSteps + 2 * y));
    textbox[y]->setText(shown_[y]);
  }
}

bool Crpm_interval::Store() {
  for (int y = 0; y < rpm::kSteps; ++y) {
    const std::optional<int> v = NumberIn(textbox[y]);
    // Boxes before this one are already in the image: if box 4 fails, steps 0 to 3 are new and 4
    // to 9 are old.
    if (!v) return false;
    model->Image().set_u16(img::kRpmSteps + 2 * y, static_cast<uint16_t>(*v));
  }
  return true;
}

int Crpm_interval::IndexOf(const QObject* box) const {
  for (int y = 0; y < rpm::kSteps; ++y)
    if (textbox[y] == box) return y;
  return -1;
}

// Both tests matter: an untouched 40000 is kept, while an untouched 6500 is handled like typed
// text, and any changed text loses the protection.
bool Crpm_interval::KeepsHubValue(int y) const {
  const QString& now = textbox[y]->text();
  if (now != shown_[y]) return false;
  const std::optional<int> v = NumberIn(textbox[y]);
  return v && *v > rpm::kTypedMax;
}

bool Crpm_interval::eventFilter(QObject* watched, QEvent* e) {
  // The digits-only box rewrites its text after every key release, which
  // would turn a hub value above 32767 into "0" on a mere arrow key. Such a
  // value stays as read until the user actually edits the box.
  if (e->type() == QEvent::KeyRelease) {
    const int y = IndexOf(watched);
    // Returning true swallows the release before the box sees it; other boxes and events go on as
    // usual.
    if (y >= 0 && KeepsHubValue(y)) return true;
  }
  return QObject::eventFilter(watched, e);
}

void Crpm_interval::OnKeyDown(MyTextBox* sender, QKeyEvent* e) {
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return;
  const int y = IndexOf(sender);
  if (y < 0) return;
  // Moving the focus also triggers OnLostFocus for the box being left, so Enter corrects it. From
  // the last box the focus goes to the back plane.
  if (y + 1 < rpm::kSteps) textbox[y + 1]->setFocus(Qt::TabFocusReason);
  else base->setFocus(Qt::OtherFocusReason);
}

void Crpm_interval::OnLostFocus(MyTextBox* sender) {
  const int y = IndexOf(sender);
  // Leaves before CorrectStep, so merely tabbing through an unedited large hub value does not
  // alter it.
  if (y < 0 || KeepsHubValue(y)) return;
  // The top box has no upper neighbour and the bottom box no lower one; a neighbour without a
  // number is likewise passed as empty.
  const std::optional<int> above = y > 0 ? NumberIn(textbox[y - 1]) : std::nullopt;
  const std::optional<int> below = y + 1 < rpm::kSteps ? NumberIn(textbox[y + 1]) : std::nullopt;
  const int v = rpm::CorrectStep(y, NumberIn(textbox[y]), above, below);
  const QString text = QString::number(v);
  if (textbox[y]->text() != text) textbox[y]->setText(text);
}
