#include "shell/widgets/MyControls.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "shell/widgets/Palette.h"
#include "shell/widgets/TextFitting.h"

// ---- MyLabel ----

namespace {

// Draws `image` stretched over a plate of `size` from its top left. On a
// screen of a whole number of device pixels per pixel, where the image holds
// exactly the plate's device pixels, the parts of `region` are copied one
// rectangle at a time, the same pixels: drawn through a clip of many
// rectangles at once, a large picture is blended span by span, handed out to
// Qt's pool threads.
void DrawStretched(QPainter& p, QSize size, const QImage& image, const QRegion& region) {
  const QTransform& device = p.deviceTransform();
  const double ratio = device.m11();
  const bool by_parts = region.rectCount() > 1 && device.type() <= QTransform::TxScale && ratio >= 1 &&
                        ratio == std::round(ratio) && device.m22() == ratio && size.width() * ratio == image.width() &&
                        size.height() * ratio == image.height();
  if (!by_parts) {
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
    return;
  }
  for (const QRect& r : region) {
    const QRect part = r & QRect(QPoint(0, 0), size);
    if (part.isEmpty()) continue;
    const QRectF pixels(part.x() * ratio, part.y() * ratio, part.width() * ratio, part.height() * ratio);
    p.drawImage(QRectF(part), image, pixels);
  }
}

}  // namespace

MyLabel::MyLabel(QWidget* parent) : QLabel(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  setMargin(0);
  setIndent(0);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextFormat(Qt::PlainText);
  setMouseTracking(true);  // moves are reported while hovering too
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, fore_);
  setPalette(pal);
}

void MyLabel::setImage(const QImage& image) {
  image_ = image;
  shape_ = {};
  paint_ = nullptr;
  picture_ = {};
  shown_ = {};
  update();
}

void MyLabel::setImage(const DrawnShape& shape) {
  if (shape == shape_ && !shape.isNull() && !paint_) return;
  image_ = {};
  shape_ = shape;
  paint_ = nullptr;
  picture_ = {};
  shown_ = {};
  update();
}

void MyLabel::setPainted(std::function<DrawnShape()> paint) {
  image_ = {};
  shape_ = {};
  paint_ = std::move(paint);
  picture_ = {};
  shown_ = {};
  update();
}

void MyLabel::setPicture(const pictures::Picture& picture) {
  if (picture == picture_ && image_.isNull() && shape_.isNull() && !paint_) return;
  image_ = {};
  shape_ = {};
  paint_ = nullptr;
  picture_ = picture;
  shown_ = {};
  update();
}

QImage MyLabel::imageAt(double ratio) const {
  if (paint_) shape_ = std::exchange(paint_, nullptr)();
  if (!picture_.isNull()) return picture_.At(ratio);
  return shape_.isNull() ? image_ : shape_.At(ratio);
}

void MyLabel::setBackColor(const QColor& c) {
  back_ = c;
  update();
}

void MyLabel::setForeColor(const QColor& c) {
  fore_ = c;
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, c);
  setPalette(pal);
  update();
}

void MyLabel::setAutoSize(bool on) {
  auto_size_ = on;
  if (on) Fit();
}

bool KeepsItsExtent(const QString& before, const QString& after) {
  if (before.size() != after.size()) return false;
  auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  for (qsizetype i = 0; i < before.size(); ++i)
    if (before[i] != after[i] && !(digit(before[i]) && digit(after[i]))) return false;
  return true;
}

void MyLabel::setText(const QString& text) {
  const QString before = QLabel::text();
  if (text == before) return;
  bool keeps = false;
  if (auto_size_ && !before.isEmpty() && KeepsItsExtent(before, text) && !text.contains(u'\n')) {
    // Digits for digits keep the size only where the font sets them alike
    // (one width, no kerning beside them): the line that draws the text
    // knows, and takes the new digits.
    if (!line_) line_ = std::make_unique<ShapedLine>();
    keeps = line_->KeepsShape(before, text, font());
  }
  QLabel::setText(text);
  if (!auto_size_ || keeps) return;
  // A text of a form fitted before (the same characters but for digits, in a
  // font that sets its digits alike beside them: one width, no kerning)
  // takes the size it was fitted to: a reading of another length is not
  // measured again.
  QString form;
  const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  const auto alike = [&] {
    if (!line_) line_ = std::make_unique<ShapedLine>();
    return line_->DigitsAlike(text, font());
  };
  if (std::any_of(text.begin(), text.end(), digit) && !text.contains(u'\n') && alike()) {
    form = text;
    for (QChar& c : form)
      if (digit(c)) c = u'0';
    if (const auto it = fitted_.constFind(form); it != fitted_.constEnd()) {
      resize(*it);
      return;
    }
  }
  if (Fit() && !form.isNull()) {
    // What adjustSize resized to, before the plate's own limits.
    const QSize fitted = sizeHint();
    if (!fitted.isValid()) return;
    if (fitted_.size() >= 32) fitted_.clear();
    fitted_.insert(form, fitted);
  }
}

