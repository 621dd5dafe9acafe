/*
 * Builds a panel with one output-channel list for each paddle and shows the stored channels in
 * them. Set() creates the lists, Update() gives both the same entries, and UpdateSettings()
 * selects from the hub's image, doing nothing while there is no panel.
 */
#include "editor/Cclutch_panel.h"

#include <QCoreApplication>

#include "device/CKelvane.h"
#include "editor/PanelFrame.h"
#include "editor/rules/FunctionLists.h"
#include "editor/widgets/Look.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

void Cclutch_panel::Set() {
  ready = false;
  const frame::Frame f = frame::Build(parent, QStringLiteral("Paddle Shifters Setting"));
  base = f.base;
  // The two null places are filled just below, once their plates exist.
  l = {f.base, f.back, f.save, nullptr, f.title, nullptr, f.save_text};
  l[5] = look::Text(base, QStringLiteral("Mapping Functions"), {18, 62}, 10, false, look::kSoftText);
  l[3] = look::Picture(base, QStringLiteral("clutch.png"), {15, 150});

  frame::PlaceList(clutch_left, base, {15, 88}, {155, 32}, 0);
  frame::PlaceList(clutch_right, base, {190, 88}, {155, 32}, 1);
  clutch_left.name = [] { return QCoreApplication::translate("accessible", "Left paddle's output channel"); };
  clutch_right.name = [] { return QCoreApplication::translate("accessible", "Right paddle's output channel"); };
}

void Cclutch_panel::Update(const QStringList& str) {
  clutch_left.str = str;
  clutch_right.str = str;
  frame::FillLists({&clutch_left, &clutch_right}, ready);
}

void Cclutch_panel::UpdateSettings(HubModel& model) {
  if (!base) return;
  // Has to come before the reads below, or the lists would be given uncorrected bytes.
  frame::CorrectStored(model, functions::PaddleChecks());
  const SKelvane_Flash& image = model.Image();
  clutch_left.Show(image.at(img::kPaddles));
  clutch_right.Show(image.at(img::kPaddles + 1));
}
