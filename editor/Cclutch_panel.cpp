#include "editor/Cclutch_panel.h"

#include "device/CKelvane.h"
#include "editor/FunctionLists.h"
#include "editor/Look.h"
#include "editor/PanelFrame.h"
#include "shell/MyControls.h"

void Cclutch_panel::Set() {
  ready = false;
  const frame::Frame f = frame::Build(parent, QStringLiteral("Paddle Shifters Setting"));
  base = f.base;
  l = {f.base, f.back, f.save, nullptr, f.title, nullptr, f.save_text};
  l[5] = look::Text(base, QStringLiteral("Mapping Functions"), {18, 62}, 10, false, QColor(169, 169, 169));
  l[3] = look::Picture(base, QStringLiteral("clutch.png"), {15, 150});

  clutch_left.parent = base;
  clutch_left.location = QPoint(15, 88);
  clutch_left.size = QSize(155, 32);
  clutch_left.id = 0;
  clutch_right.parent = base;
  clutch_right.location = QPoint(190, 88);
  clutch_right.size = QSize(155, 32);
  clutch_right.id = 1;
}

void Cclutch_panel::Update(const QStringList& str) {
  clutch_left.str = str;
  clutch_right.str = str;
  if (!ready) {
    clutch_left.Set();
    clutch_right.Set();
    ready = true;
  } else {
    clutch_left.Update();
    clutch_right.Update();
  }
}

void Cclutch_panel::UpdateSettings() {
  if (!base) return;
  frame::CorrectStored(functions::PaddleChecks());
  clutch_left.Show(flash.at(img::kPaddles));
  clutch_right.Show(flash.at(img::kPaddles + 1));
}
