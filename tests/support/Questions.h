// Answers the studio's next question (Cconfirm_form) as a user would, by a
// click on one of its two buttons, once it is open.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>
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
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [seen, yes, poll] {
    auto* form = qobject_cast<Cconfirm_form*>(QApplication::activeModalWidget());
    if (!form) {
      QTimer::singleShot(5, *poll);
      return;
    }
    seen->asked = true;
    seen->title = form->windowTitle();
    seen->text = form->Text();
    MyLabel* button = form->l[yes ? 4 : 2];
    Press(button);
    Release(button);
    *poll = nullptr;  // the loop ends with the answer
  };
  QTimer::singleShot(0, *poll);
  return seen;
}
