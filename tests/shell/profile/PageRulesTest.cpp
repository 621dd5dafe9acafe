// The pages' rules on a loaded profile, against the demo hub: values no page
// takes are refused, values a page corrects are corrected and said, other
// spellings are accepted, and a profile of the hub itself is kept as it is.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "ProfileSupport.h"
#include "lights/rules/RpmRules.h"
#include "shell/profile/PageRules.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/RestorePlan.h"
#include "sim/SimHub.h"

using namespace profile;
using profile_test::kCodePage;

namespace {

using Json = nlohmann::ordered_json;

SKelvane_Flash DemoImage() {
  SKelvane_Flash image;
  sim::FillDemoConfiguration(image);
  return image;
}

// One edit to an exported profile and what must come of it. A case with `refused` reasons ends at
// loading, and its `corrected` list is not looked at; with both lists empty the file has to load
// and pass without a correction.
struct Case {
  const char* what;
  std::function<void(Json&)> edit;  // on "settings"
  std::vector<std::string> refused;    // each found among the reasons
  std::vector<std::string> corrected;  // the corrections, in order (each a prefix)
};

// Replaces all ten steps, the top row first. In the cases below, a 4000 lying over 8500 becomes
// 8501, one above the row under it. A 7777 lying under 7000 becomes 6999, one below the row over
// it, and a last row of 9500 under 5000 becomes 4999.
void SetSteps(Json& s, std::vector<int> steps) { s["rpm_steps"] = steps; }

// The order of the last three cases matters: SpellingsAndWarningsLeaveTheSettingsAsTheHubHasThem
// picks the one with other channel spellings by counting back from the end. A new case belongs
// before those three, or that index must change with it.
const Case kCases[] = {
    // Refused: no hub could hold these.
    {"brightness beyond a byte", [](Json& s) { s["led_brightness"] = 300; },
     {"settings.led_brightness: 300 is outside 50..255"}, {}},
    {"shift level beyond a byte", [](Json& s) { s["shift_level"] = 256; },
     {"settings.shift_level: 256 is outside 0..10"}, {}},
    {"saturation beyond a byte", [](Json& s) { s["push_button_1"]["lighting_colour"]["s"] = 256; },
     {"settings.push_button_1.lighting_colour: s: 256 is outside 0..100"}, {}},
    {"a channel not in the list", [](Json& s) { s["push_button_1"]["output_channel"] = "OUT 13"; },
     {"settings.push_button_1.output_channel: \"OUT 13\" is not one of"}, {}},
    {"a position beyond a byte", [](Json& s) { s["push_button_1"]["output_channel"] = "256"; },
     {"settings.push_button_1.output_channel: \"256\" is not one of"}, {}},
    {"a step that is no number", [](Json& s) { s["rpm_steps"][0] = "fast"; },
     {"settings.rpm_steps: row 1: must be a whole number"}, {}},
    {"a name holding a zero", [](Json& s) { s["names"]["OUT1"] = std::string("Oil\0P", 5); },
     {"settings.names.OUT1: holds a zero character"}, {}},
    {"a name in both spellings", [](Json& s) { s["names"]["OUT 1"] = "Radio"; },
     {"settings.names.OUT 1: the name OUT1 is given twice"}, {}},

    // Corrected as the page corrects them, and said.
    {"a step above the one over it", [](Json& s) { SetSteps(s, {9000, 4000, 8500, 7500, 7000, 6500, 6000, 5500, 5000, 4500}); },
     {}, {"RPM step 2: 4000 → 8501 — steps fall from the top row down"}},
    {"a step between two below it", [](Json& s) { SetSteps(s, {9000, 8500, 8000, 7500, 7000, 7777, 6000, 5500, 5000, 4500}); },
     {}, {"RPM step 6: 7777 → 6999 — steps fall from the top row down"}},
    {"steps rising from the bottom", [](Json& s) { SetSteps(s, {9000, 8500, 8000, 7500, 7000, 6500, 6000, 5500, 5000, 9500}); },
     {}, {"RPM step 10: 9500 → 4999"}},
    {"a brightness below the slider", [](Json& s) { s["led_brightness"] = 20; },
     {}, {"LED brightness: 20 → 50 — the brightness slider runs from 50 to 255"}},
    {"a shift level above 10", [](Json& s) { s["shift_level"] = 12; },
     {}, {"Shift indicator: level 12 → level 10 — the shift indicator's highest level is 10"}},
    {"a hue beyond 360", [](Json& s) { s["push_button_1"]["lighting_colour"]["h"] = 400; },
     {}, {"Push button 1: lighting colour H 400 S 100 V 60 → H 360 S 100 V 60 — hue runs from 0 to 360"}},
    {"a map cell beyond its value", [](Json& s) { s["rpm_map"][0][0]["v"] = 150; },
     {}, {"RPM map row 1, light 1: H 0 S 100 V 150 → H 0 S 100 V 100"}},
    {"a position beyond the list", [](Json& s) { s["push_button_1"]["output_channel"] = "15"; },
     {}, {"Push button 1: output channel 15 (not in the list) → OUT 12 — a position beyond the list is its last entry"}},
    {"a bit rate beyond the list", [](Json& s) { s["can_bit_rate"] = "9"; },
     {}, {"CAN bit rate: 9 (not in the list) → 100k"}},
    {"a name too long", [](Json& s) { s["names"]["OUT1"] = std::string(60, 'x'); },
     {}, {"Name OUT1: \"" + std::string(60, 'x') + "\" → \"" + std::string(49, 'x') +
          "\" — the hub keeps 49 bytes of a name"}},
    {"a name the code page cannot hold", [](Json& s) { s["names"]["OUT2"] = "Pit ✓"; },
     {}, {"Name OUT2: \"Pit ✓\" → \"Pit ?\" — code page 1252 cannot hold ✓"}},

    // Accepted as they are.
    {"channels without the space", [](Json& s) {
       s["push_button_1"]["output_channel"] = "OUT1";
       s["push_button_1"]["input_channel"] = "IN1";
       s["right_knob"]["output_channel"] = "OUT 21-28";
       // The names are rebuilt entry by entry to rename one key in place. Adding "OUT 7" beside
       // "OUT7" would instead be the refused case of a name given twice.
       Json names = Json::object();
       for (auto& [k, v] : s["names"].items()) names[k == "OUT7" ? std::string("OUT 7") : k] = v;
       s["names"] = names;
     }, {}, {}},
    {"the factory's steps", [](Json& s) { SetSteps(s, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }, {}, {}},
    {"a CAN ID beyond 11 bits", [](Json& s) { s["motec_can_id"] = 4096; }, {}, {}},
};

TEST(PageRules, FilesAreRefusedCorrectedOrAcceptedAsThePagesWouldHaveThem) {
  const SKelvane_Flash hub = DemoImage();
  // The demo hub's own export is the common start, so whatever is refused or corrected below comes
  // from the case's edit alone.
  const Json base = Json::parse(ToJson(FromImage(hub, 0x0300, "2026-12-21T10:00:00Z", kCodePage), kCodePage));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Json doc = base;
    c.edit(doc["settings"]);
    // The edited document goes back to text and through Parse, the way a file from disk would, so
    // the loader's own checks run before the page rules.
    const LoadResult loaded = Parse(doc.dump(), kCodePage);
    if (!c.refused.empty()) {
      // A refusal leaves no profile, so there is nothing to rule on and the case ends here. The
      // reasons are joined into one text, which lets a case match them in any order and by a part
      // of their wording.
      ASSERT_FALSE(loaded.profile);
      std::string all;
      for (const std::string& e : loaded.errors) all += e + "\n";
      for (const std::string& why : c.refused) EXPECT_NE(all.find(why), std::string::npos) << all;
      continue;
    }
    ASSERT_TRUE(loaded.profile) << (loaded.errors.empty() ? "" : loaded.errors[0]);
    const Ruling r = ApplyPageRules(*loaded.profile, &hub, kCodePage);
    // The counts must agree before the loop indexes both lists. This is also the whole check for
    // accepted files, where both have to be empty.
    ASSERT_EQ(r.corrections.size(), c.corrected.size()) << (r.corrections.empty() ? "" : r.corrections[0]);
    for (std::size_t i = 0; i < c.corrected.size(); ++i)
      EXPECT_EQ(r.corrections[i].substr(0, c.corrected[i].size()), c.corrected[i]) << r.corrections[i];
    // Corrected, the profile holds only what a page would let stand.
    EXPECT_TRUE(ApplyPageRules(r.profile, nullptr, kCodePage).corrections.empty());
  }
}

TEST(PageRules, SpellingsAndWarningsLeaveTheSettingsAsTheHubHasThem) {
  const SKelvane_Flash hub = DemoImage();
  Json doc = Json::parse(ToJson(FromImage(hub, 0x0300, "2026-12-21T10:00:00Z", kCodePage), kCodePage));
  // Third from the end is the case with channels spelt without their space, reused here for what
  // happens after loading.
  kCases[std::size(kCases) - 3].edit(doc["settings"]);
  const LoadResult spelt = Parse(doc.dump(), kCodePage);
  ASSERT_TRUE(spelt.profile);
  // "OUT1" and "OUT 1" load as the same setting, so a plan against the hub has nothing to write.
  EXPECT_TRUE(MakePlan(*spelt.profile, hub, kCodePage).Empty());
  // Saving brings back the list's own spelling, whichever one the file used.
  EXPECT_NE(ToJson(*spelt.profile, kCodePage).find("\"output_channel\": \"OUT 1\""), std::string::npos);
  // An 11-bit CAN ID ends at 0x7FF, which is 2047. 4096 is beyond it, yet the value stays and
  // brings a warning, not a correction.
  doc["settings"]["motec_can_id"] = 4096;
  const Ruling r = ApplyPageRules(*Parse(doc.dump(), kCodePage).profile, &hub, kCodePage);
  ASSERT_EQ(r.warnings.size(), 1u);
  // rfind with position 0 looks at the start of the text only, so this is a test for a prefix.
  EXPECT_EQ(r.warnings[0].rfind("MoTeC CAN ID: 4096 = 0x1000 — Above 0x7FF", 0), 0u) << r.warnings[0];
}

TEST(PageRules, AProfileExportedFromAHubIsKeptOnThatHubAndCorrectedOnAnother) {
  // A hub holding what the pages would correct: steps out of order, a dim
  // brightness, a channel beyond its list.
  SKelvane_Flash hub = DemoImage();
  // Rows two and six are out of order, with the same two values as in the table above, so the
  // corrections expected at the end are known from there.
  const uint16_t steps[rpm::kSteps] = {9000, 4000, 8500, 7500, 7000, 7777, 6000, 5500, 5000, 4500};
  // Each step takes two bytes, so row y lies 2 * y bytes after the first.
  for (int y = 0; y < rpm::kSteps; ++y) hub.set_u16(img::kRpmSteps + 2 * static_cast<std::size_t>(y), steps[y]);
  hub.at(img::kLedBrightness) = 20;
  hub.at(img::kKeys) = 15;
  const LoadResult loaded =
      Parse(ToJson(FromImage(hub, 0x0300, "2026-12-21T10:00:00Z", kCodePage), kCodePage), kCodePage);
  ASSERT_TRUE(loaded.profile);
  // Given the hub the profile came from, the rules let its odd steps stand: they are what that hub
  // already holds.
  const Ruling same = ApplyPageRules(*loaded.profile, &hub, kCodePage);
  EXPECT_TRUE(same.corrections.empty()) << same.corrections[0];
  for (int y = 0; y < rpm::kSteps; ++y)
    EXPECT_EQ(same.profile.image.u16(img::kRpmSteps + 2 * static_cast<std::size_t>(y)), steps[y]);
  // The plan writes only what the export shows corrected anyway (brightness, channel), never the steps.
  for (const std::string& line : MakePlan(same.profile, hub, kCodePage).changes)
    EXPECT_EQ(line.find("RPM step"), std::string::npos) << line;
  // Onto another hub the steps are what the RPM page would correct.
  const Ruling other = ApplyPageRules(*loaded.profile, nullptr, kCodePage);
  // Two and not four: the dim brightness and the channel beyond its list were already brought into
  // range in the exported text, so with no hub to compare against only the two steps are left to
  // correct.
  ASSERT_EQ(other.corrections.size(), 2u);
  EXPECT_EQ(other.corrections[0], "RPM step 2: 4000 → 8501 — steps fall from the top row down");
  EXPECT_EQ(other.corrections[1], "RPM step 6: 7777 → 6999 — steps fall from the top row down");
}

}  // namespace
