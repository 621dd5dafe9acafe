// A question with several answers, in the look of the confirmation box: a
// title, what is at stake, and one button per answer, the safe one in amber
// and taken by Enter; Escape and closing take the answer given for them.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class MyLabel;
class QLabel;
class QKeyEvent;

class Cchoice_form : public QDialog {
  Q_OBJECT
 public:
  // `answers` left to right; `safe` is the default, `escape` what Escape means.
  Cchoice_form(QWidget* parent, const QString& title, const QString& text, const QStringList& answers, int safe,
               int escape);

  // Shows it modally; the index of the answer. While the studio is ending
  // nothing is asked: `escape`.
  static int Ask(QWidget* parent, const QString& title, const QString& text, const QStringList& answers, int safe,
                 int escape);
  // Answers every open question with its Escape answer (the studio is ending).
  static void CloseAll();

  QString Text() const;
  int answer() const { return answer_; }
  // The answers' plates, left to right.
  std::vector<MyLabel*> buttons;

  void Choose(int index);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;

 private:
  QLabel* text_ = nullptr;
  int safe_ = 0, escape_ = 0, answer_ = -1;
};
