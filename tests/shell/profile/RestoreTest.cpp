// Restore plans and restores against the simulated hub: what the plan names,
// what the hub receives, an unplug part-way, and other firmware.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ProfileSupport.h"
#include "device/CKelvane.h"
#include "device/Protocol.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/ProfileKeys.h"
#include "shell/profile/ProfileValues.h"
#include "shell/profile/RestorePlan.h"
#include "sim/SimHub.h"

using namespace profile;
using profile_test::kCodePage;

namespace {

// Fixture joining a simulated hub, installed as the process-wide HID port, to a CKelvane link. The
// hub holds the true configuration; image is the link's copy of it from the last full read, and
// plans are made against image. A test that changes the hub directly therefore has to read again
// before it plans.
class RestoreTest : public ::testing::Test {
 protected:
  // The hub is set up before the link exists, so the full read in Connect already brings the
  // edited button and name into image. The later expectations "OUT 2 → OUT 5" and "Oil P" start
  // from these values.
  void SetUp() override {
    hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    hub->MutateConfiguration([](SKelvane_Flash& c) {
      c.at(img::kKeys + 12 * 2) = 1;  // push button 3 on OUT 2
      const auto name = ansi::EncodeNameField("Oil P", kCodePage);
      std::memcpy(c.bytes() + img::NameOffset(6), name.data(), name.size());
    });
    SetHidPort(hub);
    link = std::make_unique<CKelvane>(&image);
    Connect();
  }
  // The link goes first, while the port it was using is still installed.
  void TearDown() override {
    link.reset();
    SetHidPort(nullptr);
  }
  // Polls at most 100 times, so a hub that never answers fails the test instead of hanging it. A
  // failed ASSERT returns from this helper only, not from a test body that called it.
  void Connect() {
    for (int i = 0; i < 100 && !link->connected.load(); ++i) link->ReadInput();
    ASSERT_TRUE(link->connected.load());
    ASSERT_TRUE(FullRead(*link));
  }
  // The hub holds every setting of the profile.
  void ExpectHubHolds(const Profile& p) {
    // Asks the hub itself, not the link's image, and compares setting by setting: the random
    // profiles differ from the hub in owner and car bytes too, which a restore leaves alone.
    const SKelvane_Flash now = hub->Configuration();
    for (const Key& k : Keys()) EXPECT_TRUE(Same(k, p.image, now)) << k.Path();
  }
  // The write commands the hub received, as (sub, param, value_b, data 0, data 1).
  std::vector<std::string> Writes() {
    std::vector<std::string> out;
    for (const HidData_t& f : hub->ReceivedFrames()) {
      // The read-back sends frames as well; this filter keeps its requests out of the list.
      if (f.command != proto::kWriteGroup) continue;
      const int32_t index = f.value_b;
      out.push_back(std::to_string(f.sub) + "/" + std::to_string(f.param) + "/" + std::to_string(index) + "/" +
                    std::to_string(f.data[0]) + "/" + std::to_string(f.data[1]));
    }
    return out;
  }
  // 0x0300 is the firmware this hub runs, so restoring such a profile needs no confirmation.
  Profile HubProfile() { return FromImage(hub->Configuration(), 0x0300, NowUtc(), kCodePage); }

