// The hidapi port driven against stand-ins for the hidapi calls themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device/CKelvane.h"
#include "device/HidApiCalls.h"
#include "shell/programs/cli/CliCommands.h"
#include "tests/support/OwnLockFolder.h"

namespace {

// The fake hidapi: one list of devices, one scripted input report.
struct FakeHidapi {
  // The path in each entry points into the string at the same index in paths, so the two lists are
  // filled and cleared together.
  std::vector<hid_device_info> devices;
  std::vector<std::string> paths;
  // Holds each path tried, also when the open then fails.
  std::vector<std::string> opened;
  std::vector<std::vector<unsigned char>> written;
  std::vector<int> read_timeouts;
  // Handed out by one read and then cleared; while empty, reads report a timeout.
  std::vector<unsigned char> next_read;
  int closes = 0;
  int frees = 0;
  bool fail_open = false;  // as a hidraw node of another user: EACCES
  std::wstring error;      // what hid_error(nullptr) reports
};
FakeHidapi* fake = nullptr;
hid_device* const kDevice = reinterpret_cast<hid_device*>(0x1234);

int FakeInit() { return 0; }
hid_device_info* FakeEnumerate(unsigned short vid, unsigned short pid) {
  // hidapi filters by vendor and product itself; 0 matches any.
  hid_device_info* head = nullptr;
  // Points at the link to fill next, so entries keep the order of the list and the first needs no
  // special case.
  hid_device_info** tail = &head;
  for (auto& d : fake->devices) {
    if ((vid && d.vendor_id != vid) || (pid && d.product_id != pid)) continue;
    *tail = new hid_device_info(d);
    (*tail)->next = nullptr;
    tail = &(*tail)->next;
  }
  return head;
}
void FakeFree(hid_device_info* d) {
  // Counts calls, not entries: one enumeration is one free, however many devices it listed.
  ++fake->frees;
  while (d) {
    hid_device_info* next = d->next;
    delete d;
    d = next;
  }
}
hid_device* FakeOpen(const char* path) {
  fake->opened.push_back(path);
  if (!fake->fail_open) {
    fake->error.clear();
    return kDevice;
  }
  // hidapi's hidraw backend words it so.
  errno = EACCES;
  const std::string text = std::string("Failed to open a device with path '") + path + "': " + std::strerror(errno);
  // Widens character by character, which suits plain ASCII text.
  fake->error.assign(text.begin(), text.end());
  return nullptr;
}
const wchar_t* FakeError(hid_device*) { return fake->error.empty() ? nullptr : fake->error.c_str(); }
int FakeWrite(hid_device*, const unsigned char* data, size_t length) {
  fake->written.emplace_back(data, data + length);
  return static_cast<int>(length);
}
int FakeRead(hid_device*, unsigned char* data, size_t length, int ms) {
  fake->read_timeouts.push_back(ms);
  // Zero is hidapi's answer for a timeout. It comes at once, without waiting the given time, so
  // the tests don't slow down.
  if (fake->next_read.empty()) return 0;
  const size_t n = std::min(length, fake->next_read.size());
  std::memcpy(data, fake->next_read.data(), n);
  fake->next_read.clear();
  return static_cast<int>(n);
}
void FakeClose(hid_device*) { ++fake->closes; }

// Filled by position, so the order must follow the members of HidApiCalls.
const hid::HidApiCalls kFakeCalls{&FakeInit, &FakeEnumerate, &FakeFree, &FakeOpen,
                                  &FakeWrite, &FakeRead, &FakeClose, &FakeError};

class HidapiPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseOwnLockFolder();
    fake = &state;
    Add("/dev/hidraw0", 0x1818, 2, 0x0300);
    SetHidPort(hid::MakeHidapiPort(kFakeCalls));
  }
  void TearDown() override {
    SetHidPort(nullptr);
    fake = nullptr;
  }
  void Add(const char* path, unsigned short vid, unsigned short pid, unsigned short release) {
    state.paths.emplace_back(path);
    hid_device_info d{};
    d.vendor_id = vid;
    d.product_id = pid;
    d.release_number = release;
    state.devices.push_back(d);
    // All paths are set again, not just the new one: a growing vector moves its strings, and a
    // short string keeps its text inside itself, so earlier pointers would dangle.
    for (std::size_t i = 0; i < state.devices.size(); ++i)
      state.devices[i].path = const_cast<char*>(state.paths[i].c_str());
  }
  FakeHidapi state;
};

