// Answers the studio's next question (Cconfirm_form) as a user would, by a
// click on one of its two buttons, once it is open.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <memory>

#include "editor/widgets/Cconfirm_form.h"
#include "shell/controls/MyControls.h"
#include "tests/support/QtInput.h"

// What the question said; `asked` is false until one was open.
struct Question {
  bool asked = false;
  QString title;
  QString text;
};

// The next question that opens is answered with `yes` (the step's button)
// or Cancel.
inline std::shared_ptr<Question> AnswerNextQuestion(bool yes) {
  auto seen = std::make_shared<Question>();
  // Owned by the application, so a question that never comes leaks nothing.
  auto* poll = new QTimer(QApplication::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [seen, yes, poll] {
    auto* form = qobject_cast<Cconfirm_form*>(QApplication::activeModalWidget());
    if (!form) return;
    poll->stop();
    poll->deleteLater();
    seen->asked = true;
    seen->title = form->windowTitle();
    seen->text = form->Text();
    MyLabel* button = form->l[yes ? 4 : 2];
    Press(button);
    Release(button);
  });
  poll->start(5);
  return seen;
}
