#include "shell/widgets/ShapedLine.h"

#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

constexpr qreal kSame = 1.0 / 128;  // positions are in 64ths of a pixel

QList<QGlyphRun> Layout(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setPosition(QPointF(0, 0));
  layout.endLayout();
  return layout.glyphRuns();
}

}  // namespace

void ShapedLine::UseFont(const QFont& font) {
  if (font == font_ && font.resolveMask() == font_.resolveMask()) return;
  font_ = font;
  text_.clear();
  runs_.clear();
  plain_.clear();
  kerned_.clear();
  digit_width_ = -1;
}

bool ShapedLine::KeepsShape(const QString& before, const QString& after, const QFont& font) {
  UseFont(font);
  if (before != text_ || runs_.isEmpty()) Shape(before);
  return Swap(after);
}

bool ShapedLine::DigitsAlike(const QString& text, const QFont& font) {
  UseFont(font);
  if (text != text_ || runs_.isEmpty()) Shape(text);
  if (!swappable_) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!IsDigit(text[i])) continue;
    if (i > 0 && !SpacedPlainly(text[i - 1])) return false;
    if (i + 1 < text.size() && !SpacedPlainly(text[i + 1])) return false;
  }
  return true;
}

void ShapedLine::Draw(QPainter& p, QPointF at, const QString& text, const QFont& font) {
  UseFont(font);
  if (text != text_ || runs_.isEmpty()) {
    swapped_ = Swap(text);
    if (!swapped_) Shape(text);
  }
  for (const QGlyphRun& run : runs_) p.drawGlyphRun(at, run);
}

void ShapedLine::Shape(const QString& text) {
  text_ = text;
  runs_ = Layout(text, font_);
  swappable_ = false;
  if (runs_.size() != 1 || runs_[0].glyphIndexes().size() != text.size()) return;
  // Plain ASCII only: one glyph a character, in order, and one script (the
  // digits and signs take that of the letters, if there are any).
  QString context;
  for (QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7e) return;
    if (!IsDigit(c) && !context.contains(c)) context.append(c);
  }
  std::sort(context.begin(), context.end());
  if (context != context_) {
    context_ = context;
    digit_width_ = -1;
    plain_.clear();
    kerned_.clear();
  }
  swappable_ = KnowsDigits();
}

bool ShapedLine::KnowsDigits() {
  if (digit_width_ < 0) {
    // The digits as shaping gives them among the line's other characters (a
    // font may give the digits of a word other figures than a bare number),
    // all of one width and set plainly one after another.
    digit_width_ = 0;
    const QList<QGlyphRun> runs = Layout(QStringLiteral("0123456789") + context_, font_);
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 10 + context_.size()) return false;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> at = runs[0].positions();
    const qreal width = at[1].x() - at[0].x();
    for (int d = 0; d < 10; ++d) {
      if (d > 0 && std::abs(at[d].x() - at[d - 1].x() - width) > kSame) return false;
      digits_[static_cast<std::size_t>(d)] = glyphs[d];
    }
    digit_width_ = width;
  }
  return digit_width_ > 0;
}

bool ShapedLine::Swappable(const QString& text) {
  if (!swappable_ || text.size() != text_.size()) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == text_[i]) continue;
    if (!IsDigit(text[i]) || !IsDigit(text_[i])) return false;
    if (i > 0 && !SpacedPlainly(text[i - 1])) return false;
    if (i + 1 < text.size() && !SpacedPlainly(text[i + 1])) return false;
  }
  return true;
}

bool ShapedLine::Swap(const QString& text) {
  if (!Swappable(text)) return false;
  QList<quint32> glyphs = runs_[0].glyphIndexes();
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] != text_[i]) glyphs[i] = digits_[static_cast<std::size_t>(text[i].unicode() - u'0')];
  runs_[0].setGlyphIndexes(glyphs);
  text_ = text;
  return true;
}

bool ShapedLine::SpacedPlainly(QChar c) {
  if (plain_.contains(c)) return true;
  if (kerned_.contains(c)) return false;
  // c0c1c2...c9c, then the line's other characters: every digit after c
  // and before it, in the line's script. Set plainly, every digit has its
  // own glyph and width, c one glyph and one width, all on one baseline.
  QString probe(c);
  for (char16_t d = u'0'; d <= u'9'; ++d) probe.append(QChar(d)).append(c);
  const qsizetype checked = probe.size();
  const QList<QGlyphRun> runs = Layout(probe + context_, font_);
  bool plain = runs.size() == 1 && runs[0].glyphIndexes().size() == checked + context_.size();
  if (plain) {
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> at = runs[0].positions();
    const qreal c_width = at[1].x() - at[0].x();
    for (qsizetype i = 0; i + 1 < checked && plain; ++i) {
      const bool is_c = i % 2 == 0;
      const quint32 want = is_c ? glyphs[0] : digits_[static_cast<std::size_t>(i / 2)];
      plain = glyphs[i] == want && at[i].y() == at[0].y() &&
              std::abs(at[i + 1].x() - at[i].x() - (is_c ? c_width : digit_width_)) <= kSame;
    }
    plain = plain && glyphs[checked - 1] == glyphs[0];
  }
  (plain ? plain_ : kerned_).append(c);
  return plain;
}