TEST_F(HidapiPortTest, FindsTheHubAndTakesItsReleaseNumber) {
  // Removes the hub from SetUp() so that two others remain. The first one listed is opened, and
  // the release number must come from that same entry.
  state.devices.clear();
  state.paths.clear();
  Add("/dev/hidraw3", 0x1818, 2, 0x0301);
  Add("/dev/hidraw4", 0x1818, 2, 0x0300);
  SKelvane_Flash image;
  CKelvane link(&image);
  ASSERT_TRUE(link.GetKelvaneHandle());
  EXPECT_EQ(link.revision.load(), 0x0301);
  EXPECT_EQ(state.opened, std::vector<std::string>{"/dev/hidraw3"});
  EXPECT_EQ(state.frees, 1);  // the enumeration is released
}

TEST_F(HidapiPortTest, WritesSixtyFiveBytesAndReadsSixtyFour) {
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  ASSERT_EQ(link.connected.load(), 1);
  link.SetCAN(3);
  // SetCAN() only hands the frame over to be written later, so the written list is looked at after
  // the flush.
  ASSERT_TRUE(link.FlushWrites());
  ASSERT_EQ(state.written.size(), 1u);
  ASSERT_EQ(state.written[0].size(), 65u);
  EXPECT_EQ(state.written[0][0], 0);   // report ID
  EXPECT_EQ(state.written[0][1], 18);  // command
  EXPECT_EQ(state.written[0][2], 6);   // sub
  // Data starts at byte 12 of the frame; the report ID in front moves it to 13. In the report read
  // below, it is at 12.
  EXPECT_EQ(state.written[0][13], 3);  // data 0

  // hidapi hands back the report without its ID: byte 0 is the frame's first.
  state.next_read.assign(64, 0);
  state.next_read[4] = 19;   // value_a
  state.next_read[12] = 7;   // data 0
  link.ReadInput();
  EXPECT_EQ(link.live_input[0].load(), 7);
  // A 64-byte report with data from byte 12 fills data[0] to data[51]. data[52] lies past its end
  // and must stay 0.
  EXPECT_EQ(link.in.data[52], 0);
  for (int ms : state.read_timeouts) EXPECT_LE(ms, CKelvane::kIoSliceMs);  // never blocks long
}

TEST_F(HidapiPortTest, AHubThatCannotBeOpenedIsNotConnected) {
  state.fail_open = true;
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  EXPECT_EQ(link.connected.load(), 0);
  EXPECT_FALSE(link.SetCAN(0));  // no handle: fails, never crashes
  // A failed open leaves no handle, so there is nothing to close.
  EXPECT_EQ(state.closes, 0);
}

TEST_F(HidapiPortTest, AHubThatCannotBeOpenedKeepsHidapisReason) {
  state.fail_open = true;
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  EXPECT_EQ(link.OpenError(), "Failed to open a device with path '/dev/hidraw0': Permission denied");

  state.fail_open = false;  // the udev rule is in place and the hub plugged in again
  // The same link tries the open again on its next read, and success also clears the kept reason.
  link.ReadInput();
  EXPECT_EQ(link.connected.load(), 1);
  EXPECT_EQ(link.OpenError(), "");
}

TEST_F(HidapiPortTest, NoHubIsNotACannotOpen) {
  state.devices.clear();
  state.paths.clear();
  Add("/dev/hidraw1", 0x046d, 0xc52b, 0x1201);  // another device only
  // Would leave a reason in OpenError() if the other device were opened at all. An empty reason
  // thus means "no hub", apart from "hub found but not opened".
  state.fail_open = true;
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  EXPECT_EQ(link.connected.load(), 0);
  EXPECT_EQ(link.OpenError(), "");
  EXPECT_TRUE(state.opened.empty());
}

TEST_F(HidapiPortTest, TheCliSaysWhyAndExitsWithItsOwnStatus) {
  state.fail_open = true;
  cli::Cli tool;
  cli::AddHubCommands(tool);
  const char* argv[] = {"kelvane-cli", "info"};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = tool.Run(2, argv);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, cli::kCannotOpen);
  EXPECT_EQ(status, 3);  // documented in --help and the manual
  // The message goes to standard error alone, so a script reading the output gets nothing.
  EXPECT_EQ(out, "");
#ifdef _WIN32
  const char* expected =
      "kelvane-cli: the hub is connected, but it could not be opened: Failed to open a device "
      "with path '/dev/hidraw0': Permission denied. Close any other program that uses it";
#else
  const char* expected =
      "kelvane-cli: the hub is connected, but this user may not open it: Failed to open a device "
      "with path '/dev/hidraw0': Permission denied. ";
  // What to do depends on this machine's rule and session; the manual, not a README, is named.
  EXPECT_NE(err.find("\nSee man kelvane-cli.\n"), std::string::npos) << err;
#endif
  // Only the beginning is compared, because the advice after it may vary.
  EXPECT_EQ(err.rfind(expected, 0), 0u) << err;
  // The global link outlives this test, so its handle is closed while the fake port is still in
  // place.
  kelvane.CloseHandle();
}

}  // namespace
