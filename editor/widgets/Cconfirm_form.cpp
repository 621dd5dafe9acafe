#include "editor/widgets/Cconfirm_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"
#include "shell/widgets/WindowShape.h"

namespace {

constexpr int kWidth = 420;
constexpr int kMargin = 20;
constexpr int kTitleTop = 16;
constexpr int kButtonH = 36;
constexpr int kButtonPad = 50;  // a button is this much wider than its caption
constexpr int kButtonGap = 10;

bool refusing = false;

// A release over the plate that was pressed.
bool IsClick(const MyLabel* sender, const QMouseEvent* e) {
  return e && e->button() == Qt::LeftButton && sender->rect().contains(e->position().toPoint());
}

}  // namespace

Cconfirm_form::Cconfirm_form(QWidget* parent, const QString& title, const QString& text, const QString& action)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
  setWindowTitle(title);
  setModal(true);
  // Opaque, its rounded corners cut out to show what lies below.
  Transparent(this);

  l[0] = new MyLabel(this);
  l[1] = look::Text(l[0], title, {kMargin, kTitleTop}, 12, true);

  text_ = new QLabel(text, l[0]);
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  text_->setFont(look::Font(10));
  text_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(look::kBrightText)));
  const int text_w = kWidth - 2 * kMargin;
  const int text_top = l[1]->y() + l[1]->height() + 12;
  text_->setGeometry(kMargin, text_top, text_w, text_->heightForWidth(text_w));

  // Cancel at the left of the two, the step itself at the right. Cancel, the
  // safe answer, is the amber default: it has the focus, so Enter and Space
  // say no unless the user moved to the step's button.
  const QString captions[2] = {tr("Cancel"), action};
  const int buttons_top = text_->y() + text_->height() + 20;
  int right = kWidth - kMargin;
  for (int k = 1; k >= 0; --k) {
    MyLabel*& plate = l[2 + 2 * k];
    MyLabel*& caption = l[3 + 2 * k];
    const bool safe = k == 0;
    plate = new MyLabel(l[0]);
    plate->setCursor(Qt::PointingHandCursor);
    plate->setKeyboardFocus(true);
    caption = look::Text(plate, captions[k], {}, 11, safe, safe ? QColor(Qt::black) : QColor(Qt::white));
    caption->setCursor(Qt::PointingHandCursor);
    const int w = caption->width() + kButtonPad;
    const QColor& fill = safe ? look::kAmberBright : look::kButtonFill;
    plate->setGeometry(right - w, buttons_top, w, kButtonH);
    plate->setImage(PaintLabelA(4, 0, w, kButtonH, fill, fill, fill));
    caption->move((w - caption->width()) / 2, (kButtonH - caption->height()) / 2);
    right -= w + kButtonGap;
    for (MyLabel* part : {plate, caption})
      connect(part, &MyLabel::mouseUp, this, [this, k](MyLabel* sender, QMouseEvent* e) {
        if (IsClick(sender, e)) done(k == 1 ? Accepted : Rejected);
      });
  }
  setTabOrder(l[2], l[4]);  // left to right

  const int height = buttons_top + kButtonH + kMargin;
  setFixedSize(kWidth, height);
  l[0]->setGeometry(0, 0, kWidth, height);
  l[0]->setImage(PaintLabelA(6, 1, kWidth, height, look::kEdge, look::kPanelFill, look::kPanelFill));
  l[2]->setFocus(Qt::OtherFocusReason);

  // Over the middle of the studio's window, or of the screen.
  QWidget* over = parentWidget();
  const QRect area = over ? over->frameGeometry()
                          : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                              : QRect(0, 0, kWidth, height));
  move(area.center() - QPoint(kWidth / 2, height / 2));
}

Cconfirm_form::~Cconfirm_form() = default;

QString Cconfirm_form::Text() const { return text_->text(); }

void Cconfirm_form::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Only the step's button, focused, says yes.
      done(focusWidget() == l[4] ? Accepted : Rejected);
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
      (focusWidget() == l[4] ? l[2] : l[4])->setFocus(Qt::TabFocusReason);
      return;
    default:
      QDialog::keyPressEvent(e);  // Escape: reject
  }
}

bool Cconfirm_form::Ask(QWidget* parent, const QString& title, const QString& text, const QString& action) {
  if (refusing) return false;
  // The control that had the keyboard before the question gets it back.
  QPointer<QWidget> focused = QApplication::focusWidget();
  QPointer<Cconfirm_form> form = new Cconfirm_form(parent, title, text, action);
  QPointer<QWidget> owner = form->parentWidget();
  const int answer = form->exec();
  const bool yes = answer == Accepted && !refusing;
  delete form.data();
  // The studio's window takes the keyboard again (not every window system
  // gives it back when a dialog closes).
  if (owner && !refusing) owner->activateWindow();
  if (focused && !refusing) focused->setFocus(Qt::OtherFocusReason);
  return yes;
}

void Cconfirm_form::RefuseAll() {
  refusing = true;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<Cconfirm_form*>(w); form && form->isVisible()) form->reject();
}

bool Cconfirm_form::Refusing() { return refusing; }

void Cconfirm_form::AskAgain() { refusing = false; }
