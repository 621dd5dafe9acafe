#include "shell/Translate.h"

#include <QAction>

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
#include "shell/controls/MyControls.h"
#include "shell/motec/Cmotec_panel.h"

namespace texts {
namespace {

// The LED colour editor's texts, the same in the three panels that have one.
// Its reaction caption goes through the editor, which places its tabs by it.
// Tooltips of an LED colour editor's picture controls: its on/off switch
// and its colour slots (a ring with "+" while empty, the colour once kept).
void AddLedEditorTips(std::vector<Text>& t, Cled_panel& e, const char* switch_zh, const char* switch_en) {
  t.push_back({Tip(e.l[5]), switch_zh, switch_en});
  for (Ccolor_slot& s : e.color_slot) {
    t.push_back({Tip(s.base), "保存当前颜色到此处（右键：添加）", "Keep the current colour here (right click: Add)"});
    t.push_back({Tip(s.slot), "使用此颜色（右键：删除）", "Use this colour (right click: Delete)"});
  }
}

void AddLedEditor(std::vector<Text>& t, Cled_panel& e) {
  t.push_back({Label(e.l[1]), "照明灯光", "Lighting"});
  t.push_back({e.l[2] ? std::function<void(const QString&)>([&e](const QString& s) { e.SetReactionCaption(s); })
                      : std::function<void(const QString&)>(),
               "功能反馈灯光", "Trigger Reaction"});
  t.push_back({Label(e.l[8]), "常亮", "On"});
  t.push_back({Label(e.l[9]), "闪烁", "Flash"});
  for (Ccolor_slot& s : e.color_slot) {
    t.push_back({Action(s.item_delete), nullptr, "Delete"});
    t.push_back({Action(s.item_add), nullptr, "Add"});
  }
}

// A caption centred in its plate.
void Centre(MyLabel* caption, const MyLabel* plate) {
  if (!caption || !plate) return;
  caption->move((plate->width() - caption->width()) / 2, (plate->height() - caption->height()) / 2);
}

}  // namespace

std::function<void(const QString&)> Label(MyLabel* label) {
  if (!label) return {};
  return [label](const QString& s) { label->setText(s); };
}

std::function<void(const QString&)> Tip(QWidget* control) {
  if (!control) return {};
  return [control](const QString& s) { control->setToolTip(s); };
}

std::function<void(const QString&)> Action(QAction* action) {
  if (!action) return {};
  return [action](const QString& s) { action->setText(s); };
}

std::vector<Text> Table(Kelvane& w) {
  std::vector<Text> t;

  // Paddle shifters.
  t.push_back({Label(Cclutch_panel::l[4]), "当前按钮设置", "Paddle Shifters Setting"});
  t.push_back({Label(Cclutch_panel::l[5]), "功能选择", "Mapping Functions"});
  t.push_back({Label(Cclutch_panel::l[6]), nullptr, "Save"});

  // Push buttons.
  t.push_back({Label(Ckeil_panel::l[3]), "当前按钮设置", "Selected Button Setting"});
  t.push_back({Label(Ckeil_panel::l[4]), "功能选择", "Mapping Functions"});
  t.push_back({Label(Ckeil_panel::l[5]), "保存", "Save"});
  t.push_back({Label(Ckeil_panel::buttonl[1]), "单击模式", "Press"});
  t.push_back({Label(Ckeil_panel::buttonl[3]), "锁定模式", "Lock"});
  AddLedEditor(t, Ckeil_panel::led_panel);

  // Toggle switches.
  t.push_back({Label(Ct80a_panel::l[3]), "当前按钮设置", "Selected Toggle Switch Setting"});
  t.push_back({Label(Ct80a_panel::l[4]), "功能选择", "Mapping Functions"});
  t.push_back({Label(Ct80a_panel::l[5]), nullptr, "Save"});
  AddLedEditor(t, Ct80a_panel::led_panel);

  // Trigger-reaction LEDs.
  t.push_back({Label(Crespond_led::l[3]), "功能反馈灯设置", "Trigger Reaction LED Setting"});
  t.push_back({Label(Crespond_led::l[5]), "保存", "Save"});
  AddLedEditor(t, Crespond_led::led_panel);

  // Knobs.
  t.push_back({Label(Cencoder_panel::l[4]), "旋钮设置", "Knob Setting"});
  t.push_back({Label(Cencoder_panel::l[5]), "输出模式", "Output Mode"});
  t.push_back({Label(Cencoder_panel::l[6]), "保存", "Save"});
  t.push_back({Label(Cencoder_panel::l[7]), "0-5V AN输出", "AN"});
  t.push_back({Label(Cencoder_panel::l[8]), "8位置开关", "8 Position Switch"});

  // Names.
  Cname_panel& names = w.name_panel;
  for (MyLabel* hint : names.noticel) t.push_back({Label(hint), nullptr, "Edit Label Here"});
  t.push_back({Label(names.textl[28]), "按钮发送通道", "Button Output Channel"});
  t.push_back({Label(names.textl[29]), "旋钮发送通道", "Knob Output Channel"});
  t.push_back({Label(names.textl[30]), "接收通道", "Input Channel"});
  t.push_back({Label(names.textl[31]), "AN输出", "AN Output"});
  t.push_back({Label(names.textl[32]), "8档位开关输出", "8 Position Switch Output"});
  t.push_back({Label(names.buttonl[3]), "清空配置", "Clear Configuration"});
  t.push_back({Label(names.buttonl[4]), "恢复到修改前", "Restore to Previous Settings"});
  t.push_back({Label(names.buttonl[5]), "完成编辑", "Done"});

  // Settings page.
  Csetting_panel& page = w.setting_panel;
  t.push_back({Label(page.l[5]), "CAN总线设置", "CAN BUS"});
  t.push_back({Label(page.l[6]), "按钮状态", "Button Status"});
  t.push_back({Label(page.l[7]), "接收状态", "Info Status"});
  t.push_back({Label(page.l[10]), "LED功能灯亮度", "LED Brightness"});
  t.push_back({Label(page.l[11]), "按钮灯光亮度", "Button Brightness"});
  t.push_back({Label(page.l[8]), "帮助文档", "Help"});
  t.push_back({Label(page.l[9]), "", "Edit Function Menu"});
  t.push_back({Label(page.l[35]), "CAN比特率", "CAN bit rate"});
  t.push_back({Label(page.l[36]), "左侧旋钮", "Left Knob"});
  t.push_back({Label(page.l[37]), "右侧旋钮", "Right Knob"});

  // MoTeC data-stream panel.
  Cmotec_panel& motec = w.motec_panel;
  const char* const kRowLabels[12][2] = {
      {"燃油压力", "Fuel Pressure"},  {"曲轴箱压力", "Crankcase Pressure"},
      {"爆震", "Knock"},              {"机油压力", "Oil Pressure"},
      {"机油温度", "Oil Temp"},       {"引擎速度", "Engine Speed"},
      {"冷却液压力", "Coolant Pressure"}, {"冷却液温度", "Coolant Temp"},
      {"燃油泵状态", "Fuel Pump Status"}, {nullptr, "Anti Lag"},
      {"起步控制", "Launch Control"}, {"挡位", "Gear"},
  };
  t.push_back({Label(motec.ltext[0]), "MOTEC CAN 数据流设置", "MOTEC CAN Data Steam Setting"});
  t.push_back({Label(motec.ltext[1]), "MOTEC ECU 型号/协议", "MOTEC ECU Model"});
  t.push_back({Label(motec.ltext[2]), "发送 CAN ID (10进制)", "Sending CAN ID(decimal)"});
  t.push_back({Label(motec.ltext[3]), "CAN接收信息状态", "CAN Reception Status"});
  for (int r = 0; r < 12; ++r) t.push_back({Label(motec.ltext[4 + r]), kRowLabels[r][0], kRowLabels[r][1]});
  t.push_back({Label(motec.lresult[0]), "     开启", "     Enable"});
  for (int s = 4; s <= 11; ++s) t.push_back({Label(motec.lresult[s]), nullptr, "Error"});
  t.push_back({Label(motec.lresult[19]), "     启用", "     Enable"});
  t.push_back({Label(motec.lresult[20]), "倒车档", "Reverse Gear"});
  t.push_back({Label(motec.lresult[21]), nullptr, "Neutral Gear"});
  const char* const kGears[6][2] = {{"1挡", "1st Gear"}, {"2挡", "2nd Gear"}, {"3挡", "3rd Gear"},
                                    {"4挡", "4th Gear"}, {"5挡", "5th Gear"}, {"6挡", "6th Gear"}};
  for (int g = 0; g < 6; ++g) t.push_back({Label(motec.lresult[22 + g]), kGears[g][0], kGears[g][1]});
  t.push_back({motec.base ? std::function<void(const QString&)>(
                                [&motec](const QString& s) { motec.SetEcuModelText(s); })
                          : std::function<void(const QString&)>(),
               "M1 系列", "M1 Series"});
  for (int r = 16; r <= 23; ++r) t.push_back({Label(motec.ltext[r]), "正常", "Normal"});
  t.push_back({Label(motec.ltext[25]), "未启用", "Disabled"});
  t.push_back({Label(motec.ltext[26]), "未启用", "Disabled"});

  // Protocol-mode box of the settings page.
  Cmotec_hub& hub = page.motec_hub;
  for (int v : {0, 5}) {
    t.push_back({Label(hub.ltext[2 + v]), "MOTEC CAN 数据流设置", "MOTEC Data Stream Setting"});
    t.push_back({Label(hub.ltext[3 + v]), "当前can协议模式: ", "Current Protocol Type:"});
    if (v == 0) {
      t.push_back({Label(hub.ltext[5]), "切换至", "Switch to"});
      t.push_back({Label(hub.ltext[6]), "通用模式", "General"});
    } else {
      t.push_back({Label(hub.ltext[9]), "通用", "General"});
      t.push_back({Label(hub.ltext[10]), "切换至", "Switch to"});
      t.push_back({Label(hub.ltext[11]), "MOTEC模式", "MOTEC"});
    }
  }
  // Tooltips of the controls that are only a picture.
  t.push_back({Tip(w.panel_home.l[1]), "最小化", "Minimise"});
  t.push_back({Tip(w.panel_home.l[2]), "关闭", "Close"});
  for (MyLabel* gear : {page.l[51], page.l[52]}) t.push_back({Tip(gear), "方向盘设置", "Wheel Settings"});
  for (Ctrackbar* bar : {&page.led_brightness, &page.button_brightness}) {
    t.push_back({Tip(bar->minus), "降低亮度", "Dimmer"});
    t.push_back({Tip(bar->add), "提高亮度", "Brighter"});
  }
  for (MyLabel* back : {Cclutch_panel::l[1], Ckeil_panel::l[1], Ct80a_panel::l[1], Crespond_led::l[1],
                        Cencoder_panel::l[1], w.rpm_panel.l[1], motec.limage[1], w.lock_panel.limage[1]})
    t.push_back({Tip(back), "返回", "Back"});
  AddLedEditorTips(t, Ckeil_panel::led_panel, "LED开关", "LED on or off");
  AddLedEditorTips(t, Ct80a_panel::led_panel, "LED开关", "LED on or off");
  AddLedEditorTips(t, Crespond_led::led_panel, "LED开关", "LED on or off");
  AddLedEditorTips(t, w.rpm_panel.led_panel, "所选灯光开关", "Selected lights on or off");
  // The inputs on the wheel picture, by their numbers (13..24, 31..34, 46).
  static const char* const kWheel[][2] = {
      {"按钮 1", "Push Button 1"}, {"按钮 2", "Push Button 2"}, {"按钮 3", "Push Button 3"},
      {"按钮 4", "Push Button 4"}, {"按钮 5", "Push Button 5"}, {"按钮 6", "Push Button 6"},
      {"拨杆开关 1", "Toggle Switch 1"}, {"拨杆开关 2", "Toggle Switch 2"},
      {"左拨片", "Left Paddle Shifter"}, {"右拨片", "Right Paddle Shifter"},
      {"左侧旋钮", "Left Knob"}, {"右侧旋钮", "Right Knob"}};
  for (int n = 13; n <= 24; ++n) t.push_back({Tip(page.l[n]), kWheel[n - 13][0], kWheel[n - 13][1]});
  static const char* const kTriggers[][2] = {{"功能反馈灯 1", "Trigger Reaction LED 1"},
                                             {"功能反馈灯 2", "Trigger Reaction LED 2"},
                                             {"功能反馈灯 3", "Trigger Reaction LED 3"},
                                             {"功能反馈灯 4", "Trigger Reaction LED 4"}};
  for (int n = 31; n <= 34; ++n) t.push_back({Tip(page.l[n]), kTriggers[n - 31][0], kTriggers[n - 31][1]});
  t.push_back({Tip(page.l[46]), "转速灯", "RPM Light Map"});
  t.push_back({Tip(w.rpm_panel.sparkle.l[3]), "拖动到一行设置换挡提示；短按可关闭或打开",
               "Drag to a row to set the shift indicator; a short click switches it off or on"});
  return t;
}

void Apply(const std::vector<Text>& rows) {
  for (const Text& row : rows) {
    if (!row.set) continue;
    if (row.chinese) row.set(QString::fromUtf8(row.chinese));
    row.set(QString::fromUtf8(row.english));
  }
}

void Layout(Kelvane& w) {
  // The five input-kind panels: "Save" centred in its button.
  Centre(Cclutch_panel::l[6], Cclutch_panel::l[2]);
  Centre(Ckeil_panel::l[5], Ckeil_panel::l[2]);
  Centre(Ct80a_panel::l[5], Ct80a_panel::l[2]);
  Centre(Crespond_led::l[5], Crespond_led::l[2]);
  Centre(Cencoder_panel::l[6], Cencoder_panel::l[2]);

  w.name_panel.Layout();

  // Settings page: each button's icon and caption centred together on the
  // caption; the OUTPUT and INPUT tags 5 pixels after their captions.
  auto& l = w.setting_panel.l;
  for (auto [button, icon, caption] : {std::tuple{l[3], l[53], l[8]}, std::tuple{l[4], l[54], l[9]}}) {
    if (!button || !icon || !caption) continue;
    icon->move(button->width() / 2 - caption->width() / 2 - icon->width() / 2, icon->y());
    caption->move(icon->x() + icon->width() + 3, caption->y());
  }
  for (auto [caption, tag] : {std::pair{l[6], l[38]}, std::pair{l[7], l[39]}})
    if (caption && tag) tag->move(caption->x() + caption->width() + 5, tag->y());

  w.motec_panel.Layout();
  w.setting_panel.motec_hub.Layout();
}

void Translate(Kelvane& w) {
  Apply(Table(w));
  Layout(w);
}

}  // namespace texts
