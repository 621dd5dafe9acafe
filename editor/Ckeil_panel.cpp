#include "editor/Ckeil_panel.h"

#include <QCoreApplication>

#include "device/CKelvane.h"
#include "editor/PanelFrame.h"
#include "editor/rules/FunctionLists.h"
#include "editor/widgets/Look.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {
constexpr QPoint kPressMark{24, 150}, kLockMark{124, 150};

bool shown_lock = false;  // the hold choice shown, as screen readers read it

// The hold choice: "Lock" or "Press" marked, its caption brought out.
void ShowHold(bool lock) {
  shown_lock = lock;
  auto& buttonl = Ckeil_panel::buttonl;
  ShowChoiceMark(buttonl[0], kPressMark, !lock);
  ShowChoiceMark(buttonl[2], kLockMark, lock);
  frame::ShowChoiceCaption(buttonl[1], !lock);
  frame::ShowChoiceCaption(buttonl[3], lock);
  frame::BesideMark(buttonl[1], kPressMark);
  frame::BesideMark(buttonl[3], kLockMark);
  accessible::StateChanged(buttonl[1]);
  accessible::StateChanged(buttonl[3]);
}
}  // namespace

void Ckeil_panel::Set() {
  ready = false;
  const frame::Frame f = frame::Build(parent, QStringLiteral("Selected Button Setting"));
  base = f.base;
  l = {f.base, f.back, f.save, f.title, nullptr, f.save_text};
  l[4] = look::Text(base, QStringLiteral("Mapping Functions"), {18, 62}, 10, false, look::kSoftText);

  frame::PlaceList(combobox, base, {15, 88}, {330, 32}, 0);
  combobox.name = [] { return QCoreApplication::translate("accessible", "Output channel"); };

  for (int i : {0, 2}) {
    buttonl[i] = new MyLabel(base);
    buttonl[i]->setName(QString::number(i / 2));
  }
  buttonl[1] = look::Text(base, QStringLiteral("Press"), {}, 10.5);
  buttonl[3] = look::Text(base, QStringLiteral("Lock"), {}, 10.5);
  buttonl[1]->setName(QStringLiteral("0"));
  buttonl[3]->setName(QStringLiteral("1"));
  for (int i : {1, 3}) {
    accessible::Traits choice;
    choice.role = QAccessible::RadioButton;
    choice.checked = [lock = i == 3] { return shown_lock == lock; };
    accessible::Describe(buttonl[i], std::move(choice));
  }

  frame::BuildReaction(led_panel, led_combobox, base, {5, 178}, 1);

  // Nothing chosen yet: "Press", as a record of zeros reads.
  ShowHold(false);
}

void Ckeil_panel::Update(const QStringList& str1, const QStringList& str2) {
  combobox.str = str1;
  led_combobox.str = str2;
  frame::FillLists({&combobox, &led_combobox}, ready);
}

void Ckeil_panel::UpdateSettings(HubModel& model, int index) {
  if (index < 0 || index > 5 || !base) return;
  frame::CorrectStored(model, functions::ButtonChecks(index));
  const SKelvane_Flash& image = model.Image();
  const std::size_t rec = img::kKeys + img::kKeySize * static_cast<std::size_t>(index);
  combobox.Show(image.at(rec));
  led_combobox.Show(image.at(rec + 1));

  led_panel.is_blink = image.at(rec + 3) != 0;
  led_panel.Update();

  // A latching button has no reaction source: its second colour is the colour
  // of the latched state.
  const bool lock = image.at(rec + 2) != 0;
  ShowHold(lock);
  // Set Chinese first and English last, as every text of the studio is.
  led_panel.SetReactionCaption(lock ? QString::fromUtf8("启用反馈灯光") : QString::fromUtf8("功能反馈灯光"));
  led_panel.SetReactionCaption(lock ? QStringLiteral("Enable Reaction") : QStringLiteral("Trigger Reaction"));
  led_combobox.Suppress(lock);
}
