#include "editor/Ct80a_panel.h"

#include "device/CKelvane.h"
#include "editor/FunctionLists.h"
#include "editor/Look.h"
#include "editor/PanelFrame.h"
#include "shell/MyControls.h"

void Ct80a_panel::Set() {
  ready = false;
  const frame::Frame f = frame::Build(parent, QStringLiteral("Selected Toggle Switch Setting"));
  base = f.base;
  l = {f.base, f.back, f.save, f.title, nullptr, f.save_text, nullptr};
  l[4] = look::Text(base, QStringLiteral("Mapping Functions"), {18, 56}, 10, false, QColor(169, 169, 169));
  l[6] = look::Picture(base, QStringLiteral("t80a.png"), {22, 80});
  l[6]->resize(l[6]->width() * 5 / 6, l[6]->height() * 5 / 6);

  // Up position beside the top of the switch, down position beside its foot.
  combobox_up.parent = base;
  combobox_up.location = QPoint(120, 86);
  combobox_up.size = QSize(225, 32);
  combobox_up.id = 0;
  combobox_down.parent = base;
  combobox_down.location = QPoint(120, 134);
  combobox_down.size = QSize(225, 32);
  combobox_down.id = 1;

  led_panel.parent = base;
  led_panel.location = QPoint(5, 186);
  led_panel.Set();
  led_combobox.parent = led_panel.l[0];
  led_combobox.location = Cled_panel::kReactionListPlace.topLeft();
  led_combobox.size = Cled_panel::kReactionListPlace.size();
  led_combobox.id = 2;
  led_panel.combobox = &led_combobox;
  led_panel.Update();
}

void Ct80a_panel::Update(const QStringList& str, const QStringList& str2) {
  combobox_up.str = str;
  combobox_down.str = str;
  led_combobox.str = str2;
  // The lower list's pop-up opens over the upper one's main entry.
  if (!ready) {
    combobox_up.Set();
    combobox_down.Set();
    led_combobox.Set();
    ready = true;
  } else {
    combobox_up.Update();
    combobox_down.Update();
    led_combobox.Update();
  }
}

void Ct80a_panel::UpdateSettings(int index) {
  if (index < 0 || index > 1 || !base) return;
  frame::CorrectStored(functions::ToggleChecks(index));
  const std::size_t rec = img::kToggles + img::kKeySize * static_cast<std::size_t>(index);
  combobox_up.Show(flash.at(rec));
  combobox_down.Show(flash.at(rec + 1));
  led_combobox.Show(flash.at(rec + 2));
  led_panel.is_blink = flash.at(rec + 3) != 0;
  led_panel.Update();
}
