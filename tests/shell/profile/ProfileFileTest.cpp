// The profile file: the round trip image -> file -> image, and the files the
// loader refuses, each with the key and the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "ProfileSupport.h"
#include "device/FilePath.h"
#include "device/RegularFile.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/ProfileKeys.h"
#include "shell/profile/ProfileValues.h"
#include "tests/support/UnicodePaths.h"

using namespace profile;
using profile_test::kCodePage;

namespace {

// The generator is seeded with 7 afresh on each call, so no test depends on the draws another test
// made. The tests that break a file start from this text, so what they see refused comes from
// their own edit.
std::string ValidText() {
  std::mt19937 rng(7);
  return ToJson(FromImage(profile_test::RandomImage(rng), 0x0300, "2026-12-20T16:30:05Z", kCodePage), kCodePage);
}

// Each round draws on from the same generator, so the 200 images follow one repeatable sequence.
// An image goes through FromImage, ToJson and Parse and is then compared with the original field
// by field, so a failure names the round and the key.
TEST(ProfileFileTest, RoundTripOfRandomImagesIsExactForEveryKey) {
  std::mt19937 rng(20261220);
  for (int round = 0; round < 200; ++round) {
    const SKelvane_Flash hub = profile_test::RandomImage(rng);
    std::vector<std::string> notes;
    const Profile saved = FromImage(hub, 0x0300, NowUtc(), kCodePage, &notes);
    // The message is evaluated only when the check fails, which is when `notes` has a front
    // element. No notes means no value was corrected on the way in; a corrected value could not
    // compare equal to `hub` below.
    EXPECT_TRUE(notes.empty()) << notes.front();
    const LoadResult loaded = Parse(ToJson(saved, kCodePage), kCodePage);
    // This must be an ASSERT: the lines below dereference `loaded.profile`.
    ASSERT_TRUE(loaded.profile) << loaded.errors.front();
    for (const Key& k : Keys()) {
      ASSERT_TRUE(Same(k, loaded.profile->image, hub)) << "round " << round << ": " << k.Path();
      if (k.kind != Kind::kName) continue;
      // A name field is the text, then zeros to byte 50.
      for (std::size_t i = NameBytes(hub, k.offset).size(); i < img::kTextLength; ++i)
        ASSERT_EQ(loaded.profile->image.at(k.offset + i), 0) << k.Path();
    }
    // The car byte needs its own check because no key covers it, as the next test shows; the loop
    // over Keys() would miss a change to it.
    EXPECT_EQ(loaded.profile->header.owner.car, hub.at(img::kCar));
    EXPECT_EQ(loaded.profile->header.firmware_release, 0x0300);
  }
}

// Counts how many keys claim each byte of the image. A 2 means two fields overlap and a 0 outside
// the exempt bytes means a setting that would be lost on saving, so a new field has to be entered
// in the table exactly once.
TEST(ProfileFileTest, TheTableNamesEveryFieldOnceAndNoOwnerByte) {
  // The count of keys per byte; it has nothing to do with the owner block of the file.
  std::vector<int> owners(img::kSize, 0);
  for (const Key& k : Keys())
    for (std::size_t i = 0; i < k.width; ++i) ++owners[k.offset + i];
  for (std::size_t i = 0; i < img::kSize; ++i) {
    const bool owner_block = i <= img::kCar;  // bytes 0..116 and the car byte 117
    // motec_can_id takes bytes 2047 and 2048, so 2049 is the first byte after the last setting.
    const bool reserved = i == img::kMotecReserved || i >= 2049;
    EXPECT_EQ(owners[i], owner_block || reserved ? 0 : 1) << "offset " << i;
  }
}

TEST(ProfileFileTest, KeysSitAtTheirFieldsOfTheImage) {
  // Offsets and widths as the hub lays out its storage, written out here
  // rather than taken from the table the round trip goes through.
  struct Pin {
    const char* path;
    std::size_t offset, width;
  };
  // The numbers can be checked against each other. Push buttons are 12 bytes apart, so button 3
  // starts at 120 + 2 * 12 = 144 and its input channel is at 145. Names are 50 bytes apart, so
  // OUT7 is at 644 + 6 * 50 = 944. The rpm map ends at 262 + 360 = 622, where the steps begin, and
  // these end at 642, where shift_level sits.
  for (const Pin& pin : {Pin{"push_button_1.output_channel", 120, 1}, Pin{"push_button_3.input_channel", 145, 1},
                         Pin{"push_button_3.hold_mode", 146, 1}, Pin{"push_button_3.lighting_colour", 148, 4},
                         Pin{"push_button_3.trigger_colour", 152, 4}, Pin{"led_brightness", 118, 1},
                         Pin{"button_brightness", 119, 1}, Pin{"rpm_map", 262, 360}, Pin{"rpm_steps", 622, 20},
                         Pin{"shift_level", 642, 1}, Pin{"can_bit_rate", 643, 1}, Pin{"names.OUT1", 644, 50}, Pin{"names.IN1", 1244, 50},
                         Pin{"names.OUT7", 944, 50}, Pin{"protocol_mode", 2045, 1}, Pin{"motec_can_id", 2047, 2}}) {
    const auto k = std::find_if(Keys().begin(), Keys().end(), [&](const Key& key) { return key.Path() == pin.path; });
    // `k` is dereferenced next, so a path missing from the table has to end the test here.
    ASSERT_NE(k, Keys().end()) << pin.path;
    EXPECT_EQ(k->offset, pin.offset) << pin.path;
    EXPECT_EQ(k->width, pin.width) << pin.path;
  }
}

// Checks the written text as plain JSON, without going through Parse. The round trip would still
// pass if ToJson and Parse both changed a key name or a shape together; this test would not.
TEST(ProfileFileTest, TheFileNamesSettingsByWhatTheyAre) {
  const auto doc = Json::parse(ValidText());
  EXPECT_EQ(doc["format"], "Kelvane profile");
  EXPECT_EQ(doc["format_version"], 1);
  // The release is written as hexadecimal text, not as a JSON number; the round trip test checks
  // that it comes back as the number 0x0300.
  EXPECT_EQ(doc["firmware_release"], "0x0300");
  EXPECT_TRUE(doc["owner"].contains("car"));
  const auto& s = doc["settings"];
  EXPECT_TRUE(s["push_button_3"]["output_channel"].get<std::string>().starts_with("OUT "));
  EXPECT_TRUE(s["left_knob"].contains("output_mode"));
  // Ten rows of nine lights make 90 colours, which at 4 bytes each fill the 360 bytes of rpm_map.
  EXPECT_EQ(s["rpm_map"].size(), 10u);
  EXPECT_EQ(s["rpm_map"][0].size(), 9u);
  EXPECT_EQ(s["rpm_steps"].size(), 10u);
  EXPECT_TRUE(s["names"].contains("OUT21-28"));
}

// FromImage does not fail on a value outside a setting's range: it puts the corrected value in the
// profile's image and adds a note with the key, the value held and the value saved.
TEST(ProfileFileTest, ValuesTheStudioCorrectsAreSavedAsShownWithANote) {
  SKelvane_Flash hub;
  // Every byte not set below is then 0, which makes the number of notes exact: two for the bytes
  // set by hand and two for zeros that are themselves corrected.
  std::memset(hub.bytes(), 0, img::kSize);
  // 12 bytes per push button, two buttons skipped, then byte 1 of the third: the same place as
  // offset 145 in the pins above.
  hub.at(img::kKeys + 12 * 2 + 1) = 200;  // push button 3 input channel
  hub.at(img::kKeys + 12 * 2 + 2) = 5;    // its hold mode
  std::vector<std::string> notes;
  const Profile p = FromImage(hub, 0x0300, NowUtc(), kCodePage, &notes);
  // A hub straight from the factory holds brightness 0: shown as 50.
  EXPECT_EQ(p.image.at(img::kLedBrightness), 50);
  // 200 becomes 40, the channel which the note calls 6th Gear; the hold mode goes from 5 to 1.
  EXPECT_EQ(p.image.at(img::kKeys + 12 * 2 + 1), 40);
  EXPECT_EQ(p.image.at(img::kKeys + 12 * 2 + 2), 1);
  ASSERT_EQ(notes.size(), 4u);
  // The notes do not run in order of offset: this one, for byte 145, comes first although
  // led_brightness at byte 118 was corrected too.
  EXPECT_EQ(notes[0], "settings.push_button_3.input_channel: the hub holds 200 (not in the list); saved as "
                      "the studio shows it, 6th Gear");
  // What is saved loads again.
  EXPECT_TRUE(Parse(ToJson(p, kCodePage), kCodePage).profile);
}

// One row of the table. `edit` changes a parsed valid file in place, `message` is a part of the
// expected error, and `name` becomes the end of the test's name, so it must be unique and made of
// letters and digits.
struct BadFile {
  const char* name;
  std::function<void(Json&)> edit;
  std::string message;
};

class InvalidFileTest : public ::testing::TestWithParam<BadFile> {};

// The expected text may stand in any of the errors, not just the first, since the loader collects
// several and one edit may cause more than one.
TEST_P(InvalidFileTest, IsRefusedNamingTheKeyAndTheReason) {
  Json doc = Json::parse(ValidText());
  GetParam().edit(doc);
  const LoadResult r = Parse(doc.dump(2), kCodePage);
  EXPECT_FALSE(r.profile);
  // The message at the end reads `errors.front()`, so an empty list has to stop the test here.
  ASSERT_FALSE(r.errors.empty());
  bool found = false;
  for (const auto& e : r.errors) found = found || e.find(GetParam().message) != std::string::npos;
  EXPECT_TRUE(found) << "got: " << r.errors.front();
}

// Returns a reference, so an assignment through it changes the document itself. Indexing with a
// key that is absent adds it, which is how the unknown-key rows put theirs in.
Json& S(Json& d) { return d["settings"]; }

// The numeric rows go past what the field can store, not just past the range in the message.
// ShiftLevel uses 256 although the range is 0..10, because 11 fits in the byte and so belongs to
// the values that load and are corrected. In the same way CanId uses 65536, the first number
// beyond two bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, InvalidFileTest,
    ::testing::Values(
        BadFile{"OtherFormat", [](Json& d) { d["format"] = "something else"; }, "format: not a profile"},
        BadFile{"OtherVersion", [](Json& d) { d["format_version"] = 2; },
                "format_version: the file is version 2; this studio reads version 1"},
        BadFile{"NotAnObject", [](Json& d) { d = Json::array({1, 2}); }, "not an object"},
        BadFile{"UnknownTopKey", [](Json& d) { d["comment"] = "x"; }, "comment: unknown key"},
        BadFile{"MissingHeader", [](Json& d) { d.erase("saved_at"); }, "saved_at: missing"},
        BadFile{"BadRelease", [](Json& d) { d["firmware_release"] = "V3"; }, "firmware_release: \"V3\" is not"},
        BadFile{"UnknownKey", [](Json& d) { S(d)["push_button_1"]["colour"] = 1; },
                "settings.push_button_1.colour: unknown key"},
        BadFile{"MissingKey", [](Json& d) { S(d).erase("led_brightness"); }, "settings.led_brightness: missing"},
        BadFile{"MissingInGroup", [](Json& d) { S(d)["toggle_switch_2"].erase("down_output_channel"); },
                "settings.toggle_switch_2.down_output_channel: missing"},
        BadFile{"GroupNotObject", [](Json& d) { S(d)["names"] = "none"; }, "settings.names: must be an object"},
        BadFile{"WrongType", [](Json& d) { S(d)["led_brightness"] = "bright"; },
                "settings.led_brightness: must be a whole number from 50 to 255"},
        BadFile{"Fraction", [](Json& d) { S(d)["button_brightness"] = 120.5; },
                "settings.button_brightness: must be a whole number"},
        // Values a hub can hold but a page corrects load, to be corrected (PageRulesTest);
        // these no hub can hold.
        BadFile{"BrightnessHigh", [](Json& d) { S(d)["led_brightness"] = 256; },
                "settings.led_brightness: 256 is outside 50..255"},
        BadFile{"OutputBeyondList", [](Json& d) { S(d)["push_button_3"]["output_channel"] = "OUT 13"; },
                "settings.push_button_3.output_channel: \"OUT 13\" is not one of \"OUT 1\""},
        BadFile{"InputAsNumber", [](Json& d) { S(d)["trigger_led_4"]["input_channel"] = 3; },
                "settings.trigger_led_4.input_channel: must be one of \"Off\""},
        BadFile{"KnobChannelOfOtherMode",
                [](Json& d) {
                  // Both keys are set because the mode in the valid text comes from a random
                  // image; with only the channel changed, the row would depend on what was drawn.
                  S(d)["right_knob"]["output_mode"] = "switch";
                  S(d)["right_knob"]["output_channel"] = "AN2";
                },
                "settings.right_knob.output_channel: \"AN2\" is an analog output, but output_mode is \"switch\""},
        BadFile{"HoldWord", [](Json& d) { S(d)["push_button_2"]["hold_mode"] = "toggle"; },
                "settings.push_button_2.hold_mode: \"toggle\" is not \"press\" or \"lock\""},
        BadFile{"SaturationHigh", [](Json& d) { S(d)["trigger_led_2"]["lighting_colour"]["s"] = 256; },
                "settings.trigger_led_2.lighting_colour: s: 256 is outside 0..100"},
        BadFile{"HueNegative", [](Json& d) { S(d)["toggle_switch_1"]["trigger_colour"]["h"] = -1; },
                "settings.toggle_switch_1.trigger_colour: h: -1 is outside 0..360"},
        BadFile{"ColourExtraKey", [](Json& d) { S(d)["push_button_6"]["trigger_colour"]["r"] = 1; },
                "settings.push_button_6.trigger_colour: unknown key \"r\" in a colour"},
        BadFile{"CanRate", [](Json& d) { S(d)["can_bit_rate"] = "2Mbps"; },
                "settings.can_bit_rate: \"2Mbps\" is not one of \"1Mbps\""},
        BadFile{"Mode", [](Json& d) { S(d)["protocol_mode"] = "MOTEC"; },
                "settings.protocol_mode: \"MOTEC\" is not \"general\" or \"motec\""},
        BadFile{"CanId", [](Json& d) { S(d)["motec_can_id"] = 65536; },
                "settings.motec_can_id: 65536 is outside 0..65535"},
        BadFile{"MapRows", [](Json& d) { S(d)["rpm_map"].erase(0); }, "settings.rpm_map: must be 10 rows"},
        BadFile{"MapCell", [](Json& d) { S(d)["rpm_map"][9][8]["v"] = 256; },
                "settings.rpm_map: row 10, light 9: v: 256 is outside 0..100"},
        BadFile{"Step", [](Json& d) { S(d)["rpm_steps"][3] = 70000; },
                "settings.rpm_steps: row 4: 70000 is outside 0..65535"},
        BadFile{"ShiftLevel", [](Json& d) { S(d)["shift_level"] = 256; },
                "settings.shift_level: 256 is outside 0..10"},
        BadFile{"NameNotText", [](Json& d) { S(d)["names"]["AN1"] = 5; }, "settings.names.AN1: must be text"},
        BadFile{"OwnerCar", [](Json& d) { d["owner"]["car"] = 300; }, "owner.car: must be a whole number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFileTest, TextThatIsNotJsonOrTooLargeIsRefused) {
  LoadResult r = Parse("{\"format\": ", kCodePage);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_TRUE(r.errors[0].starts_with("not a profile: the file is not JSON")) << r.errors[0];
  // Spaces alone are not JSON either, so the single error about 1 MB shows that the size is
  // checked before the text is parsed.
  r = Parse(std::string(kMaxFileBytes + 1, ' '), kCodePage);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("1 MB"), std::string::npos);
  // Not UTF-8: JSON strings must be.
  r = Parse("{\"format\": \"\xff\"}", kCodePage);
  EXPECT_FALSE(r.profile);
}

// The valid text with the first match of `pattern` replaced.
std::string Edited(const std::string& pattern, const std::string& with) {
  const std::string text = ValidText();
  // A pattern that matches nothing returns the text unchanged; the file then loads and the test
  // using it fails, so a stale pattern does not go unnoticed. In `with`, a dollar sign would be
  // read as a reference to a match.
  return std::regex_replace(text, std::regex(pattern), with, std::regex_constants::format_first_only);
}

// Files no editor of ours writes: each is refused through LoadFile, at once,
// with where and why.
struct HostileFile {
  const char* name;
  // Puts something at `path`, or leaves it absent: the rows make text files, a folder, a named
  // pipe and nothing at all.
  std::function<void(const std::string& path)> make;
  std::string message;
};

// Binary mode keeps the bytes as given, with no translation of line ends on Windows. The temporary
// stream is closed at the end of the statement, so the file is complete when the caller goes on.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The edit is made on the text because a parsed document could not carry these cases: it holds
// neither a key given twice nor a number like 1e309. The strings are captured by value, as the
// function runs long after the table was built.
std::function<void(const std::string&)> Text(std::string pattern, std::string with) {
  return [=](const std::string& path) { Write(path, Edited(pattern, with)); };
}

class HostileFileTest : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileFileTest, IsRefusedWithTheReason) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folders.
  const auto dir = std::filesystem::temp_directory_path() / ("kelvane-hostile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "hostile.kelvane").string();
  // A failed ASSERT inside `make` leaves only that function, so the steps below still run and the
  // folder is still removed.
  GetParam().make(path);
  const LoadResult r = LoadFile(path, kCodePage);
  // Removed before the checks, so that an ASSERT which ends the test early leaves nothing behind.
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(r.profile);
  ASSERT_FALSE(r.errors.empty());
  bool found = false;
  for (const auto& e : r.errors) found = found || e.find(GetParam().message) != std::string::npos;
  EXPECT_TRUE(found) << "got: " << r.errors.front();
}

