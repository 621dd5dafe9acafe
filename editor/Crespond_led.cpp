#include "editor/Crespond_led.h"

#include "device/CKelvane.h"
#include "editor/FunctionLists.h"
#include "editor/PanelFrame.h"
#include "shell/MyControls.h"

void Crespond_led::Set() {
  ready = false;
  const frame::Frame f = frame::Build(parent, QStringLiteral("Trigger Reaction LED Setting"));
  base = f.base;
  l = {f.base, f.back, f.save, f.title, nullptr, f.save_text};

  led_panel.parent = base;
  led_panel.location = QPoint(5, 62);
  led_panel.Set();
  led_combobox.parent = led_panel.l[0];
  led_combobox.location = Cled_panel::kReactionListPlace.topLeft();
  led_combobox.size = Cled_panel::kReactionListPlace.size();
  led_combobox.id = 0;
  led_panel.combobox = &led_combobox;
  led_panel.Update();
}

void Crespond_led::Update(const QStringList& str1) {
  led_combobox.str = str1;
  if (!ready) {
    led_combobox.Set();
    ready = true;
  } else {
    led_combobox.Update();
  }
}

void Crespond_led::UpdateSettings(int index) {
  if (index < 0 || index > 3 || !base) return;
  frame::CorrectStored(functions::TriggerLedChecks(index));
  const std::size_t rec = img::kResponds + img::kRespondSize * static_cast<std::size_t>(index);
  led_combobox.Show(flash.at(rec));
  led_panel.is_blink = flash.at(rec + 1) != 0;
  led_panel.Update();
}
