// The function lists, the field codes a choice is sent with, and the range
// rule that corrects stored positions beyond their lists.
#include <gtest/gtest.h>

#include <optional>

#include "device/SKelvane_Flash.h"
#include "editor/rules/FunctionLists.h"
#include "editor/rules/Inputs.h"
#include "editor/widgets/ListTexts.h"

using functions::Correction;
using functions::Field;

// The list sizes set the highest position the range rule lets through: 12 outputs end at 11 and 41
// inputs end at 40. Position 0 of the input list is "Off", so "IN 1" sits at 1, while "OUT 1" sits
// at 0.
TEST(FunctionLists, StartUpTexts) {
  const QStringList out = functions::DefaultOutputList();
  ASSERT_EQ(out.size(), 12);
  EXPECT_EQ(out[0], "OUT 1");
  EXPECT_EQ(out[4], "OUT 5");
  EXPECT_EQ(out[11], "OUT 12");

  const QStringList in = functions::DefaultInputList();
  ASSERT_EQ(in.size(), 41);
  EXPECT_EQ(in[0], "Off");
  EXPECT_EQ(in[1], "IN 1");
  EXPECT_EQ(in[12], "IN 12");
  EXPECT_EQ(in[13], "Launch Control Enabled");
  EXPECT_EQ(in[30], "Coming Soon 4");
  EXPECT_EQ(in[33], "Reverse Gear");
  EXPECT_EQ(in[35], "1st Gear");
  EXPECT_EQ(in[40], "6th Gear");

  EXPECT_EQ(functions::DefaultKnobAnalogList(), QStringList({"AN1", "AN2"}));
  EXPECT_EQ(functions::DefaultKnobSwitchList(), QStringList({"OUT13-20", "OUT21-28"}));
  EXPECT_EQ(functions::CanRateList(), QStringList({"1Mbps", "500kbps", "250k", "125k", "100k"}));
}

// One choice on the page: n is the control's number, id tells which of its lists was used, and
// field is the expected byte offset and code, or empty when that control has no such list.
struct FieldCase {
  const char* what;
  int n;
  int id;
  std::optional<Field> field;
  // GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw
  // bytes of the struct.
  friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.what; }
};

class FunctionFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FunctionFieldTest, WritesItsByteWithItsCode) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(functions::FunctionField(c.n, c.id), c.field) << c.what;
}

// Button and toggle records are 12 bytes apart, so button 18 starts at 120 + 5 * 12 = 180 and its
// second list writes 181. Knob records are 2 bytes apart and trigger LED records 10, which puts
// LED 34 at 216 + 3 * 10 = 246. The code equals the list id except for a knob's second list: both
// knob lists write the same byte with code 0. For the paddles the list id picks the byte,
// whichever paddle is selected.
INSTANTIATE_TEST_SUITE_P(
    Choices, FunctionFieldTest,
    testing::Values(FieldCase{"button 13 output", 13, 0, Field{120, 0}},
                    FieldCase{"button 18 input channel", 18, 1, Field{181, 1}},
                    FieldCase{"button has no third list", 13, 2, std::nullopt},
                    FieldCase{"toggle 20 up", 20, 0, Field{204, 0}},
                    FieldCase{"toggle 20 down", 20, 1, Field{205, 1}},
                    FieldCase{"toggle 20 input channel", 20, 2, Field{206, 2}},
                    FieldCase{"toggle has no fourth list", 19, 3, std::nullopt},
                    FieldCase{"left paddle list from the right paddle", 22, 0, Field{260, 0}},
                    FieldCase{"right paddle list from the left paddle", 21, 1, Field{261, 1}},
                    FieldCase{"knob 24 analog list", 24, 0, Field{258, 0}},
                    FieldCase{"knob 23 switch list sends code 0", 23, 1, Field{256, 0}},
                    FieldCase{"trigger LED 31", 31, 0, Field{216, 0}},
                    FieldCase{"trigger LED 34", 34, 0, Field{246, 0}},
                    FieldCase{"trigger LED has one list", 32, 1, std::nullopt},
                    FieldCase{"nothing selected", 0, 0, std::nullopt},
                    FieldCase{"RPM page", 46, 0, std::nullopt},
                    FieldCase{"knob ring is no input", 25, 0, std::nullopt},
                    FieldCase{"negative id", 13, -1, std::nullopt}));

// A button keeps hold at byte 2 of its record and effect at byte 3, but the codes run the other
// way round. Button 15 starts at 144, so hold is 146 with code 3; button 13 starts at 120, so
// effect is 123 with code 2.
TEST(FunctionLists, EffectAndHoldFields) {
  EXPECT_EQ(functions::EffectField(13), (Field{123, 2}));  // button: effect is code 2
  EXPECT_EQ(functions::EffectField(19), (Field{195, 3}));
  EXPECT_EQ(functions::EffectField(32), (Field{227, 1}));
  EXPECT_EQ(functions::EffectField(24), (Field{259, 1}));  // knob output mode
  EXPECT_EQ(functions::EffectField(21), std::nullopt);
  EXPECT_EQ(functions::EffectField(46), std::nullopt);
  EXPECT_EQ(functions::HoldField(15), (Field{146, 3}));    // button: hold is code 3
  EXPECT_EQ(functions::HoldField(19), std::nullopt);
}

// A Correction reads as value, control number, code: {40, 13, 1} tells the hub that the second
// list of button 13 now stands at 40.
struct RangeCase {
  const char* what;
  std::vector<functions::RangeCheck> checks;
  std::vector<std::pair<std::size_t, uint8_t>> stored;  // bytes before the refresh
  std::vector<std::pair<std::size_t, uint8_t>> shown;   // bytes after it
  std::vector<Correction> sent;
  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.what; }
};

