// The window's keyboard: Tab through each page as it is laid out, the panels
// and pages entered from the control that opened them, Escape closing them.
#include <QKeyEvent>

#include "editor/widgets/KeyRing.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"

namespace {

QWidget* Stop(Ccombobox& list) { return list.KeyboardStop(); }

// An input-kind panel: the back icon at its top, its own controls, "Save".
std::vector<QWidget*> PanelOrder(MyLabel* back, std::vector<QWidget*> own, MyLabel* save) {
  std::vector<QWidget*> order{back};
  order.insert(order.end(), own.begin(), own.end());
  order.push_back(save);
  std::erase(order, nullptr);
  return order;
}

std::vector<QWidget*> Join(std::vector<QWidget*> a, const std::vector<QWidget*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

void Kelvane::WireKeyboard() {
  const std::vector<MyLabel*> order = SettingsTabOrder();
  for (MyLabel* p : order) p->setKeyboardFocus(true);
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

  keys::Rings& rings = key_rings_;
  rings.SetMain({setting_panel.base, [this] {
                   const std::vector<MyLabel*> plates = SettingsTabOrder();
                   std::vector<QWidget*> widgets(plates.begin(), plates.end());
                   std::erase(widgets, nullptr);
                   return widgets;
                 }, false, nullptr});

  // The five input-kind panels take the status column's place.
  const auto back_to_page = [this] { setting_panel.OnBack2Setting(nullptr, nullptr); };
  rings.Add({Cclutch_panel::base, [] {
               return PanelOrder(Cclutch_panel::l[1], {Stop(Cclutch_panel::clutch_left), Stop(Cclutch_panel::clutch_right)},
                                 Cclutch_panel::l[2]);
             }, false, back_to_page});
  rings.Add({Ckeil_panel::base, [] {
               return PanelOrder(Ckeil_panel::l[1],
                                 Join({Stop(Ckeil_panel::combobox), Ckeil_panel::buttonl[1], Ckeil_panel::buttonl[3]},
                                      Ckeil_panel::led_panel.KeyOrder()),
                                 Ckeil_panel::l[2]);
             }, false, back_to_page});
  rings.Add({Ct80a_panel::base, [] {
               return PanelOrder(Ct80a_panel::l[1],
                                 Join({Stop(Ct80a_panel::combobox_up), Stop(Ct80a_panel::combobox_down)},
                                      Ct80a_panel::led_panel.KeyOrder()),
                                 Ct80a_panel::l[2]);
             }, false, back_to_page});
  rings.Add({Cencoder_panel::base, [] {
               return PanelOrder(Cencoder_panel::l[1],
                                 {Cencoder_panel::l[7], Cencoder_panel::l[8], Stop(Cencoder_panel::combobox_an),
                                  Stop(Cencoder_panel::combobox_di)},
                                 Cencoder_panel::l[2]);
             }, false, back_to_page});
  rings.Add({Crespond_led::base, [] {
               return PanelOrder(Crespond_led::l[1], Crespond_led::led_panel.KeyOrder(), Crespond_led::l[2]);
             }, false, back_to_page});

  // The pages that cover the settings page keep Tab to themselves.
  rings.Add({name_panel.base, [this] {
               std::vector<QWidget*> o;
               // As laid out: the outputs' two rows, the knobs' row, the inputs' two rows.
               for (int i = 0; i < 12; ++i) o.push_back(name_panel.textbox[i]);
               for (int i = 24; i < 28; ++i) o.push_back(name_panel.textbox[i]);
               for (int i = 12; i < 24; ++i) o.push_back(name_panel.textbox[i]);
               for (int k = 0; k < 3; ++k) o.push_back(name_panel.buttonl[k]);
               return o;
             }, true, [this] { name_panel.buttonl[2]->Click(); }});  // asks as "Done" does
  rings.Add({rpm_panel.base, [this] { return rpm_panel.KeyOrder(); }, true, [this] { rpm_panel.l[1]->Click(); }});
  rings.Add({motec_panel.base, [this] {
               std::vector<QWidget*> o{motec_panel.limage[1], Stop(motec_panel.combobox1), motec_panel.textbox};
               std::erase(o, nullptr);
               return o;
             }, true, [this] { motec_panel.HideBase(nullptr, nullptr); }});
  rings.Add({lock_panel.base, [this] {
               std::vector<QWidget*> o{lock_panel.limage[1], lock_panel.ltext[2], lock_panel.ltext[3],
                                       lock_panel.language_text[1], lock_panel.language_text[2]};
               std::erase(o, nullptr);
               return o;
             }, true, [this] { lock_panel.HideBase(); }});
  rings.Add({bench_page.base, [this] { return keys::InLayout(bench_page.base); }, true, [this] { bench_page.Hide(); }});
  // The connect screen: the window's buttons and its own.
  rings.Add({panel_home.l[9], [this] {
               return Join({panel_home.l[1], panel_home.l[2]}, keys::InLayout(panel_home.l[9]));
             }, true, nullptr});

  // The controls that open a page or a panel hand the focus to it when pressed from the keyboard.
  auto& l = setting_panel.l;
  for (int n = 13; n <= 24; ++n) rings.Watch(l[n]);
  for (int n = 31; n <= 34; ++n) rings.Watch(l[n]);
  for (MyLabel* opener : {l[46], l[4], l[51], setting_panel.motec_hub.limage[1], setting_panel.motec_hub.limage[3],
                          bench_button})
    rings.Watch(opener);
}

bool Kelvane::focusNextPrevChild(bool next) {
  if (key_rings_.Move(next)) return true;
  return QWidget::focusNextPrevChild(next);
}

void Kelvane::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && key_rings_.Escape()) {
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}
