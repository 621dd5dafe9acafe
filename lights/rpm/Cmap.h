// The RPM light map's grid: 10 rows (RPM steps) x 9 columns (LEDs) of cell
// frames, each with a lamp showing the cell's colour from the image.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>

#include <array>
#include <cstdint>

#include "device/SKelvane_Flash.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/RpmRules.h"
#include "shell/widgets/HubModel.h"

class MyLabel;
class QMouseEvent;
class QWidget;

class Cmap : public QObject {
  Q_OBJECT
 public:
  // Builds the back plane, the frames and the lamps, and paints every lamp
  // from the image.
  void Set();

  // Frames inside the rectangle show as selected, all others unselected.
  // Corners in any order; a corner off the grid (10, 10) clears the selection.
  void Select(int x1, int y1, int x2, int y2);
  // Stores V in every cell of the rectangle and repaints their lamps.
  void SetV(int x1, int y1, int x2, int y2, uint8_t V);
  // Once a selection has been drawn: stores H and S (V untouched) in every
  // cell of the rectangle and paints their lamps in color1.
  void SetColor(int x1, int y1, int x2, int y2, const QColor& color1, uint16_t H, uint8_t S);
  // Repaints the lamps of the rectangle from the image.
  void Update(int x1, int y1, int x2, int y2);

  // The colour the image holds for cell (x, y).
  SLedData Stored(int x, int y) const;

  // The cell a pointer event on the back plane, a frame or a lamp falls on.
  rpm::Cell Hit(const MyLabel* sender, const QMouseEvent* e) const;

  int row = rpm::kRows;
  int column = rpm::kColumns;
  bool begin = false;  // a selection has been drawn
  QWidget* parent = nullptr;
  HubModel* model = &HubModel::Default();  // the RPM page's
  QPoint location;
  MyLabel* base = nullptr;               // 390 x 440 back plane
  std::array<MyLabel*, rpm::kCells> lbase{};  // frames, cell 9y + x
  std::array<MyLabel*, rpm::kCells> l{};      // lamps
  DrawnShape bmp1, bmp2;                   // frame unselected, selected

 signals:
  // Pointer events on the grid, already hit-tested.
  void cellDown(rpm::Cell cell, QMouseEvent* e);
  void cellMove(rpm::Cell cell, QMouseEvent* e);
  void cellUp(rpm::Cell cell, QMouseEvent* e);

 private:
  void PaintLamp(int cell, const QColor& c);
  const DrawnShape& Lamp(const QColor& c);

  std::array<int8_t, rpm::kCells> selected_{};  // what each frame shows now
  std::array<QRgb, rpm::kCells> lamp_rgb_{};    // what each lamp shows now
  std::array<bool, rpm::kCells> lamp_set_{};
  QHash<QRgb, DrawnShape> lamps_;                 // lamp pictures by colour
};
