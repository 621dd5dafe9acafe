// Several hubs on one PC: their identity, the link's choice among them, and
// that it keeps to the hub it opened.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "device/CKelvane.h"
#include "device/Hubs.h"
#include "sim/SimHub.h"

namespace {

// Shows how hubs are told apart and how a link settles on one of them, with two simulated hubs
// behind the installed HID port. The port is installed before the link is built, and the tests
// then move the link on by passes or single ReadInput calls. Results are judged from the link's
// state, the image it fills and what each hub counted or received.
TEST(HubIdentity, SerialElsePathAndWhatNamesAHub) {
  const hid::HidDeviceEntry with{"/dev/hidraw3", 0x1818, 2, 0x0300, "0001A2"};
  const hid::HidDeviceEntry without{"/dev/hidraw4", 0x1818, 2, 0x0300, ""};
  EXPECT_EQ(HubIdentity(with), "0001A2");
  EXPECT_EQ(HubIdentity(without), "/dev/hidraw4");
  // A hub goes by its path as well as its serial, even when it has a serial. An empty name matches
  // neither hub, not even the one whose serial is empty, and case counts: 0001a2 does not name
  // 0001A2.
  struct Case {
    const hid::HidDeviceEntry& device;
    const char* wanted;
    bool named;
  } cases[] = {{with, "0001A2", true}, {with, "/dev/hidraw3", true},  {with, "0001B9", false},
               {with, "", false},      {without, "", false},          {without, "/dev/hidraw4", true},
               {with, "0001a2", false}};
  for (const Case& c : cases) EXPECT_EQ(HubNamed(c.device, c.wanted), c.named) << c.wanted;
  EXPECT_EQ(HubLabel(with, "Demo Team"), "V3 \u00b7 Demo Team \u00b7 serial 0001A2 \u00b7 /dev/hidraw3");
  EXPECT_EQ(HubLabel(without, ""), "V3 \u00b7 /dev/hidraw4");
}

class HubsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hubs = sim::SimHubs::Demo(2);
    SetHidPort(hubs);
    link = std::make_unique<CKelvane>(&image);
  }
  void TearDown() override {
    link.reset();
    SetHidPort(nullptr);
  }
  // Passes until connected and read, or until `limit` passes went by.
  bool Connect(int limit = 20) {
    // A flag left over from an earlier connection would end the loop before its first pass and
    // report success.
    data_ready = false;
    for (int i = 0; i < limit && !data_ready.load(); ++i) LinkPass(*link, data_ready, {});
    return data_ready.load();
  }
  std::string UserName() const { return reinterpret_cast<const char*>(image.factory.user_name); }

  std::shared_ptr<sim::SimHubs> hubs;
  SKelvane_Flash image;
  std::unique_ptr<CKelvane> link;
  std::atomic<bool> data_ready{false};
};

TEST_F(HubsTest, ListsEveryHubWithItsSerial) {
  const auto found = ListHubs();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, "sim-hub-0");
  EXPECT_EQ(found[0].serial, "0001A2");
  EXPECT_EQ(found[1].serial, "0001B9");
}

TEST_F(HubsTest, OpensTheHubChosenBySerialOrPath) {
  for (const std::string wanted : {"0001B9", "sim-hub-1"}) {
    link->ChooseHub(wanted);
    ASSERT_TRUE(Connect()) << wanted;
    EXPECT_EQ(link->OpenHub().path, "sim-hub-1");
    EXPECT_EQ(UserName(), "Car 12");
    EXPECT_EQ(hubs->hub(0).opens_of("sim-hub-0"), 0) << "the other hub is never opened";
    // Without this the second round could pass on the connection the first one made.
    link->Drop();
  }
}

TEST_F(HubsTest, KeepsToTheHubItOpenedWhenItGoes) {
  ASSERT_TRUE(Connect());
  EXPECT_EQ(link->OpenHub().serial, "0001A2");
  EXPECT_EQ(link->ChosenHub(), "0001A2") << "one of two: the link keeps to it";
  EXPECT_EQ(link->hubs_present.load(), 2);
  hubs->hub(0).Unplug();
  // Hub 1 stays plugged in through all thirty passes, so a link that took whichever hub is there
  // would open it.
  EXPECT_FALSE(Connect(30));
  EXPECT_EQ(link->connected.load(), 0);
  EXPECT_EQ(hubs->hub(1).total_opens(), 0) << "never switches to the other hub";
  hubs->hub(0).Plug();
  ASSERT_TRUE(Connect());
  EXPECT_EQ(link->OpenHub().serial, "0001A2");
}

TEST_F(HubsTest, ChoosingAnotherDropsTheOpenHubAndWritesGoOnlyToTheChosen) {
  ASSERT_TRUE(Connect());
  link->ChooseHub("0001B9");
  EXPECT_EQ(link->connected.load(), 0);
  ASSERT_TRUE(Connect());
  EXPECT_EQ(UserName(), "Car 12");
  // The first connection read hub 0, so its record has to be emptied before it can show that the
  // write did not go there.
  hubs->hub(0).ClearReceived();
  hubs->hub(1).ClearReceived();
  image.led_brightness = 77;
  link->SetBrightness(1);
  ASSERT_TRUE(link->FlushWrites());
  EXPECT_EQ(hubs->hub(1).Configuration().led_brightness, 77);
  EXPECT_TRUE(hubs->hub(0).Received().empty());
}

TEST(OneHub, AnotherHubPluggedInPlaceOfTheFirstIsOpened) {
  // With one hub at a time nothing is kept: the link takes whichever is there.
  auto hubs = sim::SimHubs::Demo(2);
  hubs->hub(1).Unplug();
  SetHidPort(hubs);
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  ASSERT_EQ(link.connected.load(), 1);
  EXPECT_EQ(link.ChosenHub(), "");
  hubs->hub(0).Unplug();
  hubs->hub(1).Plug();
  // More than one pass may be needed, as the loss of the open hub has to be noticed before another
  // is looked for.
  for (int i = 0; i < 5 && link.OpenHub().serial != "0001B9"; ++i) link.ReadInput();
  EXPECT_EQ(link.OpenHub().serial, "0001B9");
  link.CloseHandle();
  SetHidPort(nullptr);
}

}  // namespace