  SKelvane_Flash image;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<CKelvane> link;
};

TEST_F(RestoreTest, AProfileOfTheHubItselfPlansNothing) {
  const Profile p = HubProfile();
  const Plan plan = MakePlan(p, image, kCodePage);
  // The streamed text is evaluated only when the check fails, so front() is not called on the
  // empty list.
  EXPECT_TRUE(plan.Empty()) << plan.changes.front();
  hub->ClearReceived();
  const RestoreResult r = Restore(*link, p, plan, kCodePage, false);
  EXPECT_EQ(r.outcome, Outcome::kDone);
  EXPECT_TRUE(Writes().empty());
}

TEST_F(RestoreTest, APlanNamesExactlyTheEditedSettingsAndSendsExactlyTheirCommands) {
  Profile p = HubProfile();
  SKelvane_Flash& f = p.image;
  f.at(img::kKeys + 12 * 2) = 4;                         // push button 3: OUT 2 -> OUT 5
  f.at(img::kToggles + 12 + 3) = !f.at(img::kToggles + 12 + 3);  // toggle 2 effect
  // Adding 1 modulo 361 always gives a different hue and stays within 0 to 360: 359 becomes 360,
  // and 360 becomes 0.
  f.set_u16(img::LedLightingOffset(20), static_cast<uint16_t>((f.u16(img::LedLightingOffset(20)) + 1) % 361));  // trigger LED 3
  f.at(img::kMotecMode) = 1;
  f.at(img::kShiftLevel) = 3;
  // A cell takes 4 bytes and a page 48, so a page holds 12 cells: these 14 fill page 0 and reach
  // two cells into page 1.
  for (int cell = 0; cell < 14; ++cell)                  // cells 0..13: pages 0 and 1
    f.at(img::kRpmMap + 4 * static_cast<std::size_t>(cell) + 3) ^= 1;
  const auto name = ansi::EncodeNameField("Oil pressure", kCodePage);
  std::memcpy(f.bytes() + img::NameOffset(6), name.data(), name.size());
  // Owner and car differ too: never written.
  p.header.owner.car = 99;

  const SKelvane_Flash before = image;
  const Plan plan = MakePlan(p, image, kCodePage);
  // The list of changes and the commands run in different orders: the shift indicator is named
  // after the RPM map, yet its command goes out before the map's two pages.
  ASSERT_EQ(plan.changes.size(), 7u);
  EXPECT_EQ(plan.changes[0], "Push button 3: output channel OUT 2 → OUT 5");
  // The old value comes from the demo configuration, so only the start of the text is fixed here.
  EXPECT_TRUE(plan.changes[1].starts_with("Toggle switch 2: reaction effect ")) << plan.changes[1];
  EXPECT_TRUE(plan.changes[2].starts_with("Trigger LED 3: lighting colour H ")) << plan.changes[2];
  EXPECT_EQ(plan.changes[3], "Protocol mode: general → motec");
  EXPECT_EQ(plan.changes[4], "RPM map: 14 cells");
  EXPECT_TRUE(plan.changes[5].starts_with("Shift indicator: ")) << plan.changes[5];
  EXPECT_EQ(plan.changes[6], "Name OUT7: \"Oil P\" → \"Oil pressure\"");

  hub->ClearReceived();
  const RestoreResult r = Restore(*link, p, plan, kCodePage, false);
  EXPECT_EQ(r.outcome, Outcome::kDone) << r.message;
  // Seven changes make eight writes, because the 14 changed cells are one change but lie on two
  // pages.
  EXPECT_EQ(r.sent, 8u);  // two RPM pages
  const std::string effect = std::to_string(f.at(img::kToggles + 12 + 3));
  // The commands, in order; then the read-back's requests, which are reads.
  const std::vector<std::string> want = {
      "2/15/0/0/4",                  // SetFunction(4, 15, 0)
      "2/20/0/3/" + effect,          // SetFunction(effect, 20, 3)
      "1/20/0/" + std::to_string(f.at(img::LedLightingOffset(20))) + "/" +
          std::to_string(f.at(img::LedLightingOffset(20) + 1)),  // SetLED(20)
      "19/0/0/" + std::to_string(f.at(img::kMotecCanId)) + "/" + std::to_string(f.at(img::kMotecCanId + 1)),
      "9/0/0/" + std::to_string(f.at(img::kRpmSteps)) + "/" + std::to_string(f.at(img::kRpmSteps + 1)),
      "8/0/0/" + std::to_string(f.at(img::kRpmMap)) + "/" + std::to_string(f.at(img::kRpmMap + 1)),
      "8/0/1/" + std::to_string(f.at(img::kRpmMap + 48)) + "/" + std::to_string(f.at(img::kRpmMap + 49)),
      "5/0/6/79/105",                // SetName(6): "Oi..."
  };
  // value_b and param of frames keep what earlier commands left; compare what each command sets.
  const auto got = Writes();
  // Also guards the loop below, which indexes both lists with the same i.
  ASSERT_EQ(got.size(), want.size());
  // Returns part n, counted from 0, by stepping past n slashes. In "2/15/0/0/4", part 1 starts at
  // position 2 and ends before the slash at 4, giving "15". For part 4 no further slash is found,
  // and substr cuts the oversized length at the end of the string, giving "4".
  auto field = [](const std::string& s, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = s.find('/', at) + 1;
    return s.substr(at, s.find('/', at) - at);
  };
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(field(got[i], 0), field(want[i], 0)) << i;  // sub
    EXPECT_EQ(field(got[i], 3), field(want[i], 3)) << i;  // data 0
    EXPECT_EQ(field(got[i], 4), field(want[i], 4)) << i;  // data 1
    const std::string sub = field(want[i], 0);
    if (sub == "2" || sub == "1") {
      EXPECT_EQ(field(got[i], 1), field(want[i], 1)) << i;  // param
    }
    // Here value_b is the index: page 0 or 1 for the map, 6 for the name of OUT7.
    if (sub == "8" || sub == "5") {
      EXPECT_EQ(field(got[i], 2), field(want[i], 2)) << i;  // value_b
    }
  }
  ExpectHubHolds(p);
  EXPECT_EQ(hub->Configuration().at(img::kCar), before.at(img::kCar));
}

