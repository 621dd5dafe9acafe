// Answers the studio's next question (Cconfirm_form) as a user would, by a
// click on one of its two buttons, once it is open.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <memory>

#include "editor/widgets/Cconfirm_form.h"
#include "shell/widgets/MyControls.h"
#include "tests/support/QtInput.h"

// What the question said; `asked` is false until one was open. Watching
// stops when the answer is given or this goes.
struct Question {
  bool asked = false;
  QString title;
  QString text;
  std::unique_ptr<QTimer> watch;
};

// The next question that opens while the result is held is answered with
// `yes` (the step's button) or Cancel. Dropping the result stops the watch.
[[nodiscard]] inline std::shared_ptr<Question> AnswerNextQuestion(bool yes) {
  auto seen = std::make_shared<Question>();
  seen->watch = std::make_unique<QTimer>();
  seen->watch->setInterval(5);
  Question* q = seen.get();
  QObject::connect(seen->watch.get(), &QTimer::timeout, [q, yes] {
    auto* form = qobject_cast<Cconfirm_form*>(QApplication::activeModalWidget());
    if (!form || q->asked) return;
    q->asked = true;
    q->watch->stop();
    q->title = form->windowTitle();
    q->text = form->Text();
    MyLabel* button = form->l[yes ? 4 : 2];
    Press(button);
    Release(button);
  });
  seen->watch->start();
  return seen;
}
