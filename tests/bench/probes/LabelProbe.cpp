// Probe: a frameless 1200 x 700 window with one visible label whose text is
// set every 10 ms, as a light live display would.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.setFixedSize(1200, 700);
  auto* label = new QLabel(QStringLiteral("0"), &window);
  label->setGeometry(900, 600, 120, 24);
  int n = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, label, [&] { label->setText(QString::number(n++ % 10000)); });
  timer.start(10);
  window.show();
  return QApplication::exec();
}