TEST_F(RestoreTest, TheOwnerBlockAndCarAreNeverWritten) {
  std::mt19937 rng(3);
  Profile p = FromImage(profile_test::RandomImage(rng), 0x0300, NowUtc(), kCodePage);
  const SKelvane_Flash before = hub->Configuration();
  hub->ClearReceived();
  const Plan plan = MakePlan(p, image, kCodePage);
  const RestoreResult r = Restore(*link, p, plan, kCodePage, false);
  // Has to stop the test: a refused restore writes nothing, and the checks on owner and car below
  // would then pass without proving anything.
  ASSERT_EQ(r.outcome, Outcome::kDone) << r.message;
  ExpectHubHolds(p);
  for (const HidData_t& f : hub->ReceivedFrames()) {
    if (f.command != proto::kWriteGroup) continue;
    EXPECT_NE(f.sub, proto::kCar);
    EXPECT_NE(f.sub, proto::kUserName);
    EXPECT_NE(f.sub, proto::kDistributor);
    EXPECT_NE(f.sub, proto::kFactory);
  }
  const SKelvane_Flash after = hub->Configuration();
  // Compares from byte 0 up to and including the car byte, so a change made by any command would
  // show, not just by the four ruled out above.
  EXPECT_EQ(std::memcmp(after.bytes(), before.bytes(), img::kCar + 1), 0);
}

// The parameter is the number of writes that succeed before the hub is unplugged.
class UnplugTest : public RestoreTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnplugTest, AnUnplugStopsTheRestoreAndASecondOneCompletesIt) {
  std::mt19937 rng(11);
  const Profile p = FromImage(profile_test::RandomImage(rng), 0x0300, NowUtc(), kCodePage);
  const Plan plan = MakePlan(p, image, kCodePage);
  // Caps the parameter at one less than the number of writes, so the unplug always comes with a
  // write still to go: in a plan of 60, 1000 becomes 59.
  const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(GetParam()), plan.writes.size() - 1);
  ASSERT_GT(plan.writes.size(), 40u);
  // The link still counts as connected from its last read, so the restore is expected to start and
  // fail with 0 sent rather than be refused.
  if (k == 0) hub->Unplug();
  const RestoreResult first = Restore(*link, p, plan, kCodePage, false, [&](const Progress& pr) {
    // Progress is reported during the read-back too; the unplug belongs to the writing phase.
    if (!pr.verifying && pr.sent == k) hub->Unplug();
  });
  EXPECT_EQ(first.outcome, Outcome::kFailed);
  EXPECT_EQ(first.sent, k);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(first.message.rfind("Stopped after " + std::to_string(k) + " of " +
                                    std::to_string(plan.writes.size()) + " writes",
                                0),
            0u)
      << first.message;
  EXPECT_FALSE(link->connected.load());

  hub->Plug();
  // Besides reconnecting, this refills image with the half-restored configuration. Planning
  // against the old image would list the finished writes again.
  Connect();
  const Plan second = MakePlan(p, image, kCodePage);  // afresh, from the hub as it now is
  // The k writes that arrived need no repeat: of 60 writes with k = 17, at most 43 remain.
  EXPECT_LE(second.writes.size(), plan.writes.size() - k);
  const RestoreResult r = Restore(*link, p, second, kCodePage, false);
  EXPECT_EQ(r.outcome, Outcome::kDone) << r.message;
  ExpectHubHolds(p);
}

