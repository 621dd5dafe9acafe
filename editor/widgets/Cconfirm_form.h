// A short question before a step the user may not expect: a dark box over
// the studio with a title, what the step changes, the step's own button and
// "Cancel". Cancel is the default (amber, focused): Enter, Space, Escape and
// closing say no; only the step's button, clicked or focused with Tab or an
// arrow key and then pressed, says yes. The focus then goes back where it was.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

class MyLabel;
class QLabel;
class QKeyEvent;

class Cconfirm_form : public QDialog {
  Q_OBJECT
 public:
  Cconfirm_form(QWidget* parent, const QString& title, const QString& text, const QString& action);
  ~Cconfirm_form() override;

  // Shows the question modally over `parent`'s window; true when the user
  // chose `action`. While the studio is ending nothing is asked: false.
  static bool Ask(QWidget* parent, const QString& title, const QString& text, const QString& action);

  // Answers every open question with no and asks none from now on (the
  // studio is ending and nobody is there to answer).
  static void RefuseAll();
  static bool Refusing();
  // Asks again from now on.
  static void AskAgain();

  QString Text() const;

  // 0 background, 1 title, 2 Cancel plate, 3 its caption, 4 action plate,
  // 5 its caption.
  std::array<MyLabel*, 6> l{};

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QLabel* text_ = nullptr;
};