bool MyLabel::Fit() {
  if (text_fitting::Postpone(this)) return false;
  adjustSize();
  return true;
}

void MyLabel::changeEvent(QEvent* e) {
  QLabel::changeEvent(e);
  if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) fitted_.clear();
  if (e->type() == QEvent::FontChange && auto_size_) Fit();
}

void MyLabel::paintEvent(QPaintEvent* e) {
  // A plate that only holds others (a page) has nothing of its own to paint.
  if (back_.alpha() == 0 && image_.isNull() && shape_.isNull() && !paint_ && picture_.isNull() &&
      text().isEmpty() && !keyboardFocused())
    return;
  QPainter p(this);
  if (back_.alpha() > 0) p.fillRect(rect(), back_);
  const bool drawn = !picture_.isNull() || !shape_.isNull() || paint_;
  if (drawn) {
    // Device pixels per pixel of whatever is painted on: the screen, or a
    // picture the plate is rendered into.
    double ratio = p.deviceTransform().m11();
    if (!(ratio > 0)) ratio = devicePixelRatioF();
    if (shown_.isNull() || shown_ratio_ != ratio) {
      shown_ = imageAt(ratio);
      shown_ratio_ = ratio;
    }
  }
  if (const QImage& shown = drawn ? shown_ : image_; !shown.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    DrawStretched(p, size(), shown, e->region());
  }
  if (!text().isEmpty()) DrawTextWith(p, QPointF(0, 0));
  PaintOver(p);
  if (keyboardFocused()) DrawFocusMark(p, QRectF(rect()));
}

void MyLabel::DrawTextWith(QPainter& p, QPointF at) {
  const QString line = text();
  if (line.isEmpty()) return;
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  p.setPen(fore_);
  if (line.contains(u'\n')) {
    p.drawText(QRectF(at, QSizeF(size())), Qt::AlignLeft | Qt::AlignTop, line);
    return;
  }
  // One line: shaped once, drawn from the cache until the text or font
  // changes. On a scaled painter the line is laid out for the device pixels.
  if (p.deviceTransform().type() <= QTransform::TxTranslate) {
    if (!line_) line_ = std::make_unique<ShapedLine>();
    line_->Draw(p, at, line, font());
  } else {
    if (shaped_.text() != line) {
      shaped_.setTextFormat(Qt::PlainText);
      shaped_.setText(line);
    }
    p.drawStaticText(at, shaped_);
  }
}

void DrawFocusMark(QPainter& p, const QRectF& r, double radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(look::kAmberBright, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
  p.restore();
}

void MyLabel::Click() {
  const QPointF centre(width() / 2.0, height() / 2.0);
  const QPointF global = mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QPointer<MyLabel> self(this);
  emit mouseDown(this, &press);
  if (self) emit mouseUp(this, &release);
}

void MyLabel::keyPressEvent(QKeyEvent* e) {
  if (isSignalConnected(QMetaMethod::fromSignal(&MyLabel::keyPressed))) {
    e->ignore();
    QPointer<MyLabel> self(this);
    emit keyPressed(this, e);
    if (e->isAccepted() || !self) return;
  }
  const int k = e->key();
  if (focusPolicy() != Qt::NoFocus && e->modifiers() == Qt::NoModifier &&
      (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
    e->accept();
    Click();
    return;
  }
  QLabel::keyPressEvent(e);
}

void MyLabel::focusInEvent(QFocusEvent* e) {
  QLabel::focusInEvent(e);
  switch (e->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
      key_focus_ = true;
      break;
    case Qt::MouseFocusReason:
      key_focus_ = false;
      break;
    default:  // given back (a window or a popup closed, a question answered): as it was
      break;
  }
  if (key_focus_) update();
}

void MyLabel::focusOutEvent(QFocusEvent* e) {
  QLabel::focusOutEvent(e);
  if (key_focus_) update();
}

void MyLabel::mousePressEvent(QMouseEvent* e) {
  emit mouseDown(this, e);
  e->accept();  // keeps the pointer on this plate until release
}

void MyLabel::mouseReleaseEvent(QMouseEvent* e) {
  // A click is a release over the plate that was pressed: an unnamed plate
  // takes the focus, which makes a focused entry commit or a list close.
  if (rect().contains(e->position().toPoint()) && objectName().isEmpty())
    setFocus(Qt::MouseFocusReason);
  emit mouseUp(this, e);
  e->accept();
}

void MyLabel::mouseMoveEvent(QMouseEvent* e) {
  emit mouseMove(this, e);
  e->accept();
}

void MyLabel::enterEvent(QEnterEvent* e) {
  QLabel::enterEvent(e);
  emit entered(this);
}

void MyLabel::leaveEvent(QEvent* e) {
  QLabel::leaveEvent(e);
  emit left(this);
}

void MyLabel::wheelEvent(QWheelEvent* e) {
  // Unhandled wheel turns go on to the parent (a list under the plate scrolls).
  if (isSignalConnected(QMetaMethod::fromSignal(&MyLabel::wheel))) {
    emit wheel(this, e);
    e->accept();
  } else {
    e->ignore();
  }
}

// ---- MyTextBox ----

MyTextBox::MyTextBox(QWidget* parent) : QLineEdit(parent) {
  QPalette pal = palette();
  for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) pal.setColor(role, look::kBoxFill);
  for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    pal.setColor(role, Qt::white);
  // Selected text in the studio's amber rather than the system's blue.
  pal.setColor(QPalette::Highlight, look::kAmberBright);
  pal.setColor(QPalette::HighlightedText, Qt::black);
  setPalette(pal);
  setFont(QFont(QStringLiteral("Source Han Sans SC Normal"), 9));
  setFrame(false);
  setMaxLength(20);
}

bool MyTextBox::acceptsKey(const QKeyEvent*) const { return true; }

void MyTextBox::keyPressEvent(QKeyEvent* e) {
  emit keyDown(this, e);
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (acceptsKey(e)) QLineEdit::keyPressEvent(e);
  // Enter stays with the entry: it inserts nothing and is not passed to the window.
  if (enter || !acceptsKey(e)) e->accept();
}

void MyTextBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (e->reason() != Qt::PopupFocusReason) emit gotFocus(this);
}

