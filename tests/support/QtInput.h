// Mouse events sent straight to a widget, with its global position, as the
// studio's widgets read them.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

inline void Mouse(QWidget* w, QEvent::Type type, QPointF local, Qt::MouseButton button,
                  Qt::MouseButtons held) {
  QMouseEvent e(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, QPointF p = {2, 2}, Qt::MouseButton b = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonPress, p, b, b);
}
inline void Move(QWidget* w, QPointF p, Qt::MouseButtons held = Qt::LeftButton) {
  Mouse(w, QEvent::MouseMove, p, Qt::NoButton, held);
}
inline void Release(QWidget* w, QPointF p = {2, 2}, Qt::MouseButton b = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
}