TEST_F(RestoreTest, ALostWriteStopsTheRestoreSayingHowFarItGot) {
  std::mt19937 rng(12);
  const Profile p = FromImage(profile_test::RandomImage(rng), 0x0300, NowUtc(), kCodePage);
  const Plan plan = MakePlan(p, image, kCodePage);
  const std::size_t k = 5;
  ASSERT_GT(plan.writes.size(), k);
  const RestoreResult r = Restore(*link, p, plan, kCodePage, false, [&](const Progress& pr) {
    // Only one write is lost and the hub stays plugged in, unlike in UnplugTest.
    if (!pr.verifying && pr.sent == k) hub->FailNextWrite();
  });
  EXPECT_EQ(r.outcome, Outcome::kFailed);
  // The count between the two checked pieces of text is left open.
  EXPECT_EQ(r.message.rfind("Stopped after ", 0), 0u) << r.message;
  EXPECT_NE(r.message.find(" of " + std::to_string(plan.writes.size()) + " writes"), std::string::npos) << r.message;
}

TEST_F(RestoreTest, NamesWithBytesAfterTheirZeroMatchTheirOwnBackup) {
  // "Oil P" takes bytes 0 to 4 and its zero byte 5, so the leftover text starts at byte 6.
  hub->MutateConfiguration([](SKelvane_Flash& c) {
    // "Oil P", its zero, then what an older tool left behind.
    std::memcpy(c.bytes() + img::NameOffset(6) + 6, "stale", 5);
    std::memset(c.bytes() + img::NameOffset(9), 0, img::kTextLength);
    std::memcpy(c.bytes() + img::NameOffset(9) + 1, "\x01\xff", 2);  // an empty name with junk
  });
  // The hub was changed behind the link's back, so image still has the old names until this forced
  // read.
  link->needs_full_read = 1;
  ASSERT_TRUE(FullRead(*link));
  // Takes the whole way of a saved file, from image to profile to JSON and back.
  const LoadResult backup = Parse(ToJson(FromImage(image, 0x0300, NowUtc(), kCodePage), kCodePage), kCodePage);
  ASSERT_TRUE(backup.profile) << backup.errors.front();
  const Plan plan = MakePlan(*backup.profile, image, kCodePage);
  EXPECT_TRUE(plan.Empty()) << plan.changes.front();
  hub->ClearReceived();
  EXPECT_EQ(Restore(*link, *backup.profile, plan, kCodePage, false).outcome, Outcome::kDone);
  EXPECT_TRUE(Writes().empty());
}

// The simulated hub behind a port that notes when each write ended.
class TimedPort : public hid::ForwardingPort {
 public:
  using ForwardingPort::ForwardingPort;
  // The time is taken after the forwarded call returns, so a gap is measured from the end of a
  // write and excludes its own duration.
  int Write(Handle h, const uint8_t* data, std::size_t length) override {
    const int n = ForwardingPort::Write(h, data, length);
    ends.push_back({data[1], data[2], std::chrono::steady_clock::now()});
    return n;
  }
  struct End {
    uint8_t command, sub;
    std::chrono::steady_clock::time_point at;
  };
  std::vector<End> ends;
};

