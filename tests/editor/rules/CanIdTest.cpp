// The CAN ID in decimal and hex, with a warning beyond 11 bits, and the bit
// rate's name.
#include "editor/rules/CanId.h"

#include <gtest/gtest.h>

namespace {

struct IdCase {
  uint16_t id;
  const char* text;
  bool warned;
};

TEST(CanId, DecimalHexAndWarning) {
  const IdCase cases[] = {
      {0, "0 = 0x000", false},          {7, "7 = 0x007", false},
      {512, "512 = 0x200", false},      {0x7FF, "2047 = 0x7FF", false},  // the largest standard ID
      {0x800, "2048 = 0x800", true},    {32767, "32767 = 0x7FFF", true},
      {65535, "65535 = 0xFFFF", true},  // a value only the hub can report
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(can::IdText(c.id), c.text);
    const std::string warning = can::IdWarning(c.id);
    EXPECT_EQ(!warning.empty(), c.warned) << c.id;
    if (c.warned) {
      EXPECT_NE(warning.find("0x7FF"), std::string::npos) << warning;
    }
  }
}

TEST(CanId, BitRateNames) {
  EXPECT_EQ(can::BitRateText(0), "1Mbps");
  EXPECT_EQ(can::BitRateText(1), "500kbps");
  EXPECT_EQ(can::BitRateText(4), "100k");
  EXPECT_EQ(can::BitRateText(9), "unknown (9)");
}

}  // namespace
