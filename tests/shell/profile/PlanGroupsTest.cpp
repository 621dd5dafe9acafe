// Restoring some groups of a profile only: the names --only and --except
// take, and what the simulated hub receives and holds afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ProfileSupport.h"
#include "device/CKelvane.h"
#include "device/Protocol.h"
#include "shell/profile/PlanGroups.h"
#include "shell/profile/ProfileValues.h"
#include "shell/profile/RestorePlan.h"
#include "sim/SimHub.h"

using namespace profile;
using profile_test::kCodePage;

namespace {

// Takes only paths that Find knows, since the result is dereferenced as it is.
settings::KeyId Id(const char* path) { return *settings::Find(path); }

TEST(PlanGroups, EveryKeyIsInOneGroupAndTheListsNameThem) {
  // Grows group by group. Each group must share nothing with the union so far, and the union must
  // end up as all keys; together that puts each key into exactly one group.
  settings::KeySet all;
  for (const GroupInfo& g : Groups()) {
    EXPECT_FALSE(KeysOf(g.group).Empty()) << g.name;
    EXPECT_FALSE(all.Any(KeysOf(g.group))) << g.name;
    all |= KeysOf(g.group);
  }
  EXPECT_EQ(all, settings::KeySet::All());
  // The pages' neighbours: an LED's colours with its input, the level with the steps.
  EXPECT_EQ(GroupOf(Id("push_button_3.trigger_colour")), Group::kInputs);
  EXPECT_EQ(GroupOf(Id("shift_level")), Group::kRpmSteps);
  EXPECT_EQ(GroupOf(Id("can_bit_rate")), Group::kCan);
  EXPECT_EQ(GroupOf(Id("motec_can_id")), Group::kCan);

  // `error` is compared as the beginning of the message, so a row can give its first words without
  // the whole list of groups.
  struct Row {
    const char* list;
    bool except;
    std::optional<settings::KeySet> keys;  // nothing: refused
    const char* error;
  };
  settings::KeySet map_and_names = KeysOf(Group::kRpmMap);
  map_and_names |= KeysOf(Group::kNames);
  // Built key by key through GroupOf and not from KeysOf, so the --except row is checked against a
  // second way of reaching the same set.
  settings::KeySet but_inputs;
  for (settings::KeyId id = 0; id < settings::Keys().size(); ++id)
    if (GroupOf(id) != Group::kInputs) but_inputs.Add(id);
  // Spaces and a trailing comma are tolerated, upper case is not, and a list of nothing but
  // separators is refused even with --except, where it might be taken for "leave nothing out".
  const Row rows[] = {
      {"rpm-map", false, KeysOf(Group::kRpmMap), ""},
      {"rpm-map, names,", false, map_and_names, ""},
      {"inputs", true, but_inputs, ""},
      {"power-up-lock", false, settings::KeySet{Id("power_up_lock")}, ""},
      {"rpm-map,rpm", false, std::nullopt, "unknown group \"rpm\"; the groups are inputs, brightness, power-up-lock, can, rpm-map, rpm-steps, names"},
      {"RPM-MAP", false, std::nullopt, "unknown group \"RPM-MAP\""},
      {" , ", true, std::nullopt, "no group named; the groups are inputs,"},
  };
  for (const Row& r : rows) {
    std::string error;
    const auto keys = ChooseGroups(r.list, r.except, &error);
    // Both sides are optionals, so a refused list compares equal to a row without keys.
    EXPECT_EQ(keys, r.keys) << r.list;
    EXPECT_TRUE(error.starts_with(r.error)) << r.list << ": " << error;
  }
}

// Keeps two known states, what the hub held at first and a target unlike it. A test calls Reset,
// restores part of the target, and checks both the frames the hub received and what it holds
// afterwards.
class SelectiveRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    original = hub->Configuration();
    SetHidPort(hub);
    std::mt19937 rng(23);
    // A profile that differs from the hub in nearly every setting.
    target = FromImage(profile_test::RandomImage(rng), 0x0300, NowUtc(), kCodePage);
    // Forced to the opposite of the hub's value, because a random one could happen to match. A
    // plan for that setting alone would then be empty, which the test of the single groups does
    // not allow.
    target.image.at(img::kKeilReset) = original.at(img::kKeilReset) ? 0 : 1;
  }
  void TearDown() override {
    link.reset();
    SetHidPort(nullptr);
  }
  // The hub back as it was, and a new link (a frame keeps what the last
  // command left in it) that has read it, nothing received.
  void Reset() {
    // The configuration goes back before the new link reads it, so `image` and the hub agree
    // again. The received frames are cleared last, since connecting and the full read send frames
    // of their own.
    hub->SetConfiguration(original);
    link = std::make_unique<CKelvane>(&image);
    for (int i = 0; i < 100 && !link->connected.load(); ++i) link->ReadInput();
    ASSERT_TRUE(link->connected.load());
    ASSERT_TRUE(FullRead(*link));
    hub->ClearReceived();
  }
  // A restore also reads back what it wrote; those frames are left out here so that only write
  // commands are counted and compared.
  std::vector<HidData_t> WriteFrames() {
    std::vector<HidData_t> out;
    for (const HidData_t& f : hub->ReceivedFrames())
      if (f.command == proto::kWriteGroup) out.push_back(f);
    return out;
  }

  SKelvane_Flash image, original;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<CKelvane> link;
  Profile target;
};

