// The connect screen when the hub is plugged in but this user may not open
// it: hidapi's reason and the udev rule in place of "Loading...".
#include <gtest/gtest.h>

#include <QLabel>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "device/CKelvane.h"
#include "device/HidApiCalls.h"
#include "shell/Kelvane.h"
#include "shell/controls/MyControls.h"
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

TEST_F(AccessNoteTest, SaysWhyAndNamesTheUdevRule) {
  Pass();
  Chome_panel& home = window->panel_home;
  EXPECT_TRUE(home.IntroductionShown());
  EXPECT_EQ(home.AccessProblem().toStdString(),
            "The hub is connected, but this user may not open it: Failed to open a device with path "
            "'/dev/hidraw5': Permission denied. Install the udev rule: sudo install -m 0644 "
            "60-kelvane-hub.rules /etc/udev/rules.d/, then sudo udevadm control --reload and plug the hub "
            "in again.");
  EXPECT_TRUE(home.access_note->isVisible());
  EXPECT_FALSE(home.l[11]->isVisible());  // no "Loading..." for a hub that cannot load
  // Inside the connect screen, below the picture of the wheel.
  EXPECT_TRUE(QRect(0, 0, 1210, 700).contains(home.access_note->geometry()));
}

TEST_F(AccessNoteTest, AnAbsentHubKeepsTodaysScreen) {
  Pass();
  state.plugged = false;  // unplugged: nothing found, nothing to explain
  Pass();
  Chome_panel& home = window->panel_home;
  EXPECT_TRUE(home.IntroductionShown());
  EXPECT_EQ(home.AccessProblem(), QString());
  EXPECT_FALSE(home.access_note->isVisible());
  EXPECT_TRUE(home.l[11]->isVisible());
  EXPECT_EQ(home.l[11]->text(), QStringLiteral("Loading..."));
}

}  // namespace
