// The questions whose yes loses or changes something: Cancel is the default,
// Enter, Space and Escape say no, only the step's button reached with Tab or
// an arrow says yes, and the keyboard focus comes back to where it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "device/Protocol.h"
#include "editor/widgets/Cconfirm_form.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/QtInput.h"
#include "tests/support/StudioOnHub.h"

namespace {

// Presses `keys` in the next question once it is open; records its default.
struct KeyAnswer {
  std::vector<Qt::Key> keys;
  bool asked = false;
  bool cancel_focused = false;
  bool cancel_amber = false;
};

void AnswerWithKeys(KeyAnswer& a) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [&a, timer] {
    auto* form = qobject_cast<Cconfirm_form*>(QApplication::activeModalWidget());
    if (!form) return;
    timer->stop();
    timer->deleteLater();
    a.asked = true;
    a.cancel_focused = form->focusWidget() == form->l[2];
    a.cancel_amber = form->l[2]->image().pixelColor(form->l[2]->width() / 2, 2) == QColor(255, 187, 0);
    for (Qt::Key k : a.keys) {
      QWidget* to = form->focusWidget() ? form->focusWidget() : form;
      QTest::keyClick(to, k);
    }
  });
  timer->start();
}

class SafeDefaultsTest : public StudioOnHubTest {
 protected:
  // Keys go to the active window only.
  void Shown() override {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    StudioOnHubTest::TearDown();
    ansi::SetAnsiCodePage(0);
  }

};

struct KeysRow {
  const char* what;
  std::vector<Qt::Key> keys;
  bool yes;
};
const std::vector<KeysRow> kKeys = {
    {"Enter", {Qt::Key_Return}, false},
    {"keypad Enter", {Qt::Key_Enter}, false},
    {"Space", {Qt::Key_Space}, false},
    {"Escape", {Qt::Key_Escape}, false},
    {"Tab, Enter", {Qt::Key_Tab, Qt::Key_Return}, true},
    {"Right, Space", {Qt::Key_Right, Qt::Key_Space}, true},
    {"Right, Left, Enter", {Qt::Key_Right, Qt::Key_Left, Qt::Key_Return}, false},
};

TEST_F(SafeDefaultsTest, SwitchingTheProtocol) {
  Cmotec_hub& box = window->setting_panel.motec_hub;
  auto* field = new MyTextBox(window->setting_panel.base);  // where the user was typing
  field->show();
  for (const KeysRow& row : kKeys) {
    SCOPED_TRACE(row.what);
    flash.at(img::kMotecMode) = 0;
    box.Update();
    field->setFocus(Qt::OtherFocusReason);
    KeyAnswer a{row.keys};
    AnswerWithKeys(a);
    Press(box.limage[6]);  // "Switch to MOTEC"
    ASSERT_TRUE(a.asked);
    EXPECT_TRUE(a.cancel_focused);
    EXPECT_TRUE(a.cancel_amber);
    EXPECT_EQ(flash.at(img::kMotecMode), row.yes ? 1 : 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), field);
  }
}

TEST_F(SafeDefaultsTest, StoringNamesThatLoseCharacters) {
  ansi::SetAnsiCodePage(1252);
  Cname_panel& names = window->name_panel;
  window->setting_panel.ShowNamePanel(nullptr, nullptr);
  for (const KeysRow& row : kKeys) {
    SCOPED_TRACE(row.what);
    names.textbox[13]->setText(QStringLiteral("方向盘"));
    names.textbox[2]->setFocus(Qt::OtherFocusReason);
    KeyAnswer a{row.keys};
    AnswerWithKeys(a);
    const bool yes = names.ConfirmLosses();
    ASSERT_TRUE(a.asked);
    EXPECT_TRUE(a.cancel_focused);
    EXPECT_EQ(yes, row.yes);
    // No: back in the name that loses characters, to go on typing; yes:
    // where it was.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), row.yes ? names.textbox[2] : names.textbox[13]);
  }
}

}  // namespace
