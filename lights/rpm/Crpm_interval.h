// The column of ten RPM step boxes left of the map, highest step on top.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <array>

#include "lights/rules/RpmRules.h"
#include "shell/widgets/HubModel.h"

class MyLabel;
class MyTextBox;
class MyTextBoxA;
class QKeyEvent;
class QWidget;

class Crpm_interval : public QObject {
  Q_OBJECT
 public:
  void Set();
  // Box y shows the u16 of step y from the image.
  void Update();
  // Takes the boxes into the image, top to bottom. Stops at the first box
  // that holds no number and returns false: the rest keep their image values
  // and nothing is to be sent.
  bool Store();

  QWidget* parent = nullptr;
  HubModel* model = &HubModel::Default();  // the RPM page's
  QPoint location{45, 104};
  MyLabel* base = nullptr;                   // 70 x 429 back plane
  std::array<MyLabel*, rpm::kSteps> l{};     // the frames
  std::array<MyTextBoxA*, rpm::kSteps> textbox{};

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void OnKeyDown(MyTextBox* sender, QKeyEvent* e);
  void OnLostFocus(MyTextBox* sender);
  int IndexOf(const QObject* box) const;
  // A value above what can be typed, shown as read and not edited since.
  bool KeepsHubValue(int y) const;

  std::array<QString, rpm::kSteps> shown_;  // the text Update() put in each box
};
