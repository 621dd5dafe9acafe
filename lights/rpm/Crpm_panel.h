// The RPM light map page: the map grid with its selection and colour block,
// the RPM step boxes and the shift indicator. Edits stay in the image until
// "Done" or the back arrow sends the whole map and the steps to the hub.
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>

#include "device/CKelvane.h"
#include "device/SKelvane_Flash.h"
#include "lights/color/Cled_panel.h"
#include "lights/color/LedColorEdit.h"
#include "lights/rpm/Cmap.h"
#include "lights/rpm/Crpm_interval.h"
#include "lights/rpm/Csparkle.h"
#include "lights/rpm/RpmPreview.h"
#include "shell/widgets/CCommon.h"

class MyLabel;
class QMouseEvent;

class Crpm_panel : public QObject, public CPanel {
  Q_OBJECT
 public:
  using CPanel::parent;  // the plate the page is built on, not the QObject parent

  Crpm_panel() = default;
  ~Crpm_panel() override;
  Crpm_panel(const Crpm_panel&) = delete;
  Crpm_panel& operator=(const Crpm_panel&) = delete;

  // Where the page sits on the main window's plate, and its size.
  static constexpr int kLeft = 20, kTop = 60, kWidth = 1160, kHeight = 615;
  // Pause the hub gets after each map page sent on "Done" (the link keeps it).
  static constexpr int kPagePauseMs = CKelvane::kIndexedGapMs;
  static constexpr int kMapPages = 8;

  // Builds the page (hidden), the grid painted from the image, the step
  // boxes, the shift indicator and the colour block.
  void Set() override;
  void Translate() override;
  // The page's own wheel and switch handlers on its colour block.
  void WireColorSlots();
  // The page's part in the colour-slot handlers (the settings page's index
  // is 46 while this page is open).
  RpmSlotHooks SlotHooks();

  // After the configuration was read from the hub: keeps a copy of the map
  // for "Restore to Previous Settings" and shows the map, steps and level.
  static void UpdateSettings();

  // Opens the page in front; the colour block waits for a selection.
  void Show();
  void OnClear();
  void OnReset();
  // "Done" and the back arrow: hides the page, sends the map in eight pages
  // 10 ms apart, then stores the steps and sends them with the level.
  void OnDone();
  // Whether the open page holds edits "Done" has not sent yet: the map,
  // the step boxes or the shift level changed since it was opened or loaded.
  bool HasUnsentEdits() const;
  // The page's controls in Tab order, as laid out.
  std::vector<QWidget*> KeyOrder() const;
  // Keys on the grid: arrows move the selection a cell (with Shift they
  // stretch it from its anchor), Home/End go to the first and last light,
  // Page Up/Down to the top and bottom step, Space selects the cell. Each
  // acts as the pointer's click or drag would.
  bool OnGridKey(int key, Qt::KeyboardModifiers mods);

  // The anchor (where the press began) and the end cell of the selection.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // l[0] page, l[1] back arrow, l[2] title, l[3]..l[6] headings, l[7]..l[9]
  // button captions inside the button plates l[10]..l[12].
  std::array<MyLabel*, 13> l{};
  MyLabel* base = nullptr;  // the page, l[0]
  Cmap map;
  Crpm_interval rpm_interval;
  Csparkle sparkle;
  Cled_panel led_panel;
  // The nine lights under the map, as the hub would show them at a speed.
  RpmPreview preview;
  // The map, the steps as the boxes hold them and the level, as edited.
  RpmPreview::Settings Edited() const;

  // The map as last read from the hub.
  static std::array<uint8_t, img::kRpmMapSize> _rpm_map_temp;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void OnCellDown(rpm::Cell cell, QMouseEvent* e);
  void OnCellMove(rpm::Cell cell, QMouseEvent* e);
  void OnCellUp(rpm::Cell cell, QMouseEvent* e);
  void OnFocusChanged(QWidget* old, QWidget* now);
  void OnPaletteDown(QPointF pos);
  void OnCursorMove(QPointF pos, bool button_held);
  void OnToggleLight();
  QColor OnPickColor(const Sslot& slot);

  void ShowBlock();
  void HideBlock();
  SLedData Anchor() const;
  // An off anchor switches the selection on first: the switch shows "on".
  void SwitchOnIfAnchorOff();
  void SelectSelection();
  void LayOut();
  void Clickable(MyLabel* plate, void (Crpm_panel::*handler)());

  // What the page showed when it was opened or loaded, for HasUnsentEdits.
  void Remember();

  static Crpm_panel* current_;
  std::array<uint8_t, img::kRpmMapSize> opened_map_{};
  std::array<QString, rpm::kSteps> opened_steps_;
  uint8_t opened_level_ = 0;
  bool pressing_ = false;       // a press on the grid is in progress
  bool grid_keys_ = false;      // the grid is acting on a key
  bool block_shown_ = false;
  bool wired_ = false;
};