class RangeRuleTest : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeRuleTest, CorrectsAndTellsTheHub) {
  const RangeCase& c = GetParam();
  SKelvane_Flash image;
  for (auto [offset, v] : c.stored) image.at(offset) = v;
  // Copied once the stored bytes are in, so the comparison below sees just what the rule itself
  // changed.
  const SKelvane_Flash before = image;
  EXPECT_EQ(functions::ApplyRangeRule(image.bytes(), c.checks), c.sent) << c.what;
  for (auto [offset, v] : c.shown) EXPECT_EQ(image.at(offset), v) << c.what << " at " << offset;
  // Nothing outside the checked bytes moves.
  for (std::size_t i = 0; i < img::kSize; ++i) {
    bool checked = false;
    for (auto& k : c.checks) checked |= k.offset == i;
    if (!checked) {
      ASSERT_EQ(image.at(i), before.at(i)) << c.what << " at " << i;
    }
  }
}

// A position beyond its list goes to the last entry, not to 0. Toggle 20 with 3, 12, 41 keeps 3,
// while 12 becomes 11 and 41 becomes 40, giving two corrections in byte order. The check functions
// count from 0 within their kind, so ButtonChecks(5) reports control 18. Bytes already in range
// give an empty list, and nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    Refreshes, RangeRuleTest,
    testing::Values(
        RangeCase{"button 0 input channel 200", functions::ButtonChecks(0), {{120, 11}, {121, 200}},
                  {{120, 11}, {121, 40}}, {{40, 13, 1}}},
        RangeCase{"button 5 output 12", functions::ButtonChecks(5), {{180, 12}, {181, 40}},
                  {{180, 11}, {181, 40}}, {{11, 18, 0}}},
        RangeCase{"toggle 20 with 3, 12, 41", functions::ToggleChecks(1), {{204, 3}, {205, 12}, {206, 41}},
                  {{204, 3}, {205, 11}, {206, 40}}, {{11, 20, 1}, {40, 20, 2}}},
        RangeCase{"toggle 19 all 255", functions::ToggleChecks(0), {{192, 255}, {193, 255}, {194, 255}},
                  {{192, 11}, {193, 11}, {194, 40}}, {{11, 19, 0}, {11, 19, 1}, {40, 19, 2}}},
        RangeCase{"both paddles", functions::PaddleChecks(), {{260, 12}, {261, 99}},
                  {{260, 11}, {261, 11}}, {{11, 21, 0}, {11, 22, 0}}},
        RangeCase{"knob 24 channel and mode", functions::KnobChecks(1), {{258, 2}, {259, 7}},
                  {{258, 1}, {259, 1}}, {{1, 24, 0}, {1, 24, 1}}},
        RangeCase{"knob 23 in range", functions::KnobChecks(0), {{256, 1}, {257, 0}},
                  {{256, 1}, {257, 0}}, {}},
        RangeCase{"trigger LED 34", functions::TriggerLedChecks(3), {{246, 41}}, {{246, 40}}, {{40, 34, 0}}},
        RangeCase{"hold and effect bytes are not checked", functions::ButtonChecks(2),
                  {{146, 9}, {147, 200}}, {{146, 9}, {147, 200}}, {}}));

// Five bit rates make 4 the last position. The function returns the resulting position instead of
// a Correction list, so the caller is handed nothing to send.
TEST(FunctionLists, CanRateAbove4BecomesFourAndIsNotSent) {
  SKelvane_Flash image;
  image.at(img::kCanRate) = 7;
  EXPECT_EQ(functions::CorrectCanRate(image.bytes()), 4);
  EXPECT_EQ(image.at(img::kCanRate), 4);
  image.at(img::kCanRate) = 2;
  EXPECT_EQ(functions::CorrectCanRate(image.bytes()), 2);
}

// The true flag selects the trigger colour, 4 bytes after the lighting one: button 13 has 120 + 4
// = 124 and 120 + 8 = 128. Trigger LED records start their colours at byte 2, so LED 34 gives 246
// + 2 + 4 = 252. A knob has no colour and yields 0. The value is the colour's fourth byte, 128 + 3
// = 131. LED numbers are the control number less 13, with -1 for a control that has no LED, such
// as paddle 22.
TEST(Inputs, RecordsColoursAndLeds) {
  using inputs::ColorOffset;
  EXPECT_EQ(ColorOffset(13, false), 124u);
  EXPECT_EQ(ColorOffset(13, true), 128u);
  EXPECT_EQ(ColorOffset(15, true), 152u);
  EXPECT_EQ(ColorOffset(20, false), 208u);
  EXPECT_EQ(ColorOffset(20, true), 212u);
  EXPECT_EQ(ColorOffset(32, false), 228u);
  EXPECT_EQ(ColorOffset(34, true), 252u);
  EXPECT_EQ(ColorOffset(23, true), 0u);
  EXPECT_EQ(inputs::ValueOffset(13, true), 131u);
  EXPECT_EQ(inputs::ValueOffset(19, false), 199u);
  EXPECT_EQ(inputs::LedOf(20), 7);
  EXPECT_EQ(inputs::LedOf(31), 18);
  EXPECT_EQ(inputs::LedOf(22), -1);
  EXPECT_EQ(inputs::RecordOffset(24), 258u);
  EXPECT_EQ(inputs::RecordOffset(22), 261u);
  EXPECT_EQ(inputs::KindOf(46), inputs::Kind::kRpmBar);
  EXPECT_EQ(inputs::KindOf(27), inputs::Kind::kNone);
}
