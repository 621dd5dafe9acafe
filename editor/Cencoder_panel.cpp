/*
 * Builds a knob panel with two output modes, each with its own channel list in the same spot, and
 * loads a knob's stored mode and channel into it. Set() starts it in analog mode, Update() fills
 * the lists, and UpdateSettings() corrects the stored values before ShowMode() swaps the lists.
 * One panel serves both knobs, so its static state describes the knob shown last.
 */
#include "editor/Cencoder_panel.h"

#include <QCoreApplication>

#include "device/CKelvane.h"
#include "editor/PanelFrame.h"
#include "editor/rules/FunctionLists.h"
#include "editor/widgets/Look.h"
#include "lights/color/Cled_panel.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {
constexpr QPoint kAnMark{26, 250}, kSwitchMark{110, 250};
constexpr QPoint kListAt{14, 282};

bool shown_switch = false;  // the mode shown, as screen readers read it

void ShowMode(bool switch_mode) {
  // Set before the StateChanged() calls, because the `checked` functions given out in Set() read
  // it.
  shown_switch = switch_mode;
  auto& l = Cencoder_panel::l;
  ShowChoiceMark(l[9], kAnMark, !switch_mode);
  ShowChoiceMark(l[10], kSwitchMark, switch_mode);
  frame::BesideMark(l[7], kAnMark);
  frame::BesideMark(l[8], kSwitchMark);
  accessible::StateChanged(l[7]);
  accessible::StateChanged(l[8]);
  // One place, one list seen: the mode's list in front, the other hidden.
  Ccombobox& shown = switch_mode ? Cencoder_panel::combobox_di : Cencoder_panel::combobox_an;
  Ccombobox& other = switch_mode ? Cencoder_panel::combobox_an : Cencoder_panel::combobox_di;
  other.SetVisible(false);
  shown.SetVisible(true);
  shown.BringToFront();
}
}  // namespace

void Cencoder_panel::Set() {
  ready = false;
  const frame::Frame f = frame::Build(parent, QStringLiteral("Knob Setting"));
  base = f.base;
  l = {f.base, f.back, f.save, nullptr, f.title, nullptr, f.save_text, nullptr, nullptr, nullptr, nullptr};
  l[3] = look::Picture(base, QStringLiteral("encoder_icon.png"), {120, 62});
  l[5] = look::Text(base, QStringLiteral("Output Mode"), {18, 206}, 10, false, look::kSoftText);
  l[7] = look::Text(base, QStringLiteral("AN"), {}, 10.5);
  l[8] = look::Text(base, QStringLiteral("8 Position Switch"), {}, 10.5);
  l[9] = new MyLabel(base);
  l[10] = new MyLabel(base);
  for (int i : {7, 9}) l[i]->setName(QStringLiteral("0"));
  for (int i : {8, 10}) l[i]->setName(QStringLiteral("1"));
  for (int i : {7, 8}) {
    accessible::Traits choice;
    choice.role = QAccessible::RadioButton;
    // i == 8 is worked out at capture: caption 7 is checked while shown_switch is false, caption 8
    // while it is true.
    choice.checked = [switch_mode = i == 8] { return shown_switch == switch_mode; };
    accessible::Describe(l[i], std::move(choice));
  }

  frame::PlaceList(combobox_an, base, kListAt, {332, 32}, 0);
  frame::PlaceList(combobox_di, base, kListAt, {332, 32}, 1);
  combobox_an.name = combobox_di.name = [] { return QCoreApplication::translate("accessible", "Output channel"); };
  // Also puts the marks and captions, created without a position, in their places.
  ShowMode(false);
}

void Cencoder_panel::Update(const QStringList& str1, const QStringList& str2) {
  combobox_an.str = str1;
  combobox_di.str = str2;
  frame::FillLists({&combobox_an, &combobox_di}, ready);
}

void Cencoder_panel::UpdateSettings(HubModel& model, int index) {
  if (index < 0 || index > 1 || !base) return;
  frame::CorrectStored(model, functions::KnobChecks(index));
  const SKelvane_Flash& image = model.Image();
  // Two bytes per knob, channel then mode: knob 1 has its channel at kKnobs + 2 and its mode at
  // kKnobs + 3.
  const std::size_t at = img::kKnobs + 2 * static_cast<std::size_t>(index);
  ShowMode(image.at(at + 1) != 0);
  // One channel byte for both modes: switching the mode keeps the position.
  combobox_an.Show(image.at(at));
  combobox_di.Show(image.at(at));
}
