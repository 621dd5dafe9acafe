/*
 * Puts the interface's texts into the installed language and fits the layout to them. Table pairs
 * English texts with closures that each set one control's text, tooltip or accessible name. Apply
 * looks up each text in the context "texts" and hands the result to its closure, and Layout then
 * moves captions and icons to suit the new widths; Translate runs them in that order. The closures
 * hold plain pointers and references to the controls, so a table must not be used after the window
 * is gone. A control that is null when Table runs gets an empty closure, which Apply passes over.
 */
#include "shell/Translate.h"

#include <QAction>
#include <QCoreApplication>

#include "editor/Cclutch_panel.h"
#include "editor/Cencoder_panel.h"
#include "editor/Ckeil_panel.h"
#include "editor/Cmotec_hub.h"
#include "editor/Crespond_led.h"
#include "editor/Csetting_panel.h"
#include "editor/Ct80a_panel.h"
#include "lights/color/Cled_panel.h"
#include "lights/names/Cname_panel.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "shell/motec/Cmotec_panel.h"

namespace texts {
namespace {

// The LED colour editor's texts, the same in the three panels that have one.
// Its reaction caption goes through the editor, which places its tabs by it.
// Tooltips of an LED colour editor's picture controls: its on/off switch
// and its colour slots (a ring with "+" while empty, the colour once kept).
void AddLedEditorTips(std::vector<Text>& t, Cled_panel& e, const char* switch_tip) {
  // The caller passes the switch's tip because the RPM panel words it differently. It must already
  // be marked with QT_TRANSLATE_NOOP there, as the tool that collects texts sees only literals,
  // not this parameter.
  t.push_back({Tip(e.l[5]), switch_tip});
  for (Ccolor_slot& s : e.color_slot) {
    t.push_back({Tip(s.base), QT_TRANSLATE_NOOP("texts", "Keep the current colour here (right click: Add)")});
    t.push_back({Tip(s.slot), QT_TRANSLATE_NOOP("texts", "Use this colour (right click: Delete)")});
  }
}

void AddLedEditor(std::vector<Text>& t, Cled_panel& e) {
  t.push_back({Label(e.l[1]), QT_TRANSLATE_NOOP("texts", "Lighting")});
  // e.l[2] is only tested, so that an editor without this caption gets an empty row. The closure
  // refers to the editor itself, not to the parameter, and stays usable after this function
  // returns as long as the editor lives. Both branches name std::function because the conditional
  // needs one common type.
  t.push_back({e.l[2] ? std::function<void(const QString&)>([&e](const QString& s) { e.SetReactionCaption(s); })
                      : std::function<void(const QString&)>(),
               QT_TRANSLATE_NOOP("texts", "Trigger Reaction")});
  t.push_back({Label(e.l[8]), QT_TRANSLATE_NOOP("texts", "On")});
  t.push_back({Label(e.l[9]), QT_TRANSLATE_NOOP("texts", "Flash")});
  for (Ccolor_slot& s : e.color_slot) {
    // The slot's menu entries are QActions, not widgets, so they go through Action instead of
    // Label.
    t.push_back({Action(s.item_delete), QT_TRANSLATE_NOOP("texts", "Delete")});
    t.push_back({Action(s.item_add), QT_TRANSLATE_NOOP("texts", "Add")});
  }
}

// A caption centred in its plate.
void Centre(MyLabel* caption, const MyLabel* plate) {
  if (!caption || !plate) return;
  // The position counts from the plate's top left corner, which suits a caption that is the
  // plate's child. A 40 by 20 caption on a 100 by 30 plate goes to (30, 5). A caption wider than
  // its plate gets a negative x and sticks out evenly on both sides: 60 on 40 gives -10.
  caption->move((plate->width() - caption->width()) / 2, (plate->height() - caption->height()) / 2);
}

}  // namespace

// The null test is made once, when the row is built; the closure itself doesn't test again. Tip,
// Name and Action follow the same pattern.
std::function<void(const QString&)> Label(MyLabel* label) {
  if (!label) return {};
  return [label](const QString& s) { label->setText(s); };
}

std::function<void(const QString&)> Tip(QWidget* control) {
  if (!control) return {};
  return [control](const QString& s) { control->setToolTip(s); };
}

// Sets what a screen reader announces; nothing drawn on the window changes.
std::function<void(const QString&)> Name(QWidget* control) {
  if (!control) return {};
  return [control](const QString& s) { control->setAccessibleName(s); };
}

// Qt reads an "&" in an action's text as the mark of a shortcut letter, so a translation that
// needs a plain one must double it.
std::function<void(const QString&)> Action(QAction* action) {
  if (!action) return {};
  return [action](const QString& s) { action->setText(s); };
}

// Rows keep the English text, because QT_TRANSLATE_NOOP only marks a literal for collection and
// yields it unchanged; the lookup waits for Apply. The English text is the lookup key, so changing
// a letter here also loses its translation until the translation files follow. Rows with the same
// English text share one translation, as they all use the context "texts".
std::vector<Text> Table(Kelvane& w) {
  std::vector<Text> t;

  // Paddle shifters.
  t.push_back({Label(Cclutch_panel::l[4]), QT_TRANSLATE_NOOP("texts", "Paddle Shifters Setting")});
  t.push_back({Label(Cclutch_panel::l[5]), QT_TRANSLATE_NOOP("texts", "Mapping Functions")});
  t.push_back({Label(Cclutch_panel::l[6]), QT_TRANSLATE_NOOP("texts", "Save")});

  // Push buttons.
  t.push_back({Label(Ckeil_panel::l[3]), QT_TRANSLATE_NOOP("texts", "Selected Button Setting")});
  t.push_back({Label(Ckeil_panel::l[4]), QT_TRANSLATE_NOOP("texts", "Mapping Functions")});
  t.push_back({Label(Ckeil_panel::l[5]), QT_TRANSLATE_NOOP("texts", "Save")});
  t.push_back({Label(Ckeil_panel::buttonl[1]), QT_TRANSLATE_NOOP("texts", "Press")});
  t.push_back({Label(Ckeil_panel::buttonl[3]), QT_TRANSLATE_NOOP("texts", "Lock")});
  AddLedEditor(t, Ckeil_panel::led_panel);

  // This editor belongs to the window's own RPM panel, while the three others passed to
  // AddLedEditor are static members of their panels.
  AddLedEditor(t, w.rpm_panel.led_panel);

  // Toggle switches.
  t.push_back({Label(Ct80a_panel::l[3]), QT_TRANSLATE_NOOP("texts", "Selected Toggle Switch Setting")});
  t.push_back({Label(Ct80a_panel::l[4]), QT_TRANSLATE_NOOP("texts", "Mapping Functions")});
  t.push_back({Label(Ct80a_panel::l[5]), QT_TRANSLATE_NOOP("texts", "Save")});
  AddLedEditor(t, Ct80a_panel::led_panel);

  // Trigger-reaction LEDs.
  t.push_back({Label(Crespond_led::l[3]), QT_TRANSLATE_NOOP("texts", "Trigger Reaction LED Setting")});
  t.push_back({Label(Crespond_led::l[5]), QT_TRANSLATE_NOOP("texts", "Save")});
  AddLedEditor(t, Crespond_led::led_panel);

  // Knobs.
  t.push_back({Label(Cencoder_panel::l[4]), QT_TRANSLATE_NOOP("texts", "Knob Setting")});
  t.push_back({Label(Cencoder_panel::l[5]), QT_TRANSLATE_NOOP("texts", "Output Mode")});
  t.push_back({Label(Cencoder_panel::l[6]), QT_TRANSLATE_NOOP("texts", "Save")});
  t.push_back({Label(Cencoder_panel::l[7]), QT_TRANSLATE_NOOP("texts", "AN")});
  t.push_back({Label(Cencoder_panel::l[8]), QT_TRANSLATE_NOOP("texts", "8 Position Switch")});

  // Names.
  Cname_panel& names = w.name_panel;
  // Every hint label of the names page gets the same text, so one translation serves them all.
  for (MyLabel* hint : names.noticel) t.push_back({Label(hint), QT_TRANSLATE_NOOP("texts", "Edit Label Here")});
  t.push_back({Label(names.textl[28]), QT_TRANSLATE_NOOP("texts", "Button Output Channel")});
  t.push_back({Label(names.textl[29]), QT_TRANSLATE_NOOP("texts", "Knob Output Channel")});
  t.push_back({Label(names.textl[30]), QT_TRANSLATE_NOOP("texts", "Input Channel")});
  t.push_back({Label(names.textl[31]), QT_TRANSLATE_NOOP("texts", "AN Output")});
  t.push_back({Label(names.textl[32]), QT_TRANSLATE_NOOP("texts", "8 Position Switch Output")});
  t.push_back({Label(names.buttonl[3]), QT_TRANSLATE_NOOP("texts", "Clear Configuration")});
  t.push_back({Label(names.buttonl[4]), QT_TRANSLATE_NOOP("texts", "Restore to Previous Settings")});
  t.push_back({Label(names.buttonl[5]), QT_TRANSLATE_NOOP("texts", "Done")});

  // Settings page.
  Csetting_panel& page = w.setting_panel;
  t.push_back({Label(page.l[5]), QT_TRANSLATE_NOOP("texts", "CAN BUS")});
  t.push_back({Label(page.l[6]), QT_TRANSLATE_NOOP("texts", "Button Status")});
  t.push_back({Label(page.l[7]), QT_TRANSLATE_NOOP("texts", "Info Status")});
  t.push_back({Label(page.l[10]), QT_TRANSLATE_NOOP("texts", "LED Brightness")});
  t.push_back({Label(page.l[11]), QT_TRANSLATE_NOOP("texts", "Button Brightness")});
  t.push_back({Label(page.l[8]), QT_TRANSLATE_NOOP("texts", "Help")});
  t.push_back({Label(page.l[9]), QT_TRANSLATE_NOOP("texts", "Edit Function Menu")});
  t.push_back({Label(page.l[35]), QT_TRANSLATE_NOOP("texts", "CAN bit rate")});
  t.push_back({Label(page.l[36]), QT_TRANSLATE_NOOP("texts", "Left Knob")});
  t.push_back({Label(page.l[37]), QT_TRANSLATE_NOOP("texts", "Right Knob")});

  // MoTeC data-stream panel.
  Cmotec_panel& motec = w.motec_panel;
  // Entry r belongs to ltext[4 + r], from "Fuel Pressure" on ltext[4] to "Gear" on ltext[15], so
  // the order here must match the panel's rows. The array ends with this function, but the
  // literals it points to last as long as the program, so the rows may keep them.
  const char* const kRowLabels[12] = {
      QT_TRANSLATE_NOOP("texts", "Fuel Pressure"),  QT_TRANSLATE_NOOP("texts", "Crankcase Pressure"),
      QT_TRANSLATE_NOOP("texts", "Knock"),              QT_TRANSLATE_NOOP("texts", "Oil Pressure"),
      QT_TRANSLATE_NOOP("texts", "Oil Temp"),       QT_TRANSLATE_NOOP("texts", "Engine Speed"),
      QT_TRANSLATE_NOOP("texts", "Coolant Pressure"), QT_TRANSLATE_NOOP("texts", "Coolant Temp"),
      QT_TRANSLATE_NOOP("texts", "Fuel Pump Status"), QT_TRANSLATE_NOOP("texts", "Anti Lag"),
      QT_TRANSLATE_NOOP("texts", "Launch Control"), QT_TRANSLATE_NOOP("texts", "Gear"),
  };
  t.push_back({Label(motec.ltext[0]), QT_TRANSLATE_NOOP("texts", "MOTEC CAN Data Steam Setting")});
  t.push_back({Label(motec.ltext[1]), QT_TRANSLATE_NOOP("texts", "MOTEC ECU Model")});
  t.push_back({Label(motec.ltext[2]), QT_TRANSLATE_NOOP("texts", "Sending CAN ID(decimal)")});
  t.push_back({Label(motec.ltext[3]), QT_TRANSLATE_NOOP("texts", "CAN Reception Status")});
  for (int r = 0; r < 12; ++r) t.push_back({Label(motec.ltext[4 + r]), kRowLabels[r]});
  // The leading spaces are part of the lookup key: a translation is found only if its source has
  // the same number of them. The states below follow the same rule.
  t.push_back({Label(motec.lresult[0]), QT_TRANSLATE_NOOP("texts", "     Enable")});
  for (int s = 4; s <= 11; ++s) t.push_back({Label(motec.lresult[s]), QT_TRANSLATE_NOOP("texts", "Error")});
  t.push_back({Label(motec.lresult[19]), QT_TRANSLATE_NOOP("texts", "     Enable")});
  // The fuel pump's and anti lag's states.
  const char* const kStates[] = {QT_TRANSLATE_NOOP("texts", "     On"),   QT_TRANSLATE_NOOP("texts", "     Off"),
                                 QT_TRANSLATE_NOOP("texts", "     Prime"), QT_TRANSLATE_NOOP("texts", "     Hold"),
                                 QT_TRANSLATE_NOOP("texts", "     Test")};
  // lresult[12] gets kStates[0], "On", and lresult[16] gets kStates[4], "Test". The loop's bounds
  // and the list must change together.
  for (int s = 12; s <= 16; ++s) t.push_back({Label(motec.lresult[s]), kStates[s - 12]});
  t.push_back({Label(motec.lresult[18]), QT_TRANSLATE_NOOP("texts", "     Armed")});
  t.push_back({Label(motec.lresult[20]), QT_TRANSLATE_NOOP("texts", "Reverse Gear")});
  t.push_back({Label(motec.lresult[21]), QT_TRANSLATE_NOOP("texts", "Neutral Gear")});
  const char* const kGears[6] = {QT_TRANSLATE_NOOP("texts", "1st Gear"), QT_TRANSLATE_NOOP("texts", "2nd Gear"), QT_TRANSLATE_NOOP("texts", "3rd Gear"),
                                    QT_TRANSLATE_NOOP("texts", "4th Gear"), QT_TRANSLATE_NOOP("texts", "5th Gear"), QT_TRANSLATE_NOOP("texts", "6th Gear")};
  // lresult[22] is "1st Gear" and lresult[27] "6th Gear".
  for (int g = 0; g < 6; ++g) t.push_back({Label(motec.lresult[22 + g]), kGears[g]});
  // The text goes through the panel's own setter instead of straight to a label, and motec.base is
  // only tested, to leave the row empty when it is null. `motec` refers to the window's member, so
  // the closure doesn't depend on this function's locals.
  t.push_back({motec.base ? std::function<void(const QString&)>(
                                [&motec](const QString& s) { motec.SetEcuModelText(s); })
                          : std::function<void(const QString&)>(),
               QT_TRANSLATE_NOOP("texts", "M1 Series")});
  for (int r = 16; r <= 23; ++r) t.push_back({Label(motec.ltext[r]), QT_TRANSLATE_NOOP("texts", "Normal")});
  t.push_back({Label(motec.ltext[25]), QT_TRANSLATE_NOOP("texts", "Disabled")});
  t.push_back({Label(motec.ltext[26]), QT_TRANSLATE_NOOP("texts", "Disabled")});

  // Protocol-mode box of the settings page.
  Cmotec_hub& hub = page.motec_hub;
  // The box has two sets of labels, and v is the distance between them: the title is ltext[2] or
  // ltext[7], the protocol caption ltext[3] or ltext[8]. The other labels don't keep that
  // distance, so each set lists its own: the first offers a switch to General, the second shows
  // General and offers a switch to MOTEC.
  for (int v : {0, 5}) {
    t.push_back({Label(hub.ltext[2 + v]), QT_TRANSLATE_NOOP("texts", "MOTEC Data Stream Setting")});
    t.push_back({Label(hub.ltext[3 + v]), QT_TRANSLATE_NOOP("texts", "Current Protocol Type:")});
    if (v == 0) {
      t.push_back({Label(hub.ltext[5]), QT_TRANSLATE_NOOP("texts", "Switch to")});
      t.push_back({Label(hub.ltext[6]), QT_TRANSLATE_NOOP("texts", "General")});
    } else {
      t.push_back({Label(hub.ltext[9]), QT_TRANSLATE_NOOP("texts", "General")});
      t.push_back({Label(hub.ltext[10]), QT_TRANSLATE_NOOP("texts", "Switch to")});
      t.push_back({Label(hub.ltext[11]), QT_TRANSLATE_NOOP("texts", "MOTEC")});
    }
  }
  // Tooltips of the controls that are only a picture.
  t.push_back({Tip(w.panel_home.l[1]), QT_TRANSLATE_NOOP("texts", "Minimise")});
  t.push_back({Tip(w.panel_home.l[2]), QT_TRANSLATE_NOOP("texts", "Close")});
  for (MyLabel* gear : {page.l[51], page.l[52]}) t.push_back({Tip(gear), QT_TRANSLATE_NOOP("texts", "Wheel Settings")});
  // Both brightness bars have the same pair of end buttons, so they share the two tips.
  for (Ctrackbar* bar : {&page.led_brightness, &page.button_brightness}) {
    t.push_back({Tip(bar->minus), QT_TRANSLATE_NOOP("texts", "Dimmer")});
    t.push_back({Tip(bar->add), QT_TRANSLATE_NOOP("texts", "Brighter")});
  }
  // Eight panels share one tip; the last two keep the control in limage instead of l.
  for (MyLabel* back : {Cclutch_panel::l[1], Ckeil_panel::l[1], Ct80a_panel::l[1], Crespond_led::l[1],
                        Cencoder_panel::l[1], w.rpm_panel.l[1], motec.limage[1], w.lock_panel.limage[1]})
    t.push_back({Tip(back), QT_TRANSLATE_NOOP("texts", "Back")});
  AddLedEditorTips(t, Ckeil_panel::led_panel, QT_TRANSLATE_NOOP("texts", "LED on or off"));
  AddLedEditorTips(t, Ct80a_panel::led_panel, QT_TRANSLATE_NOOP("texts", "LED on or off"));
  AddLedEditorTips(t, Crespond_led::led_panel, QT_TRANSLATE_NOOP("texts", "LED on or off"));
  AddLedEditorTips(t, w.rpm_panel.led_panel, QT_TRANSLATE_NOOP("texts", "Selected lights on or off"));
  // The inputs on the wheel picture, by their numbers (13..24, 31..34, 46).
  static const char* const kWheel[] = {
      QT_TRANSLATE_NOOP("texts", "Push Button 1"), QT_TRANSLATE_NOOP("texts", "Push Button 2"), QT_TRANSLATE_NOOP("texts", "Push Button 3"),
      QT_TRANSLATE_NOOP("texts", "Push Button 4"), QT_TRANSLATE_NOOP("texts", "Push Button 5"), QT_TRANSLATE_NOOP("texts", "Push Button 6"),
      QT_TRANSLATE_NOOP("texts", "Toggle Switch 1"), QT_TRANSLATE_NOOP("texts", "Toggle Switch 2"),
      QT_TRANSLATE_NOOP("texts", "Left Paddle Shifter"), QT_TRANSLATE_NOOP("texts", "Right Paddle Shifter"),
      QT_TRANSLATE_NOOP("texts", "Left Knob"), QT_TRANSLATE_NOOP("texts", "Right Knob")};
  // The label's number less 13 picks the tip: page.l[13] is "Push Button 1", page.l[19] "Toggle
  // Switch 1" and page.l[24] "Right Knob". Twelve numbers meet twelve entries, so a longer range
  // without a new entry would read past the array.
  for (int n = 13; n <= 24; ++n) t.push_back({Tip(page.l[n]), kWheel[n - 13]});
  static const char* const kTriggers[] = {QT_TRANSLATE_NOOP("texts", "Trigger Reaction LED 1"),
                                             QT_TRANSLATE_NOOP("texts", "Trigger Reaction LED 2"),
                                             QT_TRANSLATE_NOOP("texts", "Trigger Reaction LED 3"),
                                             QT_TRANSLATE_NOOP("texts", "Trigger Reaction LED 4")};
  // page.l[31] takes the first entry and page.l[34] the fourth.
  for (int n = 31; n <= 34; ++n) t.push_back({Tip(page.l[n]), kTriggers[n - 31]});
  t.push_back({Tip(page.l[46]), QT_TRANSLATE_NOOP("texts", "RPM Light Map")});
  // Named for assistive technologies only.
  t.push_back({Name(page.combobox1.base.data()), QT_TRANSLATE_NOOP("texts", "CAN bit rate")});
  for (MyLabel* icon : {hub.limage[2], hub.limage[4]})
    t.push_back({Name(icon), QT_TRANSLATE_NOOP("texts", "MOTEC Data Stream Setting")});
  t.push_back({Tip(w.rpm_panel.sparkle.l[3]), QT_TRANSLATE_NOOP("texts", "Drag to a row to set the shift indicator; a short click switches it off or on")});
  return t;
}

void Apply(const std::vector<Text>& rows) {
  for (const Text& row : rows) {
    // Calling an empty std::function throws, so one missing control would otherwise stop all the
    // rows after it.
    if (!row.set) continue;
    // Qt returns the source text when it finds no translation, so such a row shows English and
    // never ends up blank.
    row.set(QCoreApplication::translate("texts", row.english));
  }
}

// Needs the texts already set, because it measures the captions' current widths. The moves made
// here start from sizes and fixed neighbours, not from an earlier result, so repeating them with
// the same texts moves nothing further.
void Layout(Kelvane& w) {
  // The five input-kind panels: "Save" centred in its button.
  Centre(Cclutch_panel::l[6], Cclutch_panel::l[2]);
  // The captions are the ones that got "Save" in Table: l[5] here and in the next two panels, l[6]
  // in the paddle and knob panels. l[2] is the plate in all five.
  Centre(Ckeil_panel::l[5], Ckeil_panel::l[2]);
  Centre(Ct80a_panel::l[5], Ct80a_panel::l[2]);
  Centre(Crespond_led::l[5], Crespond_led::l[2]);
  Centre(Cencoder_panel::l[6], Cencoder_panel::l[2]);

  w.name_panel.Layout();

  // Settings page: each button's icon and caption centred together on the
  // caption; the OUTPUT and INPUT tags 5 pixels after their captions.
  auto& l = w.setting_panel.l;
  // With a button 200 wide, a caption of 80 and an icon of 20, the icon goes to 100 - 40 - 10 = 50
  // and the caption to 50 + 20 + 3 = 73. The heights stay as they are.
  for (auto [button, icon, caption] : {std::tuple{l[3], l[53], l[8]}, std::tuple{l[4], l[54], l[9]}}) {
    if (!button || !icon || !caption) continue;
    icon->move(button->width() / 2 - caption->width() / 2 - icon->width() / 2, icon->y());
    // Reads the icon's new x, so the icon has to be moved first.
    caption->move(icon->x() + icon->width() + 3, caption->y());
  }
  // A caption at x 40 and 90 wide puts its tag at 135, so a longer translation pushes the tag
  // along instead of running under it.
  for (auto [caption, tag] : {std::pair{l[6], l[38]}, std::pair{l[7], l[39]}})
    if (caption && tag) tag->move(caption->x() + caption->width() + 5, tag->y());

  // These two place their own labels, and come here for the same reason as the rest: their texts
  // must be set first.
  w.motec_panel.Layout();
  w.setting_panel.motec_hub.Layout();
}

// Can be called again after another language is installed: the table is built anew from the
// English texts, never from what the controls show, and takes in controls created since the last
// call.
void Translate(Kelvane& w) {
  Apply(Table(w));
  Layout(w);
}

}  // namespace texts
