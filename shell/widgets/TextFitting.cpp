#include "shell/widgets/TextFitting.h"

#include <QLabel>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "shell/widgets/MyControls.h"

namespace text_fitting {
namespace {

// Plates live on the interface thread, and so does this.
int depth = 0;
int fitted_later = 0;
std::vector<QPointer<MyLabel>> waiting;
std::unique_ptr<QLabel> probe;  // measures stand-in texts while postponing

bool IsCjk(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
         (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
}

// The height of `label`'s text: the same lines with Latin letters in place of
// the CJK characters, in the same font, stand as high.
int TextHeight(const MyLabel& label) {
  if (!probe) probe = std::make_unique<QLabel>();
  QString stand_in = label.text();
  for (QChar& c : stand_in)
    if (IsCjk(c)) c = u'M';
  probe->setFont(label.font());
  probe->setTextFormat(label.textFormat());
  probe->setAlignment(label.alignment());
  probe->setMargin(label.margin());
  probe->setIndent(label.indent());
  probe->setWordWrap(label.wordWrap());
  probe->setText(stand_in);
  return probe->sizeHint().height();
}

}  // namespace

bool HasCjk(const QString& text) { return std::any_of(text.begin(), text.end(), IsCjk); }

Postponement::Postponement() { ++depth; }

Postponement::~Postponement() {
  if (--depth > 0) return;
  probe.reset();
  // Taken out first: fitting may set texts again.
  const auto plates = std::exchange(waiting, {});
  QSet<MyLabel*> fitted;
  for (const QPointer<MyLabel>& label : plates) {
    // A plate that took a text without CJK since was fitted to it then.
    if (!label || !label->autoSize() || !HasCjk(label->text()) || fitted.contains(label)) continue;
    label->adjustSize();
    fitted.insert(label);
    ++fitted_later;
  }
}

bool Postpone(MyLabel* label) {
  if (depth == 0 || !HasCjk(label->text())) return false;
  waiting.emplace_back(label);
  // The height does not wait: it is the font's, whatever the characters, and
  // panels centre plates on it as they build them.
  label->resize(label->width(), TextHeight(*label));
  return true;
}

int FittedLater() { return fitted_later; }

}  // namespace text_fitting
