/*
 * Builds a frameless modal question and turns a click or a key into the index of an answer. The
 * constructor lays out the text and the buttons from the top down, then sizes the window to fit.
 * Clicks and Enter go through Choose, Escape through reject; both store answer_ before the dialog
 * ends, so Ask can read it once exec() returns. Ask gives the escape answer whenever
 * Cconfirm_form::Refusing() holds, before or after the question.
 */
#include "shell/Cchoice_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include "editor/widgets/Cconfirm_form.h"
#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"
#include "shell/widgets/WindowShape.h"

namespace {

constexpr int kWidth = 460;
constexpr int kMargin = 20;
constexpr int kButtonH = 36;
constexpr int kButtonPad = 40;
constexpr int kButtonGap = 10;

}  // namespace

Cchoice_form::Cchoice_form(QWidget* parent, const QString& title, const QString& text, const QStringList& answers,
                           int safe, int escape)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      safe_(safe),
      escape_(escape) {
  setWindowTitle(title);
  setModal(true);
  Transparent(this);
  auto* back = new MyLabel(this);
  MyLabel* heading = look::Text(back, title, {kMargin, 16}, 12, true);
  text_ = new QLabel(text, back);
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  text_->setFont(look::Font(10));
  text_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(look::kBrightText)));
  const int text_w = kWidth - 2 * kMargin;
  // Wrapped text has a height only for a given width, here 460 - 2 * 20 = 420, and the buttons and
  // the window's height follow from it.
  text_->setGeometry(kMargin, heading->y() + heading->height() + 12, text_w, text_->heightForWidth(text_w));

  const int top = text_->y() + text_->height() + 20;
  buttons.resize(static_cast<std::size_t>(answers.size()));
  int right = kWidth - kMargin;
  // Runs from the last answer to the first, as the row is filled from the right: a caption 60 wide
  // makes a plate of 100 that ends at 440, and the next one ends at 440 - 100 - 10 = 330.
  for (int k = static_cast<int>(answers.size()) - 1; k >= 0; --k) {
    const bool primary = k == safe_;
    auto* plate = new MyLabel(back);
    plate->setObjectName(QStringLiteral("answer_%1").arg(k));
    plate->setCursor(Qt::PointingHandCursor);
    MyLabel* caption = look::Text(plate, answers[k], {}, 11, primary, primary ? QColor(Qt::black) : QColor(Qt::white));
    caption->setCursor(Qt::PointingHandCursor);
    const int w = caption->width() + kButtonPad;
    const QColor& fill = primary ? look::kAmberBright : look::kButtonFill;
    plate->setGeometry(right - w, top, w, kButtonH);
    plate->setImage(PaintLabelA(4, 0, w, kButtonH, fill, fill, fill));
    caption->move((w - caption->width()) / 2, (kButtonH - caption->height()) / 2);
    right -= w + kButtonGap;
    buttons[static_cast<std::size_t>(k)] = plate;
    for (MyLabel* part : {plate, caption})
      connect(part, &MyLabel::mouseUp, this, [this, k](MyLabel* sender, QMouseEvent* e) {
        // A press that is dragged off before the release chooses nothing.
        if (e && e->button() == Qt::LeftButton && sender->rect().contains(e->position().toPoint())) Choose(k);
      });
  }
  const int height = top + kButtonH + kMargin;
  setFixedSize(kWidth, height);
  back->setGeometry(0, 0, kWidth, height);
  back->setImage(PaintLabelA(6, 1, kWidth, height, look::kEdge, look::kPanelFill, look::kPanelFill));
  back->setFocusPolicy(Qt::StrongFocus);
  QWidget* over = parentWidget();
  const QRect area = over ? over->frameGeometry()
                          : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                              : QRect(0, 0, kWidth, height));
  move(area.center() - QPoint(kWidth / 2, height / 2));
}

QString Cchoice_form::Text() const { return text_->text(); }

void Cchoice_form::Choose(int index) {
  answer_ = index;
  // The result code only tells the escape answer from the others; the index is in answer_.
  done(index == escape_ ? Rejected : Accepted);
}

void Cchoice_form::reject() {
  answer_ = escape_;
  QDialog::reject();
}

void Cchoice_form::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Taken before QDialog sees the key, as its own Enter handling looks for a default push button
    // and knows nothing of safe_.
    Choose(safe_);
    return;
  }
  QDialog::keyPressEvent(e);  // Escape: reject
}

int Cchoice_form::Ask(QWidget* parent, const QString& title, const QString& text, const QStringList& answers,
                      int safe, int escape) {
  if (Cconfirm_form::Refusing()) return escape;
  // exec() runs a nested event loop, in which the owner can be destroyed and take this child with
  // it. The guarded pointers then read null, and the delete below does nothing.
  QPointer<Cchoice_form> form = new Cchoice_form(parent, title, text, answers, safe, escape);
  QPointer<QWidget> owner = form->parentWidget();
  form->exec();
  const int answer = form && !Cconfirm_form::Refusing() ? form->answer() : escape;
  delete form.data();
  if (owner && !Cconfirm_form::Refusing()) owner->activateWindow();
  return answer < 0 ? escape : answer;
}

void Cchoice_form::CloseAll() {
  // Hidden forms are skipped, so an answer already given is not overwritten.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<Cchoice_form*>(w); form && form->isVisible()) form->reject();
}
