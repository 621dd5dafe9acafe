// The connect screen when the hub is plugged in but this user may not open
// it: under its own heading, hidapi's reason, what to do in the case found,
// and the command on one line with its copy button.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "device/CKelvane.h"
#include "device/HidApiCalls.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "tests/support/QtInput.h"
#include "tests/support/OwnLockFolder.h"
#include "tests/support/StudioWindow.h"

namespace {

// hidapi with one hub on /dev/hidraw5 whose node this user may not open.
struct DeniedHidapi {
  bool plugged = true;
  bool denied = true;
  std::wstring error;
};
DeniedHidapi* fake = nullptr;
char hub_path[] = "/dev/hidraw5";

int Init() { return 0; }
hid_device_info* Enumerate(unsigned short, unsigned short) {
  if (!fake->plugged) return nullptr;
  auto* d = new hid_device_info{};
  d->path = hub_path;
  d->vendor_id = 0x1818;
  d->product_id = 2;
  d->release_number = 0x0300;
  return d;
}
void Free(hid_device_info* d) { delete d; }
hid_device* Open(const char* path) {
  errno = EACCES;
  const std::string text = std::string("Failed to open a device with path '") + path + "': " + std::strerror(errno);
  fake->error.assign(text.begin(), text.end());
  return nullptr;
}
int Write(hid_device*, const unsigned char*, size_t) { return -1; }
int Read(hid_device*, unsigned char*, size_t, int) { return -1; }
void Close(hid_device*) {}
const wchar_t* Error(hid_device*) { return fake->error.c_str(); }
const hid::HidApiCalls kCalls{&Init, &Enumerate, &Free, &Open, &Write, &Read, &Close, &Error};

class AccessNoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseOwnLockFolder();
    fake = &state;
    SetHidPort(hid::MakeHidapiPort(kCalls));
    window = std::make_unique<Kelvane>(QStringList{}, DrivenOptions(&link));
    window->show();
  }
  void TearDown() override {
    window.reset();
    SetHidPort(nullptr);
    fake = nullptr;
  }
  void Pass() {
    link.ReadInput();
    window->LinkProgressChanged();
  }

  DeniedHidapi state;
  SKelvane_Flash image;
  CKelvane link{&image};
  std::unique_ptr<Kelvane> window;
};

TEST_F(AccessNoteTest, EachCaseHasItsHeadingItsAdviceAndItsCommand) {
  struct Row {
    AccessSituation situation;
    const char* advice;   // in the note, after hidapi's reason
    bool has_command;
  };
  const std::string shipped = "/opt/kelvane/lib/udev/rules.d/60-kelvane-hub.rules";
  const Row rows[] = {
      {{AccessCase::kRuleMissing, "", shipped}, "is not installed", true},
      {{AccessCase::kRuleInstalled, "/usr/lib/udev/rules.d/60-kelvane-hub.rules", shipped},
       "log out and log in again", false},
      {{AccessCase::kRemoteSession, "", shipped}, "group plugdev", true},
  };
  Chome_panel& home = window->panel_home;
  for (const Row& r : rows) {
    home.access_situation = [&r] { return r.situation; };
    home.ShowAccessProblem({});  // a new case is looked at when the note comes again
    Pass();
    SCOPED_TRACE(r.advice);
    EXPECT_TRUE(home.IntroductionShown());
    EXPECT_TRUE(home.access_title->isVisible());
    EXPECT_EQ(home.access_title->text(), QStringLiteral("This user may not open the hub"));
    EXPECT_FALSE(home.l[10]->isVisible());  // not "Connect your hub to PC"
    EXPECT_FALSE(home.l[11]->isVisible());  // no "Loading..." for a hub that cannot load
    const QString note = home.access_note->text();
    EXPECT_TRUE(note.startsWith(
        QStringLiteral("Failed to open a device with path '/dev/hidraw5': Permission denied. ")))
        << note.toStdString();
    EXPECT_TRUE(note.contains(QString::fromUtf8(r.advice))) << note.toStdString();
    EXPECT_TRUE(home.access_note->textInteractionFlags() & Qt::TextSelectableByMouse);
    const QString command = QString::fromStdString(AccessCommand(r.situation));
    EXPECT_EQ(home.AccessCommandShown(), command);
    EXPECT_EQ(home.access_command->isVisible(), r.has_command);
    EXPECT_EQ(home.access_copy->isVisible(), r.has_command);
    if (r.has_command) {
      EXPECT_TRUE(command.contains(QString::fromStdString(shipped)));
      EXPECT_TRUE(home.access_command->isReadOnly());
      QGuiApplication::clipboard()->clear();
      Press(home.access_copy);
      Release(home.access_copy);
      EXPECT_EQ(QGuiApplication::clipboard()->text(), command);
    }
    // Inside the connect screen, below the picture of the wheel.
    for (const QWidget* part : {static_cast<const QWidget*>(home.access_title),
                                static_cast<const QWidget*>(home.access_note),
                                static_cast<const QWidget*>(home.access_command)})
      EXPECT_TRUE(QRect(0, 520, 1200, 180).contains(part->geometry()));
  }
}

TEST_F(AccessNoteTest, AnAbsentHubKeepsTodaysScreen) {
  Pass();
  state.plugged = false;  // unplugged: nothing found, nothing to explain
  Pass();
  Chome_panel& home = window->panel_home;
  EXPECT_TRUE(home.IntroductionShown());
  EXPECT_EQ(home.AccessProblem(), QString());
  EXPECT_FALSE(home.access_note->isVisible());
  EXPECT_FALSE(home.access_title->isVisible());
  EXPECT_TRUE(home.l[10]->isVisible());
  EXPECT_TRUE(home.l[11]->isVisible());
  EXPECT_EQ(home.l[11]->text(), QStringLiteral("Loading..."));
}

}  // namespace