TEST_F(SelectiveRestoreTest, OnlyTheChosenKeysAreWrittenTheOthersStayAsTheHubHeldThem) {
  std::vector<std::pair<std::string, settings::KeySet>> choices;
  for (const GroupInfo& g : Groups()) choices.emplace_back(g.name, KeysOf(g.group));
  // One colour of an LED whose write carries both; the steps without the level.
  choices.emplace_back("one colour", settings::KeySet{Id("push_button_3.lighting_colour")});
  choices.emplace_back("steps only", settings::KeySet{Id("rpm_steps")});
  for (const auto& [what, keys] : choices) {
    SCOPED_TRACE(what);
    Reset();
    // The chosen profile takes the target's values for `keys` and the image's for the rest, so a
    // plan made from it has differences in the chosen keys alone.
    const Profile chosen = Chosen(target, image, keys);
    const Plan plan = MakePlan(chosen, image, kCodePage);
    ASSERT_FALSE(plan.Empty());
    for (settings::KeyId id : plan.keys) EXPECT_TRUE(keys.Has(id)) << settings::KeyOf(id).Path();
    const RestoreResult r = Restore(*link, chosen, plan, kCodePage, false);
    EXPECT_EQ(r.outcome, Outcome::kDone) << r.message;
    // One frame per planned write: nothing is sent twice and nothing beyond the plan.
    EXPECT_EQ(WriteFrames().size(), plan.writes.size());
    const SKelvane_Flash now = hub->Configuration();
    for (settings::KeyId id = 0; id < settings::Keys().size(); ++id) {
      const Key& k = settings::KeyOf(id);
      // Checks the keys left out as well as the chosen ones. In the "one colour" case the write
      // carries both colours of the LED, so the trigger colour has to travel with the hub's own
      // value or it would be changed along the way.
      EXPECT_TRUE(Same(k, keys.Has(id) ? target.image : original, now)) << k.Path();
    }
  }
}

TEST_F(SelectiveRestoreTest, ChoosingEveryLineSendsTheFramesOfTheWholeRestore) {
  Reset();
  const Plan whole = MakePlan(target, image, kCodePage);
  ASSERT_EQ(Restore(*link, target, whole, kCodePage, false).outcome, Outcome::kDone);
  const std::vector<HidData_t> want = WriteFrames();
  // The second restore must start from the same hub and a fresh link. Otherwise bytes left in the
  // frame by the first restore could differ from those it began with.
  Reset();
  settings::KeySet lines;
  for (settings::KeyId id : whole.keys) lines.Add(id);
  const Profile chosen = Chosen(target, image, lines);
  ASSERT_EQ(Restore(*link, chosen, MakePlan(chosen, image, kCodePage), kCodePage, false).outcome, Outcome::kDone);
  const std::vector<HidData_t> got = WriteFrames();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto* a = reinterpret_cast<const uint8_t*>(&got[i]);
    const auto* b = reinterpret_cast<const uint8_t*>(&want[i]);
    // Each byte of the frame counts, also those its command does not use, so leftovers from an
    // earlier command show up too.
    for (std::size_t j = 0; j < sizeof(HidData_t); ++j) EXPECT_EQ(a[j], b[j]) << "frame " << i << " byte " << j;
  }
}

}  // namespace
