/*
 * Builds the toggle switch's panel, fills its three lists and shows one stored toggle record in
 * them. Set comes first, since it creates the plates and gives the lists their parent; Update then
 * hands over the texts and builds or refreshes the lists, depending on the shared ready flag.
 * UpdateSettings reads four neighbouring bytes of the record: up channel, down channel, reaction
 * input and blink flag.
 */
#include "editor/Ct80a_panel.h"

#include <QCoreApplication>

#include "device/CKelvane.h"
#include "editor/PanelFrame.h"
#include "editor/rules/FunctionLists.h"
#include "editor/widgets/Look.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

void Ct80a_panel::Set() {
  // The flag is static and outlives a page, so a rebuilt page must clear it to have its lists
  // built anew.
  ready = false;
  const frame::Frame f = frame::Build(parent, QStringLiteral("Selected Toggle Switch Setting"));
  base = f.base;
  l = {f.base, f.back, f.save, f.title, nullptr, f.save_text, nullptr};
  l[4] = look::Text(base, QStringLiteral("Mapping Functions"), {18, 56}, 10, false, look::kSoftText);
  l[6] = look::Picture(base, QStringLiteral("t80a.png"), {22, 80});
  // Multiplying before dividing keeps the integer arithmetic useful: a width of 60 gives 300 / 6 =
  // 50, whereas 5 / 6 on its own would be 0.
  l[6]->resize(l[6]->width() * 5 / 6, l[6]->height() * 5 / 6);

  // Up position beside the top of the switch, down position beside its foot.
  frame::PlaceList(combobox_up, base, {120, 86}, {225, 32}, 0);
  frame::PlaceList(combobox_down, base, {120, 134}, {225, 32}, 1);
  combobox_up.name = [] { return QCoreApplication::translate("accessible", "Up position's output channel"); };
  combobox_down.name = [] { return QCoreApplication::translate("accessible", "Down position's output channel"); };

  frame::BuildReaction(led_panel, led_combobox, base, {5, 186}, 2);
}

void Ct80a_panel::Update(const QStringList& str, const QStringList& str2) {
  combobox_up.str = str;
  combobox_down.str = str;
  led_combobox.str = str2;
  // The lower list's pop-up opens over the upper one's main entry.
  frame::FillLists({&combobox_up, &combobox_down, &led_combobox}, ready);
}

void Ct80a_panel::UpdateSettings(HubModel& model, int index) {
  if (index < 0 || index > 1 || !base) return;
  // Corrections come before the reads below, so the lists are shown the corrected bytes.
  frame::CorrectStored(model, functions::ToggleChecks(index));
  const SKelvane_Flash& image = model.Image();
  const std::size_t rec = img::kToggles + img::kKeySize * static_cast<std::size_t>(index);
  combobox_up.Show(image.at(rec));
  combobox_down.Show(image.at(rec + 1));
  led_combobox.Show(image.at(rec + 2));
  // A nonzero byte counts as blinking. The flag must be set before the editor's Update, which
  // follows it.
  led_panel.is_blink = image.at(rec + 3) != 0;
  led_panel.Update();
}
