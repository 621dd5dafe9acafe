// One line of a plate's text, shaped once and drawn from its glyphs until it
// changes. A live reading changes only digits to other digits ("2.50V" to
// "2.54V", "6400" to "6412"): where the font gives every digit one width and
// sets no digit closer to or further from what stands beside it, the line
// keeps its shape and only the changed digits' glyphs are swapped, which
// draws exactly what shaping the new text would.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QString>
#include <array>

class QPainter;

class ShapedLine {
 public:
  // Draws `text` in `font` with its top left at `at`, shaping only when needed.
  void Draw(QPainter& p, QPointF at, const QString& text, const QFont& font);
  // Whether the last change was made by swapping digits (for tests).
  bool LastSwapped() const { return swapped_; }
  // Whether `after` in `font`, in place of `before`, is drawn by swapping
  // digits: then it has the same advance, and the same extent. If so the
  // line takes it at once.
  bool KeepsShape(const QString& before, const QString& after, const QFont& font);
  // Whether every digit of `text` in `font` is set alike beside what stands
  // next to it (one width, no kerning): then every text of its characters
  // but for other digits has its advance. The line takes `text`.
  bool DigitsAlike(const QString& text, const QFont& font);

 private:
  void UseFont(const QFont& font);
  void Shape(const QString& text);
  bool Swappable(const QString& text);
  bool Swap(const QString& text);
  // The font's digits as shaped, of one width and set plainly side by side.
  bool KnowsDigits();
  // `c` sits beside every digit at its plain advance, and so does each digit
  // beside it.
  bool SpacedPlainly(QChar c);

  QFont font_;
  QString text_;
  QList<QGlyphRun> runs_;
  bool swappable_ = false;  // one run of one glyph per character
  std::array<quint32, 10> digits_{};
  qreal digit_width_ = -1;  // 0: the digits cannot be swapped; -1: not yet known
  QString context_;  // the line's characters other than digits, in order
  QString plain_, kerned_;  // characters found to sit plainly beside digits, or not
  bool swapped_ = false;
};