// A function rather than a list inside the macro, because the named pipe row depends on the
// platform and preprocessor conditions cannot be used within macro arguments.
std::vector<HostileFile> HostileFiles() {
  // 1e309 is beyond the largest double, about 1.8e308, and is refused as out of range.
  // 18446744073709551616 is 2^64 and -9223372036854775809 is one below -2^63: these still fit a
  // double, so they get past that check and are refused by the rule of their key. The 500000
  // brackets stay under the size limit, so it is the depth check that has to stop them.
  std::vector<HostileFile> files = {
        HostileFile{"VersionBeyondDouble", Text(R"("format_version": 1)", R"("format_version": 1e309)"),
                    "format_version: the number 1e309 is out of range"},
        HostileFile{"HueBelowDouble", Text(R"("h": \d+)", R"("h": -1e309)"),
                    "settings.push_button_1.lighting_colour.h: the number -1e309 is out of range"},
        HostileFile{"HueOf401Digits", Text(R"("h": \d+)", "\"h\": 1" + std::string(400, '0')),
                    "settings.push_button_1.lighting_colour.h: the number 1000"},
        HostileFile{"StepBeyondDouble", Text(R"("rpm_steps": \[\d+, \d+)", R"("rpm_steps": [1, 2e400)"),
                    "settings.rpm_steps[1]: the number 2e400 is out of range"},
        HostileFile{"VersionBeyondLong", Text(R"("format_version": 1)", R"("format_version": 18446744073709551616)"),
                    "format_version: missing or not a number"},
        HostileFile{"BrightnessBeyondLong", Text(R"("led_brightness": \d+)", R"("led_brightness": -9223372036854775809)"),
                    "settings.led_brightness: must be a whole number from 50 to 255"},
        HostileFile{"CarAsFraction", Text(R"("car": \d+)", R"("car": 1.5)"), "owner.car: must be a whole number"},
        HostileFile{"KeyGivenTwice", Text(R"("car": \d+)", R"("car": 1, "car": 2)"), "owner.car: the key is given twice"},
        HostileFile{"NameGivenTwice", Text(R"("OUT7": )", R"("OUT7": "a", "OUT7": )"),
                    "settings.names.OUT7: the key is given twice"},
        HostileFile{"NestedDeep", [](const std::string& path) { Write(path, std::string(500000, '[')); },
                    "not a profile: the file nests values deeper than a profile does"},
        HostileFile{"Folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "not a file"},
        HostileFile{"Missing", [](const std::string&) {}, "no such file"}};
#ifndef _WIN32
  // Opening a pipe for reading waits for a writer: the loader must not.
  files.push_back({"NamedPipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                   "not a file (a folder, a named pipe or a device)"});
#endif
  return files;
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFileTest, ::testing::ValuesIn(HostileFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// With 25 unknown keys the list holds the first 20 reasons and one closing line for the other 5.
// The reasons follow the order of the file: sorted by name, extra10 would come before extra2 and
// index 19 would not be extra19.
TEST(ProfileFileTest, ARefusalListsTwentyReasonsThenCountsTheRest) {
  std::string keys;
  for (int i = 0; i < 25; ++i) keys += "\"extra" + std::to_string(i) + "\": 0, ";
  // The new keys go directly after the opening brace, and each ends with a comma, so the first
  // real key can follow them and the text stays valid JSON.
  const LoadResult r = Parse(Edited(R"("settings": \{)", "\"settings\": {" + keys), kCodePage);
  ASSERT_EQ(r.errors.size(), kMostReasons + 1);
  EXPECT_EQ(r.errors[0], "settings.extra0: unknown key");
  EXPECT_EQ(r.errors[kMostReasons - 1], "settings.extra19: unknown key");
  EXPECT_EQ(r.errors.back(), "… and 5 more reasons");
}

TEST(ProfileFileTest, FilesSaveWholeAndLoadBack) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvane-profile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "car.kelvane").string();
  std::string error;
  ASSERT_TRUE(SaveFile(path, ValidText(), &error)) << error;
  // SaveFile writes to a temporary file beside the target and renames it; after a successful save
  // that file must be gone.
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  EXPECT_TRUE(LoadFile(path, kCodePage).profile);
  {
    // The inner block closes the stream, so all the bytes are on disk before LoadFile looks at the
    // size.
    std::ofstream big(dir / "big.kelvane");
    big << std::string(kMaxFileBytes + 10, ' ');
  }
  const LoadResult big = LoadFile((dir / "big.kelvane").string(), kCodePage);
  ASSERT_FALSE(big.errors.empty());
  EXPECT_NE(big.errors[0].find("larger than 1 MB"), std::string::npos);
  EXPECT_FALSE(LoadFile((dir / "absent.kelvane").string(), kCodePage).errors.empty());
  EXPECT_FALSE(LoadFile(dir.string(), kCodePage).errors.empty());  // a folder
  // SaveFile does not create missing folders: a path below one that does not exist is an error.
  EXPECT_FALSE(SaveFile((dir / "no" / "such.kelvane").string(), "x", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(ProfileFileTest, TheLargestFileAndLongestNameLoadOneMoreIsRefused) {
  // 49 characters are the longest name, as the field has 50 bytes and the last one stays zero.
  const std::string text = Edited(R"("OUT7": "[^"]*")", "\"OUT7\": \"" + std::string(49, 'n') + "\"");
  const LoadResult named = Parse(text, kCodePage);
  ASSERT_TRUE(named.profile) << named.errors.front();
  // Names are counted from zero, so index 6 is OUT7.
  EXPECT_EQ(NameBytes(named.profile->image, img::NameOffset(6)), std::string(49, 'n'));
  std::string largest = text;
  // Padding to exactly kMaxFileBytes tests the limit itself: that size loads, and one more space
  // is refused.
  largest.resize(kMaxFileBytes, ' ');  // JSON allows white space after the object
  EXPECT_TRUE(Parse(largest, kCodePage).profile);
  EXPECT_FALSE(Parse(largest + " ", kCodePage).profile);
}

// Covers the ways a save can meet something already in place: an old profile, a leftover temporary
// file, a folder or pipe where the temporary file should go, and a pipe as the target. Where the
// save is refused, the earlier profile must still load.
TEST(ProfileFileTest, SavingOverAProfileReplacesItWhole) {
  namespace fs = std::filesystem;
  const auto dir = fs::temp_directory_path() / ("kelvane-save-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "car.kelvane").string(), link = (dir / "linked.kelvane").string();
  std::string error, note;
  Write(path, "old text");
#ifndef _WIN32
  ::chmod(path.c_str(), 0600);
  fs::create_hard_link(path, link);  // a second name for the old file keeps the old text
#endif
  // A save ended between its write and its rename left its temporary file.
  Write(path + ".part", "half");
  ASSERT_TRUE(SaveFile(path, ValidText(), &error, &note)) << error;
  EXPECT_EQ(note, "removed " + path + ".part, left by a save that did not finish");
  EXPECT_FALSE(fs::exists(path + ".part"));
  EXPECT_TRUE(LoadFile(path, kCodePage).profile);
#ifndef _WIN32
  // The path now names a new file, yet it must keep the mode 0600 of the one it replaced, or a
  // private profile would become readable to others.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream old(link);
  // Had the save written into the old file instead of replacing it, this second name would show
  // the new text.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old text");
#endif
  // A save that fails leaves the file as it was.
  note.clear();
  // A folder in the place of the temporary file makes the save fail before the target is touched.
  // "new text" is not a profile, so the load that follows succeeds only if the old content is
  // still there.
  fs::create_directory(path + ".part");
  EXPECT_FALSE(SaveFile(path, "new text", &error, &note));
  EXPECT_TRUE(LoadFile(path, kCodePage).profile);
  fs::remove(path + ".part");
  ASSERT_TRUE(SaveFile(path, ValidText(), &error, &note));
  EXPECT_EQ(note, "") << "no temporary file was left";
#ifndef _WIN32
  // A named pipe as the file or in the temporary file's place: refused at once
  // (opening the second for writing would wait for a reader), the pipe kept.
  for (const std::string& pipe : {path + ".part", (dir / "pipe.kelvane").string()}) {
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The first pipe stands where the temporary file of `path` would go, so `path` is what gets
    // saved; the second is itself the target. In both cases the error names the pipe, not the file
    // asked for.
    const std::string target = pipe.ends_with(".part") ? path : pipe;
    EXPECT_FALSE(SaveFile(target, ValidText(), &error, &note)) << pipe;
    EXPECT_EQ(error, "cannot write " + pipe + ": not a file (a folder, a named pipe or a device)");
    EXPECT_TRUE(fs::is_fifo(pipe));
    fs::remove(pipe);
  }
  EXPECT_TRUE(LoadFile(path, kCodePage).profile);
#endif
  fs::remove_all(dir);
}

// Saved, replaced and loaded under names the ANSI code page cannot hold;
// the folder then holds the file under its own name and nothing else.
TEST(ProfileFileTest, NamesInAnyScriptSaveLoadAndKeepTheirName) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("kelvane-names-" + std::to_string(::getpid()));
  std::mt19937 rng(7);
  // One generator serves all the paths, so each file is compared with the image drawn for it.
  for (const std::string& relative : test_paths::UnicodeProfilePaths()) {
    SCOPED_TRACE(relative);
    const std::string path = PathText(base) + "/" + relative;
    const fs::path native = FsPath(path);
    fs::create_directories(native.parent_path());
    const SKelvane_Flash hub = profile_test::RandomImage(rng);
    const std::string text = ToJson(FromImage(hub, 0x0300, NowUtc(), kCodePage), kCodePage);
    std::string error;
    // SaveFile writes the text without checking that it is a profile. As "{}" would not load, the
    // LoadFile below proves that the second save took its place.
    ASSERT_TRUE(SaveFile(path, "{}", &error)) << error;
    ASSERT_TRUE(SaveFile(path, text, &error)) << error;  // over the first
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(native.parent_path()))
      names.push_back(PathText(entry.path().filename()));
    // Exactly one entry: a leftover temporary file or a second file under a garbled name would
    // show up here. This needs every path in the list to have a folder of its own, as the files
    // stay until the end.
    EXPECT_EQ(names, std::vector<std::string>{PathText(native.filename())});
    const LoadResult r = LoadFile(path, kCodePage);
    ASSERT_TRUE(r.profile) << (r.errors.empty() ? "" : r.errors[0]);
    for (const Key& k : Keys()) EXPECT_TRUE(Same(k, r.profile->image, hub)) << k.Path();
    EXPECT_EQ(ReadRegularFile(path, kMaxFileBytes).status, FileStatus::kRead);
    const LoadResult absent = LoadFile(path + ".old", kCodePage);
    ASSERT_EQ(absent.errors.size(), 1u);
    // `rfind` with position 0 tests for a prefix: the message has to begin with the path exactly
    // as it was given, whatever its script.
    EXPECT_EQ(absent.errors[0].rfind(path + ".old: no such file", 0), 0u) << absent.errors[0];
  }
  fs::remove_all(base);
}

}  // namespace

namespace {

// The serial is optional but not unchecked: given as text it survives loading and saving, left out
// it loads as an empty string, and given as a number the file is refused.
TEST(ProfileFileTest, TheHubsSerialIsKeptAndOlderFilesWithoutItLoad) {
  auto doc = Json::parse(ValidText());
  doc["hub_serial"] = "0001A2";
  const LoadResult with = Parse(doc.dump(), kCodePage);
  ASSERT_TRUE(with.profile);
  EXPECT_EQ(with.profile->header.hub_serial, "0001A2");
  // Writes the loaded profile out again, which shows that ToJson carries the serial on and does
  // not drop it at the next save.
  EXPECT_EQ(Json::parse(ToJson(*with.profile, kCodePage))["hub_serial"], "0001A2");
  doc.erase("hub_serial");
  const LoadResult older = Parse(doc.dump(), kCodePage);
  ASSERT_TRUE(older.profile) << older.errors.front();
  EXPECT_EQ(older.profile->header.hub_serial, "");
  doc["hub_serial"] = 12;
  ASSERT_FALSE(Parse(doc.dump(), kCodePage).profile);
}

}  // namespace