TEST_F(RestoreTest, IndexedWritesLeaveTheHubTenMillisecondsEach) {
  std::mt19937 rng(5);
  const Profile p = FromImage(profile_test::RandomImage(rng), 0x0300, NowUtc(), kCodePage);
  auto port = std::make_shared<TimedPort>(hub);
  SetHidPort(port);
  // The link from SetUp was made on the bare hub; a new one is needed for the frames to pass
  // through the timed port.
  link = std::make_unique<CKelvane>(&image);
  Connect();
  // Drops the frames of connecting and of the full read.
  port->ends.clear();
  const Plan plan = MakePlan(p, image, kCodePage);
  ASSERT_EQ(Restore(*link, p, plan, kCodePage, false).outcome, Outcome::kDone);
  int gaps = 0;
  for (std::size_t i = 1; i < port->ends.size(); ++i) {
    const auto& before = port->ends[i - 1];
    const bool indexed_write = before.command == proto::kWriteGroup &&
                               (before.sub == proto::kRpm || before.sub == proto::kName);
    // Only map pages and names must be followed by the pause; the frame after one may be of any
    // kind, including a read.
    if (!indexed_write) continue;
    ++gaps;
    EXPECT_GE(port->ends[i].at - before.at, std::chrono::milliseconds(10)) << "after frame " << i - 1;
  }
  // The 90 cells at 12 a page make 8 pages, and with 28 names that is 36. The lower bound keeps
  // the test from passing with hardly a gap measured.
  EXPECT_GE(gaps, 30);  // most of the 36 pages and names differ
}

INSTANTIATE_TEST_SUITE_P(AfterWrites, UnplugTest, ::testing::Values(0, 1, 17, 40, 1000));

TEST_F(RestoreTest, AProfileOfOtherFirmwareIsRefusedUnlessConfirmed) {
  Profile p = HubProfile();
  p.image.at(img::kLedBrightness) = 77;
  p.header.firmware_release = 0x0200;
  const Plan plan = MakePlan(p, image, kCodePage);
  hub->ClearReceived();
  RestoreResult r = Restore(*link, p, plan, kCodePage, false);
  EXPECT_EQ(r.outcome, Outcome::kRefused);
  EXPECT_EQ(r.message,
            "The profile was saved from a hub on firmware 0x0200 (V2), this hub runs 0x0300 (V3). "
            "Confirm to restore it anyway.");
  EXPECT_TRUE(Writes().empty());
  // The same plan still fits, since the refused attempt wrote nothing.
  r = Restore(*link, p, plan, kCodePage, true);
  EXPECT_EQ(r.outcome, Outcome::kDone) << r.message;
  EXPECT_EQ(hub->Configuration().at(img::kLedBrightness), 77);
}

TEST_F(RestoreTest, AHubOnOtherFirmwareOrAbsentIsNeverWritten) {
  Profile p = HubProfile();
  p.image.at(img::kLedBrightness) = 77;
  const Plan plan = MakePlan(p, image, kCodePage);
  link->revision.store(0x0200);
  hub->ClearReceived();
  // Confirmation is given here and still does not help: it covers a profile from other firmware,
  // not a hub running it.
  RestoreResult r = Restore(*link, p, plan, kCodePage, true);
  EXPECT_EQ(r.outcome, Outcome::kRefused);
  EXPECT_NE(r.message.find("update it to 0x0300"), std::string::npos) << r.message;
  // The revision is put right again so that the missing connection alone causes the second
  // refusal.
  link->revision.store(0x0300);
  link->connected.store(0);
  r = Restore(*link, p, plan, kCodePage, true);
  EXPECT_EQ(r.outcome, Outcome::kRefused);
  EXPECT_TRUE(Writes().empty());
}

