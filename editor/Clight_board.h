// A live status board: one numbered lamp per channel, lit while the hub
// reports the channel active. A lamp is redrawn only when its value changes,
// and draws its number itself (the number plates in `ltext` stay hidden).
#pragma once

#include <cstdint>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPoint>

#include "lights/widgets/Paint.h"

class MyLabel;
class QWidget;

class Clight_board {
 public:
  // Builds `length` lamps on `parent`, row by row from `location`, each with
  // its number (1 up) centred on it; every lamp starts inactive.
  void Set();
  // Shows `len` live entries starting at `input`, non-zero = active. Returns
  // how many lamps were redrawn.
  int Update(const int32_t* input, int len);

  int length = 12;  // lamps
  int width = 8;    // lamps per row
  int height = 2;   // rows
  int gapx = 17, gapy = 16;
  QPoint location;  // the first lamp's corner
  DrawnShape bmp1;    // inactive lamp; drawn by Set() when left empty
  DrawnShape bmp2;    // active lamp
  std::vector<MyLabel*> l;
  std::vector<MyLabel*> ltext;
  // The value each lamp shows. Kept at the live entries' full width, so that
  // a value differing only above 16 bits is not redrawn on every report.
  std::vector<int32_t> temp;
  QWidget* parent = nullptr;
  QFont font;
};
