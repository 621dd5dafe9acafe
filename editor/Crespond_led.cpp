/*
 * Builds the trigger-reaction LED panel and reloads it from the hub's image. Set() has to come
 * first, as UpdateSettings() does nothing without `base`; all state is static, so there is one
 * panel for the whole program.
 */
#include "editor/Crespond_led.h"

#include "device/CKelvane.h"
#include "editor/PanelFrame.h"
#include "editor/rules/FunctionLists.h"
#include "shell/widgets/MyControls.h"

void Crespond_led::Set() {
  ready = false;
  const frame::Frame f = frame::Build(parent, QStringLiteral("Trigger Reaction LED Setting"));
  base = f.base;
  l = {f.base, f.back, f.save, f.title, nullptr, f.save_text};

  frame::BuildReaction(led_panel, led_combobox, base, {5, 62}, 0);
}

void Crespond_led::Update(const QStringList& str1) {
  led_combobox.str = str1;
  frame::FillLists({&led_combobox}, ready);
}

void Crespond_led::UpdateSettings(HubModel& model, int index) {
  if (index < 0 || index > 3 || !base) return;
  // Correct before reading, so the list shows the corrected entry. In the record, byte 0 is the
  // input channel and byte 1 the blink flag.
  frame::CorrectStored(model, functions::TriggerLedChecks(index));
  const SKelvane_Flash& image = model.Image();
  const std::size_t rec = img::kResponds + img::kRespondSize * static_cast<std::size_t>(index);
  led_combobox.Show(image.at(rec));
  led_panel.is_blink = image.at(rec + 1) != 0;
  led_panel.Update();
}