TEST_F(RestoreTest, ADifferenceLeftAfterTheReadBackIsNamed) {
  Profile p = HubProfile();
  p.image.at(img::kLedBrightness) = 77;
  // SetCAN carries its argument, and this hub keeps its bit rate whatever it is told.
  p.image.at(img::kCanRate) = static_cast<uint8_t>((image.at(img::kCanRate) + 1) % 5);
  const Plan plan = MakePlan(p, image, kCodePage);
  ASSERT_EQ(plan.writes.size(), 2u);
  const uint8_t rate = image.at(img::kCanRate);
  const RestoreResult r = Restore(*link, p, plan, kCodePage, false, [&](const Progress& pr) {
    // Puts the old rate back once the writes are done, so the read-back finds it unchanged. This
    // depends on progress being reported as verifying before the rate is read.
    if (pr.verifying) hub->MutateConfiguration([&](SKelvane_Flash& c) { c.at(img::kCanRate) = rate; });
  });
  // Every write went through, so this is neither a failure nor a success; brightness did arrive
  // and must not be listed.
  EXPECT_EQ(r.outcome, Outcome::kDifferences);
  ASSERT_EQ(r.differences.size(), 1u);
  EXPECT_TRUE(r.differences[0].starts_with("CAN bit rate: ")) << r.differences[0];
}

}  // namespace

namespace {

TEST(Listing, ACanIdBeyondElevenBitsIsWarnedAboutUnderItsLine) {
  SKelvane_Flash image;
  image.at(img::kCanRate) = 2;
  // 0x800 is 2048, one above 0x7FF, the largest value eleven bits can hold.
  image.set_u16(img::kMotecCanId, 0x800);
  const std::vector<std::string> lines = profile::Listing(image, 1252);
  const auto at = std::find(lines.begin(), lines.end(), "MoTeC CAN ID: 2048 = 0x800 at 250k");
  ASSERT_NE(at, lines.end());
  // The warning must be the very next line, so that line has to exist before it is read.
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ((at + 1)->rfind("  Warning: Above 0x7FF", 0), 0u) << *(at + 1);
}

}  // namespace

namespace {

// Either a differing serial or a differing user name marks another hub: one row has equal names
// with different serials, another the reverse. A serial missing from the profile does not count as
// a difference by itself.
TEST(OtherHub, ASerialOrUserNameOfAnotherHubIsSaidInWords) {
  struct Case {
    const char* saved_serial;
    const char* saved_user;
    const char* hub_serial;
    const char* hub_user;
    const char* said;  // nullptr: the same hub
  } cases[] = {
      {"0001A2", "Car 7", "0001A2", "Car 7", nullptr},
      {"0001A2", "Car 7", "0001B9", "Car 12",
       "saved from Car 7 (serial 0001A2); this hub is Car 12 (serial 0001B9)"},
      {"0001A2", "Car 7", "0001B9", "Car 7", "saved from Car 7 (serial 0001A2); this hub is Car 7 (serial 0001B9)"},
      // An older file knows no serial: the user name alone tells.
      {"", "Car 7", "0001A2", "Car 7", nullptr},
      {"", "Car 7", "0001B9", "Car 12", "saved from Car 7 (serial not recorded); this hub is Car 12 (serial 0001B9)"},
      {"0001A2", "Car 7", "", "Car 12", "saved from Car 7 (serial 0001A2); this hub is Car 12 (no serial number)"},
      {"0001A2", "", "0001A2", "Car 7",
       "saved from a hub without a user name (serial 0001A2); this hub is Car 7 (serial 0001A2)"},
  };
  for (const Case& c : cases) {
    Profile p;
    p.header.hub_serial = c.saved_serial;
    p.header.owner.user_name = c.saved_user;
    const auto said = OtherHub(p, c.hub_serial, c.hub_user);
    // An empty result means the same hub; the text is dereferenced only on failure, when there is
    // one.
    if (c.said == nullptr) EXPECT_FALSE(said) << *said;
    else EXPECT_EQ(said.value_or("(same hub)"), c.said);
  }
}

}  // namespace
