// The settings page: hot-spots over the wheel picture that select an input
// and open its panel, the page's own column (CAN bit rate, status boards,
// knob readings, engine speed, protocol mode), the brightness sliders and the
// buttons to the help page, the names editor and the power-up lock panel.
#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "editor/Clight_board.h"
#include "editor/Cmotec_hub.h"
#include "editor/widgets/Ccombobox.h"
#include "editor/widgets/Ctrackbar.h"
#include "shell/widgets/CCommon.h"

class Cled_panel;
class MyLabel;
class QMouseEvent;

class Csetting_panel : public QObject, public CPanel {
  Q_OBJECT
 public:
  void Set() override;
  // The texts set when the page was built or last read, in the interface's
  // language: "User ID:" and the input lists' "Off" and ECU conditions.
  void Translate() override;
  // Hands the lists to the panels and attaches SetFunction to every entry.
  void Update();
  // Refreshes the whole page from the image after a full read or a restore.
  void UpdateSettings();
  // What the model says changed: after a read or a restore the whole page;
  // after a set, what the page shows of those keys beside the input being
  // edited (its marker, the sliders, the mode box).
  void OnChanged(const settings::KeySet& keys, settings::Origin why);
  // Knob readings and engine speed from the whole live input array.
  void UpdateData(const int32_t* data);

  // Selection and panels.
  void OnSet(MyLabel* sender, QMouseEvent* e);
  void FlipInput(MyLabel* sender, QMouseEvent* e);
  void OnBack2Setting(MyLabel* sender, QMouseEvent* e);
  void ShowNamePanel(MyLabel* sender, QMouseEvent* e);
  void ShowRPMPanel(MyLabel* sender, QMouseEvent* e);
  void OpenHelpPage(MyLabel* sender, QMouseEvent* e);
  // The names editor's "Done": its own steps (storing the names, rebuilding
  // the lists' texts) run through `store_names`, then the lists go out again.
  void HideNamePanel(MyLabel* sender, QMouseEvent* e);

  // Choices.
  void SetFunction(MyLabel* sender, QMouseEvent* e);
  void OnSetCAN(MyLabel* sender, QMouseEvent* e);
  void SetEffect(MyLabel* sender, QMouseEvent* e);
  void SetHold(MyLabel* sender, QMouseEvent* e);
  void OnToggleLight(MyLabel* sender, QMouseEvent* e);
  void OnLEDBrightnessMove(int value);
  void OnLEDBrightnessAdd(int value);
  void OnLEDBrightnessMinus(int value);
  void OnButtonBrightnessMove(int value);
  void OnButtonBrightnessAdd(int value);
  void OnButtonBrightnessMinus(int value);

  // The selected input's marker in `c`: after a drag (white-ringed) or after
  // a colour slot was applied (a toggle shows a plain ring, a trigger LED its
  // selected picture).
  void RepaintMarker(const QColor& c, bool after_slot = false);
  // The editor of the selected input's kind, or null.
  Cled_panel* ActiveEditor() const;

  // The selected input and the colour being edited: the model's selection.
  ColorSelection& Selection() const { return model->selection; }

  // Page state.
  QStringList output_str, motec_str, en_an_str, en_di_str;
  std::optional<QString> user;  // the owner block's user name, once read
  Ccombobox combobox1;  // CAN bit rate
  Ctrackbar led_brightness, button_brightness;
  Clight_board output_board, input_board;
  Cmotec_hub motec_hub;

  // The page's plates, by index:
  //  0 the wheel area (parent of the hot-spots), 1 "User ID:" line,
  //  3 help button, 4 names button, 5 "CAN BUS", 6 "Button Status",
  //  7 "Info Status", 8 "Help", 9 "Edit Function Menu", 10 "LED Brightness",
  //  11 "Button Brightness", 13..24 and 31..34 hot-spots, 25 26 knob rings,
  //  27..30 LED colour squares, 35 "CAN bit rate", 36 "Left Knob",
  //  37 "Right Knob", 38 "OUTPUT", 39 "INPUT", 40 "RPM", 41 42 left knob
  //  reading and voltage, 43 44 right knob's, 45 engine speed, 46 RPM light
  //  bar hot-spot, 51 gear button, 52 its icon, 53 help icon, 54 names icon.
  std::array<MyLabel*, 55> l{};
  MyLabel* base = nullptr;  // the page, 1200 x 650 at (0, 50); takes the focus

  // Set by the main window: the mode box opens the MoTeC panel, the gear
  // button the power-up lock panel.
  std::function<void()> show_motec;
  std::function<void()> show_lock;
  // Set by the main window: the names page's plate, the RPM page's opening,
  // and the window dragging the page's empty areas attach to.
  std::function<MyLabel*()> names_page;
  std::function<void()> show_rpm;
  std::function<void(MyLabel*)> drag_window;
  // The names editor's own steps: reload the names from the image (after a
  // full read) or store the edited ones ("Done"), and rebuild the four lists'
  // display strings in output_str .. en_di_str.
  std::function<void()> load_names;
  std::function<void()> store_names;
  // Opens the help page; the desktop's handler unless a test puts another.
  std::function<bool(const QUrl&)> open_url;
  // The help page; files/"kelvane guidebook.htm" beside the program when empty.
  QString help_page;

 private:
  // A release over the plate that was pressed; handlers called directly (no
  // event) always act.
  static bool IsClick(const MyLabel* sender, const QMouseEvent* e);

  MyLabel* NamesPage() const { return names_page ? names_page() : nullptr; }
  void ShowUser();
  void BuildColumn();
  void BuildWheel();
  void BuildButtons();
  void Wire();
  void PlaceButtonCaptions();

  // Selection steps.
  void Unmark(int n);
  void Select(int n, bool bring_forward);
  void LoadActiveColor(Cled_panel& editor);
  void PaintUnselected(int n);
  void PaintSelected(int n, const QColor& c);
  void FocusPage();
  void SendPanelsBack();
  // One input-kind panel forward, the others back; the column under it hides.
  void BringPanelForward(MyLabel* panel);
  // The right-hand column: hidden while a panel covers it, so that none of it
  // shows around the panel's edges.
  void ShowColumn(bool on);
  void RefreshPanelOf(int n);
  void StoreBrightness(std::size_t offset, int value);
};
