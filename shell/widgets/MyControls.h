// The three controls the whole interface is built from: the plate MyLabel,
// the dark text entry MyTextBox and its digits-only variant MyTextBoxA.
#pragma once

#include <QColor>
#include <QHash>
#include <QSize>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointF>
#include <QStaticText>
#include <functional>
#include <memory>
#include <QString>

#include "lights/widgets/Paint.h"
#include "shell/widgets/Pictures.h"
#include "shell/widgets/ShapedLine.h"

class QEnterEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QWheelEvent;

// Whether `after` takes the room of `before` in a font whose digits share one
// width: the same characters, but for digits changed to other digits. Live
// readings ("2.50V", "6400") change this way on almost every report.
bool KeepsItsExtent(const QString& before, const QString& after);

// A plate: background colour and stretched picture, white text drawn at (0, 0)
// with no margin or wrapping, see-through where it paints nothing. Its name is a
// free tag panels read in their handlers; an unnamed plate takes the keyboard
// focus when clicked, a named one leaves it where it is. The pressed plate keeps
// the pointer until release, so drags started on it keep reporting moves. Moves
// are reported while hovering too; wheel turns go to the parent unless `wheel`
// has a receiver.
class MyLabel : public QLabel {
  Q_OBJECT
 public:
  explicit MyLabel(QWidget* parent = nullptr);

  void setName(const QString& name) { setObjectName(name); }
  QString name() const { return objectName(); }

  // Background picture, stretched to the control; a null image shows none.
  void setImage(const QImage& image);
  // A drawn shape as the background instead, drawn for the device pixels the
  // plate paints on.
  void setImage(const DrawnShape& shape);
  // A picture of images/ as the background instead, drawn from the file made
  // for the device pixels the plate paints on.
  void setPicture(const pictures::Picture& picture);
  const pictures::Picture& picture() const { return picture_; }
  // A background painted when the plate is first shown (or asked for its
  // image), for the large frames of pages that start hidden.
  void setPainted(std::function<DrawnShape()> paint);
  // The background shown: the image set, or the picture or shape at 1x.
  QImage image() const { return imageAt(1); }
  // The background as drawn for a screen of `ratio`; the image set at any ratio.
  QImage imageAt(double ratio) const;
  // Background colour painted below the picture; transparent by default.
  void setBackColor(const QColor& c);
  QColor backColor() const { return back_; }
  // Text colour; white by default.
  void setForeColor(const QColor& c);
  QColor foreColor() const { return fore_; }

  // With auto size on, the plate fits its text after every setText and font
  // change; a text that cannot change the size (KeepsItsExtent, in a font
  // that sets those digits alike: ShapedLine::KeepsShape) is not measured
  // again. While the window is
  // built, CJK texts are fitted at the end (text_fitting::Postponement).
  void setAutoSize(bool on);
  bool autoSize() const { return auto_size_; }
  void setText(const QString& text);

  // Keyboard use: a plate given a focus policy (setKeyboardFocus: Tab only,
  // so a click leaves the focus as it was) takes part in the Tab order.
  // While it holds a focus that came from the keyboard it draws the focus
  // mark, an amber outline; Space and Enter act as a click. A plate never
  // given the keyboard focus paints exactly as before.
  void setKeyboardFocus(bool on) { setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }
  bool keyboardFocused() const { return key_focus_ && hasFocus(); }
  // What a click does: mouseDown then mouseUp at the plate's centre, left
  // button (Space, Enter and an assistive technology's press).
  void Click();

  // Draws the plate's text with `p`, its top left at `at`, as the plate's
  // own paint event draws it: for a plate that shows the text of a hidden
  // one over its picture, in one repaint instead of two.
  void DrawTextWith(QPainter& p, QPointF at);

 signals:
  void mouseDown(MyLabel* sender, QMouseEvent* e);
  void mouseUp(MyLabel* sender, QMouseEvent* e);
  void mouseMove(MyLabel* sender, QMouseEvent* e);
  void entered(MyLabel* sender);
  void left(MyLabel* sender);
  void wheel(MyLabel* sender, QWheelEvent* e);
  // A key pressed while the plate has the focus, before the plate's own
  // keys (Space, Enter); a receiver that uses it accepts the event.
  void keyPressed(MyLabel* sender, QKeyEvent* e);

 protected:
  void paintEvent(QPaintEvent* e) override;
  // Drawn after the plate's picture and text, before its focus mark.
  virtual void PaintOver(QPainter& /*p*/) {}
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  // Fits the plate to its text; false while the fitting is postponed.
  bool Fit();

  QImage image_;
  mutable DrawnShape shape_;
  mutable std::function<DrawnShape()> paint_;  // makes shape_ when first needed
  pictures::Picture picture_;
  QImage shown_;  // picture_ or shape_ at shown_ratio_
  double shown_ratio_ = 0;
  QColor back_ = Qt::transparent;
  QColor fore_ = Qt::white;
  bool auto_size_ = false;
  QStaticText shaped_;  // the text as last drawn on a scaled painter
  std::unique_ptr<ShapedLine> line_;  // the text as last drawn at one device pixel per pixel
  QHash<QString, QSize> fitted_;  // sizes fitted to, by the text with every digit as 0
  bool key_focus_ = false;  // the focus came from the keyboard
};

// The focus mark: a 2-pixel amber outline just inside `r`, with rounded
// corners of `radius`. Plates and the pages' own controls draw the same.
class QPainter;
void DrawFocusMark(QPainter& p, const QRectF& r, double radius = 3);

// The dark text entry: white on RGB(19, 19, 19), 9 pt, no frame, at most 20
// characters. keyDown fires for every key press before the entry handles it
// (owners react to Enter there); Enter itself inserts nothing.
class MyTextBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit MyTextBox(QWidget* parent = nullptr);

 signals:
  void lostFocus(MyTextBox* sender);
  void gotFocus(MyTextBox* sender);
  void keyDown(MyTextBox* sender, QKeyEvent* e);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  // Whether a key press reaches the entry after keyDown; all do here.
  virtual bool acceptsKey(const QKeyEvent* e) const;
};

// The rewrite a digits-only entry applies to its text: empty stays empty; the
// digits of the text (anything else removed) as a canonical number 0..32767,
// or "0" when the number is larger.
QString RewriteDigitsOnly(const QString& text);

// A MyTextBox for numbers: only digits and backspace (and editing keys such as
// arrows, Delete and the clipboard shortcuts) get through, and after every key
// release or edit the text is rewritten by RewriteDigitsOnly, caret at the end.
// Gaining the focus by a click or from the keyboard selects the whole number,
// so typing replaces it; Escape brings back the number it held then (and,
// holding it, is left to the page).
class MyTextBoxA : public MyTextBox {
  Q_OBJECT
 public:
  explicit MyTextBoxA(QWidget* parent = nullptr);

  // The text the box held when it last gained the focus.
  const QString& textOnFocus() const { return on_focus_; }

 protected:
  bool acceptsKey(const QKeyEvent* e) const override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void Rewrite();

  QString on_focus_;
  bool visited_ = false;
  bool restored_ = false;      // Escape put back the text: it stays as it was
  bool select_click_ = false;  // the press that gave the focus selects, not places the caret
};
