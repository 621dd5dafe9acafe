// The hub's settings as the pages edit them: a set stores and sends the very
// frames the link's own command for that setting sends, in the same order;
// without a hub a set only stores; the key table finds every key.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "device/CKelvane.h"
#include "editor/rules/HubSettings.h"
#include "editor/rules/SettingKeys.h"
#include "sim/SimHub.h"

using settings::At;
using settings::HubSettings;
using settings::KeySet;

namespace {

// Runs the real link against a simulated hub. The port has to be in place before the link asks for
// its handle, and the link works on the fixture's image, so a test can change bytes and then send
// them.
class HubSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = std::make_shared<sim::SimHub>();
    SetHidPort(hub);
    link = std::make_unique<CKelvane>(&image);
    ASSERT_TRUE(link->GetKelvaneHandle());
  }
  void TearDown() override {
    // The link goes first, while the port it was opened on is still set.
    link.reset();
    SetHidPort(nullptr);
  }
  // The frames `act` hands to the hub, from an image of known bytes.
  std::vector<HidData_t> Sent(const std::function<void()>& act) {
    // Both runs of a comparison start from the same bytes. As 5 is odd, 256 neighbouring offsets
    // all get different values, so a frame filled from a nearby wrong offset does not match by
    // chance.
    for (std::size_t i = 0; i < img::kSize; ++i) image.at(i) = static_cast<uint8_t>(i * 5 + 1);
    hub->ClearReceived();
    act();
    // Writes are queued, so the frames are read back only after the flush. This is EXPECT because
    // the ASSERT macros need a function that returns void.
    EXPECT_TRUE(link->FlushWrites());
    return hub->ReceivedFrames();
  }

  // Declared before the link, which holds a pointer to it, so it is also destroyed after the link.
  SKelvane_Flash image;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<CKelvane> link;
};

// The same change made in two ways; both must leave identical frames at the hub.
struct SetCase {
  const char* what;
  std::function<void(HubSettings&)> set;  // through the settings
  std::function<void(CKelvane&)> direct;  // the link's command, as a page sent it before
};
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.what; }

class SetFramesTest : public HubSettingsTest, public ::testing::WithParamInterface<SetCase> {};

// Compares whole frames, including bytes a command leaves unused, and the order counts as well.
bool SameFrames(const std::vector<HidData_t>& a, const std::vector<HidData_t>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(HidData_t)) != 0) return false;
  return true;
}

TEST_P(SetFramesTest, SendsWhatTheCommandSends) {
  const SetCase& c = GetParam();
  const std::vector<HidData_t> direct = Sent([&] { c.direct(*link); });
  HubSettings settings(*link);
  const std::vector<HidData_t> set = Sent([&] { c.set(settings); });
  // Two empty lists would compare equal, so a command that sends nothing must fail here.
  ASSERT_FALSE(direct.empty()) << c.what;
  EXPECT_TRUE(SameFrames(set, direct)) << c.what << ": " << set.size() << " frames, " << direct.size() << " before";
}

// The hue takes two bytes, low byte first: 0x2C + 0x01 * 256 = 300.
const uint8_t kColor[4] = {0x2C, 0x01, 80, 90};  // H 300, S 80, V 90

// Where the set names no control, the key supplies it: kKeys + 24 is the third 12-byte record,
// hence control 15 with code 0. The paddle case passes {21, 1} to override that. The commit cases
// list keys already edited in the image; the RPM map goes out page by page, while steps and shift
// level share one SetRpmInterval.
INSTANTIATE_TEST_SUITE_P(
    Keys, SetFramesTest,
    testing::Values(
        SetCase{"button 3 output channel", [](HubSettings& s) { s.Set(At(img::kKeys + 24), 4); },
                [](CKelvane& l) {
                  l.image().at(img::kKeys + 24) = 4;
                  l.SetFunction(4, 15, 0);
                }},
        SetCase{"right paddle list from the left paddle, as the page sends it",
                [](HubSettings& s) { s.Set(At(img::kPaddles + 1), 7, {21, 1}); },
                [](CKelvane& l) {
                  l.image().at(img::kPaddles + 1) = 7;
                  l.SetFunction(7, 21, 1);
                }},
        SetCase{"trigger colour of LED 18: both colours go",
                [](HubSettings& s) { s.Set(At(img::LedTriggerOffset(18)), kColor); },
                [](CKelvane& l) {
                  std::memcpy(l.image().bytes() + img::LedTriggerOffset(18), kColor, 4);
                  l.SetLED(18);
                }},
        SetCase{"button brightness", [](HubSettings& s) { s.Set(At(img::kButtonBrightness), 99); },
                [](CKelvane& l) {
                  l.image().at(img::kButtonBrightness) = 99;
                  l.SetBrightness(0);
                }},
        SetCase{"power-up lock", [](HubSettings& s) { s.Set(At(img::kKeilReset), 0); },
                [](CKelvane& l) {
                  l.image().at(img::kKeilReset) = 0;
                  l.SetKeilReset();
                }},
        SetCase{"CAN bit rate, sent and not stored", [](HubSettings& s) { s.Send(At(img::kCanRate), 3); },
                [](CKelvane& l) { l.SetCAN(3); }},
        SetCase{"MoTeC CAN ID carries the mode", [](HubSettings& s) { s.SetU16(At(img::kMotecCanId), 1280); },
                [](CKelvane& l) {
                  l.image().set_u16(img::kMotecCanId, 1280);
                  l.SetMotec();
                }},
        SetCase{"RPM map and steps edited in place",
                [](HubSettings& s) { s.Commit({At(img::kRpmMap), At(img::kRpmSteps), At(img::kShiftLevel)}); },
                [](CKelvane& l) {
                  for (int page = 0; page < img::kRpmWritePages; ++page) l.SetRpm(static_cast<uint8_t>(page));
                  l.SetRpmInterval();
                }},
        SetCase{"every name", [](HubSettings& s) {
                  KeySet names;
                  for (int i = 0; i < 28; ++i) names.Add(At(img::NameOffset(i)));
                  s.Commit(names);
                },
                [](CKelvane& l) {
                  for (int i = 0; i < 28; ++i) l.SetName(static_cast<uint8_t>(i));
                }}));

