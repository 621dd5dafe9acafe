/*
 * Builds the hidden settings plate with two pairs of radio-style choices and keeps their marks in
 * step with the state behind them. A click on a lock choice writes the model and redraws through
 * Update(), which the model's change signal also reaches, so changes made elsewhere show here too.
 * A click on a language only calls the owner's callback; its mark moves when ShowLanguage() is
 * called. Set() must run before Translate(), ShowLanguage() or Update(), which use the labels it
 * creates without checking them.
 */
#include "editor/Clock_panel.h"
#include "shell/widgets/Backdrop.h"

#include <QMouseEvent>
#include <QPoint>

#include "device/SKelvane_Flash.h"
#include "editor/widgets/Look.h"
#include "lights/color/Cled_panel.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

constexpr int kWidth = 1160, kHeight = 615;
// The options, one under the other; marks are placed by their centre.
constexpr QPoint kResetMark{68, 166};
constexpr QPoint kKeepMark{68, 210};
constexpr QPoint kEnglishMark{68, 322};
constexpr QPoint kChineseMark{68, 366};
constexpr int kOptionTextX = 86;

// A text centred on the height of its option's mark.
void BesideMark(MyLabel* text, QPoint mark) { text->move(kOptionTextX, mark.y() - text->height() / 2); }

}  // namespace

void Clock_panel::Set() {
  base = look::Plate(parent, {20, 60, kWidth, kHeight}, [] {  // painted when first opened
    return PaintLabelA(5, 1, kWidth, kHeight, look::kPanelFrame, look::kPanelFill, look::kPanelFill);
  });
  base->setFocusPolicy(Qt::ClickFocus);
  AttachBackdrop(base);
  base->hide();
  // The marks show the stored state after every change of it.
  const settings::KeyId lock = settings::At(img::kKeilReset);
  // A change made by the page redraws the marks only if it touched the lock byte; a change of any
  // other origin redraws them whatever its keys.
  connect(model, &HubModel::changed, this, [this, lock](const settings::KeySet& keys, settings::Origin why) {
    if (why != settings::Origin::kPage || keys.Has(lock)) Update(model->Byte(lock));
  });

  limage[1] = look::Picture(base, QStringLiteral("back_2.png"), {20, 18});
  limage[1]->setCursor(Qt::PointingHandCursor);
  limage[0] = look::Picture(base, QStringLiteral("setting_icon.png"), {64, 21});
  ltext[0] = look::Text(base, {}, {}, 14, true);
  ltext[1] = look::Text(base, {}, {60, 104}, 12, true, look::kPanelHeading);
  limage[2] = new MyLabel(base);
  limage[3] = new MyLabel(base);
  ltext[2] = look::Text(base, {}, {}, 11);
  ltext[3] = look::Text(base, {}, {}, 11);
  for (MyLabel* option : {limage[2], ltext[2], limage[3], ltext[3]}) option->setCursor(Qt::PointingHandCursor);

  // Each language named in itself.
  language_text[0] = look::Text(base, {}, {60, 260}, 12, true, look::kPanelHeading);
  language_text[1] = look::Text(base, QStringLiteral("English"), {}, 11);
  language_text[2] = look::Text(base, QStringLiteral("中文（简体）"), {}, 11);
  BesideMark(language_text[1], kEnglishMark);
  BesideMark(language_text[2], kChineseMark);
  for (int k = 0; k < 2; ++k) {
    language_mark[k] = new MyLabel(base);
    const QString lang = QString::fromLatin1(k == 0 ? "en" : "zh_CN");
    for (MyLabel* option : {language_mark[k], language_text[1 + k]}) {
      option->setCursor(Qt::PointingHandCursor);
      connect(option, &MyLabel::mouseDown, this, [this, lang] {
        // `language_` is not set here, so if the owner does not install the language, the old mark
        // stays and the same choice can be clicked again.
        if (lang == language_) return;
        if (choose_language) choose_language(lang);
      });
    }
  }
  ShowLanguage(QStringLiteral("en"));
  // The lock texts were created empty and unplaced. Translate() gives them words first and a
  // position second, because centring needs the label's height.
  Translate();

  // The captions are the choices; their marks say the same.
  for (auto [caption, reset] : {std::pair{ltext[2], 1}, std::pair{ltext[3], 0}}) {
    accessible::Traits t;
    t.role = QAccessible::RadioButton;
    // Evaluated when asked, so the answer follows `shown_reset_` without describing the caption
    // again.
    t.checked = [this, reset = reset] { return shown_reset_ == reset; };
    accessible::Describe(caption, std::move(t));
  }
  for (int k = 0; k < 2; ++k) {
    accessible::Traits t;
    t.role = QAccessible::RadioButton;
    t.checked = [this, zh = k == 1] { return (language_ == QLatin1String("zh_CN")) == zh; };
    accessible::Describe(language_text[1 + k], std::move(t));
    accessible::Hide(language_mark[k]);
  }
  accessible::Hide(limage[2]);
  accessible::Hide(limage[3]);

  connect(limage[1], &MyLabel::mouseDown, this, [this] { HideBase(); });
  connect(limage[2], &MyLabel::mouseDown, this, [this] { Reset(); });
  connect(ltext[2], &MyLabel::mouseDown, this, [this] { Reset(); });
  connect(limage[3], &MyLabel::mouseDown, this, [this] { Preserve(); });
  connect(ltext[3], &MyLabel::mouseDown, this, [this] { Preserve(); });
  Update(1);
}

void Clock_panel::Translate() {
  ltext[0]->setText(tr("Wheel Settings"));
  // Centred on y 33: a title 20 pixels high gets its top at 23.
  ltext[0]->move(98, 33 - ltext[0]->height() / 2);
  ltext[1]->setText(tr("Button lock state after power-up"));
  ltext[2]->setText(tr("Reset: buttons in lock mode start released"));
  ltext[3]->setText(tr("Keep: buttons in lock mode keep the state they had"));
  BesideMark(ltext[2], kResetMark);
  BesideMark(ltext[3], kKeepMark);
  language_text[0]->setText(tr("Language"));
}

void Clock_panel::ShowLanguage(const QString& lang) {
  language_ = lang;
  // Whatever is not "zh_CN" marks English, so exactly one of the two is marked.
  ShowChoiceMark(language_mark[0], kEnglishMark, lang != QLatin1String("zh_CN"));
  ShowChoiceMark(language_mark[1], kChineseMark, lang == QLatin1String("zh_CN"));
  accessible::StateChanged(language_text[1]);
  accessible::StateChanged(language_text[2]);
}

void Clock_panel::Update(int reset) {
  // A byte such as 255 stops here, before `shown_reset_` changes, so the marks and the checked
  // state given to accessibility still agree.
  if (reset != 0 && reset != 1) return;
  shown_reset_ = reset;
  ShowChoiceMark(limage[2], kResetMark, reset == 1);
  ShowChoiceMark(limage[3], kKeepMark, reset == 0);
  accessible::StateChanged(ltext[2]);
  accessible::StateChanged(ltext[3]);
}

void Clock_panel::Reset() {
  model->Set(settings::At(img::kKeilReset), 1);
  // Called directly, so the mark does not depend on the model reporting a change; a repeated call
  // with the same value only sets the same state again.
  Update(1);
}

void Clock_panel::Preserve() {
  model->Set(settings::At(img::kKeilReset), 0);
  Update(0);
}

void Clock_panel::HideBase() {
  // Closing stores nothing: the lock choice went to the model when it was clicked.
  if (base) base->hide();
}
