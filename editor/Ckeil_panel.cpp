#include "editor/Ckeil_panel.h"

#include "device/CKelvane.h"
#include "editor/FunctionLists.h"
#include "editor/Look.h"
#include "editor/PanelFrame.h"
#include "shell/MyControls.h"

namespace {
constexpr QPoint kPressMark{24, 150}, kLockMark{124, 150};
}  // namespace

void Ckeil_panel::Set() {
  ready = false;
  const frame::Frame f = frame::Build(parent, QStringLiteral("Selected Button Setting"));
  base = f.base;
  l = {f.base, f.back, f.save, f.title, nullptr, f.save_text};
  l[4] = look::Text(base, QStringLiteral("Mapping Functions"), {18, 62}, 10, false, QColor(169, 169, 169));

  combobox.parent = base;
  combobox.location = QPoint(15, 88);
  combobox.size = QSize(330, 32);
  combobox.id = 0;

  for (int i : {0, 2}) {
    buttonl[i] = new MyLabel(base);
    buttonl[i]->setName(QString::number(i / 2));
  }
  buttonl[1] = look::Text(base, QStringLiteral("Press"), {}, 10.5);
  buttonl[3] = look::Text(base, QStringLiteral("Lock"), {}, 10.5);
  buttonl[1]->setName(QStringLiteral("0"));
  buttonl[3]->setName(QStringLiteral("1"));

  led_panel.parent = base;
  led_panel.location = QPoint(5, 178);
  led_panel.Set();
  led_combobox.parent = led_panel.l[0];
  led_combobox.location = Cled_panel::kReactionListPlace.topLeft();
  led_combobox.size = Cled_panel::kReactionListPlace.size();
  led_combobox.id = 1;
  led_panel.combobox = &led_combobox;
  led_panel.Update();

  // Nothing chosen yet: "Press", as a record of zeros reads.
  frame::ShowMark(buttonl[0], kPressMark, true);
  frame::ShowMark(buttonl[2], kLockMark, false);
  frame::ShowChoiceCaption(buttonl[1], true);
  frame::ShowChoiceCaption(buttonl[3], false);
  buttonl[1]->move(kPressMark.x() + 14, kPressMark.y() - buttonl[1]->height() / 2);
  buttonl[3]->move(kLockMark.x() + 14, kLockMark.y() - buttonl[3]->height() / 2);
}

void Ckeil_panel::Update(const QStringList& str1, const QStringList& str2) {
  combobox.str = str1;
  led_combobox.str = str2;
  if (!ready) {
    combobox.Set();
    led_combobox.Set();
    ready = true;
  } else {
    combobox.Update();
    led_combobox.Update();
  }
}

void Ckeil_panel::UpdateSettings(int index) {
  if (index < 0 || index > 5 || !base) return;
  frame::CorrectStored(functions::ButtonChecks(index));
  const std::size_t rec = img::kKeys + img::kKeySize * static_cast<std::size_t>(index);
  combobox.Show(flash.at(rec));
  led_combobox.Show(flash.at(rec + 1));

  led_panel.is_blink = flash.at(rec + 3) != 0;
  led_panel.Update();

  // A latching button has no reaction source: its second colour is the colour
  // of the latched state.
  const bool lock = flash.at(rec + 2) != 0;
  frame::ShowMark(buttonl[0], kPressMark, !lock);
  frame::ShowMark(buttonl[2], kLockMark, lock);
  frame::ShowChoiceCaption(buttonl[1], !lock);
  frame::ShowChoiceCaption(buttonl[3], lock);
  buttonl[1]->move(kPressMark.x() + 14, kPressMark.y() - buttonl[1]->height() / 2);
  buttonl[3]->move(kLockMark.x() + 14, kLockMark.y() - buttonl[3]->height() / 2);
  // Set Chinese first and English last, as every text of the studio is.
  led_panel.SetReactionCaption(lock ? QString::fromUtf8("启用反馈灯光") : QString::fromUtf8("功能反馈灯光"));
  led_panel.SetReactionCaption(lock ? QStringLiteral("Enable Reaction") : QStringLiteral("Trigger Reaction"));
  led_combobox.Suppress(lock);
}