void MyTextBox::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // The entry's own context menu does not count as leaving it.
  if (e->reason() != Qt::PopupFocusReason) emit lostFocus(this);
}

// ---- MyTextBoxA ----

QString RewriteDigitsOnly(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') digits += c;
  if (digits.isEmpty()) return digits;
  qsizetype first = 0;
  while (first < digits.size() - 1 && digits[first] == u'0') ++first;
  digits = digits.mid(first);
  if (digits.size() > 5) return QStringLiteral("0");
  const int value = digits.toInt();
  return value > 32767 ? QStringLiteral("0") : QString::number(value);
}

MyTextBoxA::MyTextBoxA(QWidget* parent) : MyTextBox(parent) {
  // Pasting, dropping and undo change the text without a key of their own.
  connect(this, &QLineEdit::textEdited, this, [this] {
    restored_ = false;
    Rewrite();
  });
}

bool MyTextBoxA::acceptsKey(const QKeyEvent* e) const {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return false;
  if (e->key() == Qt::Key_Backspace) return true;
  const QString t = e->text();
  // Keys that type nothing printable (arrows, Delete, Home, the clipboard
  // shortcuts) keep working; of the printable ones only digits get through.
  if (t.isEmpty() || !t[0].isPrint() || e->modifiers() & Qt::ControlModifier) return true;
  return t.size() == 1 && t[0] >= u'0' && t[0] <= u'9';
}

void MyTextBoxA::keyPressEvent(QKeyEvent* e) {
  select_click_ = false;
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && text() != on_focus_) {
    // Back to the number the box held when it gained the focus; the box keeps
    // the focus, its number selected again. Holding it already, Escape goes
    // on to the page (which closes).
    setText(on_focus_);
    selectAll();
    restored_ = true;  // not rewritten until the user edits again
    e->accept();
    return;
  }
  MyTextBox::keyPressEvent(e);
}

void MyTextBoxA::keyReleaseEvent(QKeyEvent* e) {
  QLineEdit::keyReleaseEvent(e);
  Rewrite();
}

void MyTextBoxA::focusInEvent(QFocusEvent* e) {
  // The entry's own context menu closing, or the window becoming active
  // again, brings the focus back: not a new visit.
  const bool back = e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason;
  if (!back || !visited_) on_focus_ = text();
  visited_ = true;
  restored_ = false;
  MyTextBox::focusInEvent(e);
  switch (e->reason()) {
    case Qt::MouseFocusReason:
      // The click that gave the focus would place the caret and drop the
      // selection; it selects instead.
      select_click_ = true;
      [[fallthrough]];
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
      selectAll();
      break;
    default:
      break;
  }
}

void MyTextBoxA::focusOutEvent(QFocusEvent* e) {
  select_click_ = false;
  MyTextBox::focusOutEvent(e);
}

void MyTextBoxA::mousePressEvent(QMouseEvent* e) {
  if (select_click_ && e->button() == Qt::LeftButton) {
    selectAll();
    e->accept();
    return;
  }
  select_click_ = false;
  MyTextBox::mousePressEvent(e);
}

void MyTextBoxA::mouseMoveEvent(QMouseEvent* e) {
  if (select_click_) {
    e->accept();
    return;
  }
  MyTextBox::mouseMoveEvent(e);
}

void MyTextBoxA::mouseReleaseEvent(QMouseEvent* e) {
  if (select_click_) {
    select_click_ = false;
    e->accept();
    return;
  }
  MyTextBox::mouseReleaseEvent(e);
}

void MyTextBoxA::Rewrite() {
  if (restored_) return;
  const QString now = text();
  const QString fixed = RewriteDigitsOnly(now);
  if (fixed == now) return;
  setText(fixed);
  setCursorPosition(fixed.size());
}
