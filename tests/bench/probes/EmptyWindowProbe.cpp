// Probe: an empty frameless 1200 x 700 window, shown; reports its first frame.
#include <QApplication>
#include <QWidget>

#include "tests/bench/probes/ProbeFrame.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.setFixedSize(1200, 700);
  window.installEventFilter(new ProbeFirstFrame(&window));
  window.show();
  return QApplication::exec();
}