// Send leaves the image alone, so the image keeps the old rate, 1, although 3 went out.
TEST_F(HubSettingsTest, TheCanBitRateStaysInTheImageUntilTheHubIsRead) {
  HubSettings settings(*link);
  image.at(img::kCanRate) = 1;
  settings.Send(At(img::kCanRate), 3);
  EXPECT_EQ(image.at(img::kCanRate), 1);
}

TEST_F(HubSettingsTest, TheHubsBitRateIsTheOneLastSentUntilTheHubIsReadOrRestored) {
  HubSettings settings(*link);
  const settings::KeyId rate = At(img::kCanRate);
  image.at(img::kCanRate) = 1;
  EXPECT_EQ(settings.SentOrStored(rate), 1);
  settings.Send(rate, 3);
  settings.Announce({rate}, settings::Origin::kPage);  // a page's notice keeps it
  EXPECT_EQ(settings.SentOrStored(rate), 3);
  // Each round sends 3 again, because the notice in the round before has dropped the remembered
  // value. After it the image's 2 counts.
  for (settings::Origin read : {settings::Origin::kHub, settings::Origin::kRestore}) {
    settings.Send(rate, 3);
    image.at(img::kCanRate) = 2;  // what the read brought
    settings.Announce(KeySet::All(), read);
    EXPECT_EQ(settings.SentOrStored(rate), 2);
  }
}

// The false result means that nothing was sent, not that the set failed: the brightness is 120 in
// the image all the same.
TEST(HubSettingsOffline, ASetWithoutAHubOnlyStores) {
  SKelvane_Flash image;
  HubSettings settings(image);
  EXPECT_EQ(settings.Link(), nullptr);
  EXPECT_FALSE(settings.Set(At(img::kLedBrightness), 120));
  EXPECT_EQ(settings.Byte(At(img::kLedBrightness)), 120);
  EXPECT_FALSE(settings.Commit({At(img::kRpmMap)}));
  EXPECT_FALSE(settings.Send(At(img::kCanRate), 2));
}

// Path and offset must each lead back to the same id, so a duplicate of either in the table fails
// here.
TEST(SettingKeys, EveryKeyIsFoundByItsPathAndItsFirstByte) {
  const auto& keys = settings::Keys();
  for (settings::KeyId id = 0; id < keys.size(); ++id) {
    EXPECT_EQ(settings::Find(keys[id].Path()), id) << keys[id].Path();
    EXPECT_EQ(settings::KeyAt(keys[id].offset), id) << keys[id].Path();
  }
  EXPECT_FALSE(settings::KeyAt(img::kUserName));  // the owner block is no setting
  EXPECT_FALSE(settings::Find("push_button_7.output_channel"));
  EXPECT_EQ(KeySet::All().Count(), keys.size());
}

// Lighting and trigger colour of an LED travel in one write, so writing either names both keys.
// The RPM map is the reverse: one key needs kRpmWritePages writes, and a single page, such as 7,
// still names the whole map.
TEST(SettingKeys, AWriteNamesTheKeysItCarries) {
  const settings::KeyId lighting = At(img::LedLightingOffset(3));
  const settings::KeyId trigger = At(img::LedTriggerOffset(3));
  EXPECT_EQ(settings::KeysOf(settings::WriteOf(lighting)), (KeySet{lighting, trigger}));
  EXPECT_EQ(settings::KeysOf(settings::RpmPageWrite(7)), KeySet{At(img::kRpmMap)});
  EXPECT_EQ(settings::WritesOf(At(img::kRpmMap)).size(), std::size_t{img::kRpmWritePages});
}

}  // namespace
