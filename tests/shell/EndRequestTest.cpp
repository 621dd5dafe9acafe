// The studio asked to end by a later instance: SIGTERM, delivered through the
// self-pipe, sends the RPM page's and the names page's unsent edits to the
// simulated hub as their "Done" would, asks nothing, and then quits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "device/CKelvane.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/EndRequest.h"
#include "shell/Kelvane.h"
#include "device/Protocol.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/HubFrames.h"
#include "tests/support/Questions.h"
#include "tests/support/StudioWindow.h"

namespace {

// Returns name i as raw code page bytes. A name that fills its field has no terminating zero, so
// the length is capped at kTextLength.
std::string FieldOf(const SKelvane_Flash& f, int i) {
  const char* at = reinterpret_cast<const char*>(f.bytes()) + img::NameOffset(i);
  return std::string(at, strnlen(at, img::kTextLength));
}

class EndRequestTest : public ::testing::Test {
 protected:
  // The code page is fixed at 1252 so that the encoding results don't depend on the machine. The
  // hub is filled and plugged in before the window exists, and the wait for "OUT1 Radio" makes
  // sure its configuration has been read before a test edits anything.
  void SetUp() override {
    flash = SKelvane_Flash();
    ansi::SetAnsiCodePage(1252);
    Cconfirm_form::AskAgain();
    hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    hub->SetStatusRate(1000);
    PlugProgramLink(hub);
    KelvaneOptions o = DrivenOptions();
    // Counting replaces the real quit, which would end the test program, and shows a request that
    // quits twice.
    o.quit = [this] { ++quits; };
    window = std::make_unique<Kelvane>(QStringList{}, std::move(o));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(PassUntil([&] { return window->setting_panel.output_str.value(0) == QStringLiteral("OUT1 Radio"); }));
    hub->ClearReceived();
  }
  void TearDown() override {
    window.reset();
    UnplugProgramLink();
    ansi::SetAnsiCodePage(0);
    // An end request leaves the form refusing questions, and that state is static, so it is reset
    // here for the tests that follow.
    Cconfirm_form::AskAgain();
  }
  bool PassUntil(const std::function<bool()>& done) { return ::PassUntil(*window, done); }
  // Counts the write frames of one subcommand; the lambda's 0 is a filler, since just the number
  // of entries matters.
  int Sent(uint8_t sub) const {
    return static_cast<int>(SentValues(*hub, proto::kWriteGroup, sub, [](const HidData_t&) { return 0; }).size());
  }
  void OpenNames() { window->setting_panel.ShowNamePanel(nullptr, nullptr); }
  // The focus stays in the box afterwards, so an end request can meet a name that is still being
  // typed.
  void Type(int box, const QString& text) {
    MyTextBox* b = window->name_panel.textbox[box];
    b->setFocus();
    b->setText(text);
  }

  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<Kelvane> window;
  int quits = 0;
};

TEST_F(EndRequestTest, SigtermSendsPendingRpmEditsToTheHubThenQuits) {
  EndRequest request([this] { window->EndOnRequest(); });
  ASSERT_TRUE(request.listening());
  Crpm_panel& rpm = window->rpm_panel;
  window->setting_panel.ShowRPMPanel(nullptr, nullptr);
  ASSERT_TRUE(rpm.base->isVisible());
  // A lit row switched off, a new top step, the indicator on row 5.
  rpm.map.SetV(0, 0, rpm::kColumns - 1, 0, 0);
  rpm.rpm_interval.textbox[0]->setText(QStringLiteral("9500"));
  flash.at(img::kShiftLevel) = 5;
  ASSERT_TRUE(rpm.HasUnsentEdits());
  // The edits so far are in the window and the program's image; this copy shows what the hub holds
  // before the request.
  const SKelvane_Flash before = hub->Configuration();

  std::raise(SIGTERM);
  // raise() returns once the signal handler has run, but the request itself is served from the
  // event loop, so the loop has to turn before quits can change.
  ASSERT_TRUE(QTest::qWaitFor([&] { return quits > 0; }, 5000));
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(Sent(proto::kRpm), Crpm_panel::kMapPages);
  EXPECT_EQ(Sent(proto::kRpmInterval), 1);
  EXPECT_EQ(Sent(proto::kName), 0);  // no names were edited
  const SKelvane_Flash now = hub->Configuration();
  EXPECT_EQ(now.u16(img::kRpmSteps), 9500);
  EXPECT_EQ(now.at(img::kShiftLevel), 5);
  for (int x = 0; x < rpm::kColumns; ++x) EXPECT_EQ(now.at(img::RpmCellOffset(x, 0) + 3), 0) << x;
  // Guards the check above: had row 0 been dark from the start, its zeros would prove nothing.
  EXPECT_NE(std::memcmp(before.bytes() + img::kRpmMap, now.bytes() + img::kRpmMap, img::kRpmMapSize), 0);
  EXPECT_FALSE(window->isVisible());

  // A second request while ending changes nothing.
  hub->ClearReceived();
  window->EndOnRequest();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(hub->ReceivedFrames().empty());
}

TEST_F(EndRequestTest, PendingNamesAreSentWithoutAQuestionAndLossyOnesKeepTheHubsName) {
  OpenNames();
  Type(13, QStringLiteral("Gänge"));
  Type(14, QStringLiteral("变速"));  // 1252 cannot hold it
  ASSERT_TRUE(window->name_panel.HasUnsentEdits());
  const std::string kept = FieldOf(hub->Configuration(), 14);
  const auto question = AnswerNextQuestion(false);

  window->EndOnRequest();
  EXPECT_FALSE(question->asked);
  EXPECT_EQ(quits, 1);
  // All names go out, not just the two edited ones, so an unedited name such as "Radio" must
  // arrive unchanged.
  EXPECT_EQ(Sent(proto::kName), kNameCount);
  EXPECT_EQ(Sent(proto::kRpm), 0);  // the RPM page was never opened
  const SKelvane_Flash now = hub->Configuration();
  // In 1252 the ä is the single byte E4, so the name takes five bytes, where UTF-8 would take six.
  EXPECT_EQ(FieldOf(now, 13), "G\xe4nge");
  EXPECT_EQ(FieldOf(now, 14), kept);
  EXPECT_EQ(FieldOf(now, 0), "Radio");
}

TEST_F(EndRequestTest, AQuestionOpenWhenTheRequestComesIsAnsweredNo) {
  OpenNames();
  Type(14, QStringLiteral("变速"));
  // The request arrives while "Done" asks about the name.
  QTimer::singleShot(0, [this] {
    // The click on "Done" blocks in the question's own event loop, so the request has to come from
    // a timer queued beforehand. Ending answers the question with no, which lets the click return.
    ASSERT_NE(qobject_cast<Cconfirm_form*>(QApplication::activeModalWidget()), nullptr);
    window->EndOnRequest();
  });
  QTest::mouseClick(window->name_panel.buttonl[2], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Sent once, by the end request, with the name the hub had.
  EXPECT_EQ(Sent(proto::kName), kNameCount);
  EXPECT_EQ(FieldOf(hub->Configuration(), 14), "Water Temp");
  EXPECT_TRUE(Cconfirm_form::Refusing());
}

TEST_F(EndRequestTest, NothingPendingSendsNothing) {
  window->setting_panel.ShowRPMPanel(nullptr, nullptr);  // opened, not edited
  OpenNames();
  EXPECT_FALSE(window->rpm_panel.HasUnsentEdits());
  EXPECT_FALSE(window->name_panel.HasUnsentEdits());
  window->EndOnRequest();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(Sent(proto::kRpm) + Sent(proto::kRpmInterval) + Sent(proto::kName), 0);
}

// Closing the window is not an end request: the same kinds of edit are dropped, and the quit hook
// isn't called.
TEST_F(EndRequestTest, APlainCloseSendsNothing) {
  window->setting_panel.ShowRPMPanel(nullptr, nullptr);
  window->rpm_panel.rpm_interval.textbox[0]->setText(QStringLiteral("9500"));
  OpenNames();
  Type(13, QStringLiteral("Gänge"));
  window->close();
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(Sent(proto::kRpm) + Sent(proto::kRpmInterval) + Sent(proto::kName), 0);
}

}  // namespace

namespace {

// volatile sig_atomic_t is the type a signal handler may portably write.
volatile std::sig_atomic_t g_caught = 0;
extern "C" void CatchForTest(int) { g_caught = 1; }

TEST(EndRequestListener, SigtermGoesBackToWhatItWasOnceTheListenerIsGone) {
  struct sigaction test_action {}, before {};
  test_action.sa_handler = CatchForTest;
  sigemptyset(&test_action.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &test_action, &before), 0);
  int requests = 0;
  {
    EndRequest listener([&] { ++requests; });
    ASSERT_TRUE(listener.listening());
    std::raise(SIGTERM);
    // Waits at most 200 x 10 ms, about two seconds, and stops at the first request.
    for (int i = 0; i < 200 && requests == 0; ++i) QTest::qWait(10);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(g_caught, 0);
  }
  // Had the listener not put the earlier handler back, this signal could end the test program or
  // go unnoticed.
  std::raise(SIGTERM);  // the handler from before the listener takes it again
  EXPECT_EQ(g_caught, 1);
  // Gives a notification left over from the listener the chance to be delivered, so the unchanged
  // count means something.
  QCoreApplication::processEvents();
  EXPECT_EQ(requests, 1);
  sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
