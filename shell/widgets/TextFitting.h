// Fitting auto-sized plates to texts that are replaced before anyone sees
// them. While the main window is built, every control is given its Chinese
// text and, a moment later, the English one that stays. Measuring a Chinese
// text loads each of its glyphs from the CJK font files, a few pages of the
// file for every character; for texts never shown that was most of the font
// memory at start-up.
#pragma once

#include <QString>

class MyLabel;

namespace text_fitting {

// Whether `text` holds CJK characters (ideographs, kana, CJK and full-width
// punctuation).
bool HasCjk(const QString& text);

// While one is alive, a plate whose text holds CJK characters is not fitted
// when the text is set; when the last one ends, every plate still showing
// such a text is fitted. A plate given another text meanwhile fits that one
// as usual. Meanwhile the plate has the height of its text (a font's lines
// stand as high whatever their characters) but a stale width: only code that
// lays out again after the English texts may run inside.
class Postponement {
 public:
  Postponement();
  ~Postponement();
  Postponement(const Postponement&) = delete;
  Postponement& operator=(const Postponement&) = delete;
};

// For MyLabel: true when fitting `label` to its current text waits for the
// end of the postponement (the label is remembered).
bool Postpone(MyLabel* label);

// Plates fitted at the end of postponements so far, for tests.
int FittedLater();

}  // namespace text_fitting
