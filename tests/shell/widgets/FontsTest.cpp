/*
 * Checks font choice first on made-up lists, then on the machine's own fonts. The PlanCases and
 * WeightCases tables pass family and style names to PlanFontSubstitutions and StudioWeight and
 * compare the answers, whatever is installed. The InstalledFonts tests apply the substitutions
 * once for the suite, then ask Qt which font each request resolves to and whether it has a Chinese
 * glyph, so they need a font that has one.
 */
#include "shell/widgets/Fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>

#include <ostream>

namespace {

// ---- PlanFontSubstitutions ----

struct PlanCase {
  const char* what;
  QStringList installed;
  QStringList substituted;  // families that get substitutes
  QStringList substitutes;  // what each of them gets
  bool has_chinese;
};

// gtest prints a failing parameter through this operator; without it the report would show raw
// bytes.
std::ostream& operator<<(std::ostream& o, const PlanCase& c) { return o << c.what; }

class PlanCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanCases, SubstitutesOnlyMissingFamiliesWithInstalledOnes) {
  const PlanCase& c = GetParam();
  const FontPlan plan = PlanFontSubstitutions(c.installed);
  QStringList families;
  for (const FontPlan::Substitution& s : plan.substitutions) {
    families << s.family;
    // One expected list serves every family in the plan, so all of them must get the same
    // substitutes in the same order.
    EXPECT_EQ(s.substitutes, c.substitutes) << qPrintable(s.family);
  }
  // List equality includes order and repeats: the plan must name each missing family once, in the
  // table's order.
  EXPECT_EQ(families, c.substituted);
  EXPECT_EQ(plan.has_chinese, c.has_chinese);
  if (c.has_chinese) {
    EXPECT_TRUE(plan.warning.isEmpty());
  } else {
#ifdef _WIN32
    EXPECT_TRUE(plan.warning.contains(kStandInFamily)) << qPrintable(plan.warning);
    EXPECT_FALSE(plan.warning.contains(QLatin1String("apt-get"))) << qPrintable(plan.warning);
#else
    EXPECT_TRUE(plan.warning.contains(QLatin1String("fonts-noto-cjk"))) << qPrintable(plan.warning);
#endif
  }
}

const QString kNormal = kStudioFamilyNormal, kMedium = kStudioFamilyMedium;

INSTANTIATE_TEST_SUITE_P(
    Installs, PlanCases,
    ::testing::Values(
        PlanCase{"only the stand-in", {"DejaVu Sans", kStandInFamily},
                 {kStudioFamily, kNormal, kMedium}, {kStandInFamily}, true},
        PlanCase{"names compare without case", {kStandInFamily.toLower()},
                 {kStudioFamily, kNormal, kMedium}, {kStandInFamily}, true},
        PlanCase{"the original family with its weights as styles", {"Source Han Sans SC", kStandInFamily},
                 {kNormal, kMedium}, {"Source Han Sans SC", kStandInFamily}, true},
        PlanCase{"the original's weights as families of their own", {kNormal, kMedium}, {}, {}, true},
        PlanCase{"no font with Chinese glyphs", {"DejaVu Sans", "Liberation Serif"}, {}, {}, false}));

// ---- StudioWeight ----

struct WeightCase {
  QFont::Weight wanted;
  QStringList styles;
  // The weight to request from Qt, which may differ from the wanted one.
  QFont::Weight asked;
};

std::ostream& operator<<(std::ostream& o, const WeightCase& c) {
  return o << int(c.wanted) << " from " << qPrintable(c.styles.join(','));
}

class WeightCases : public ::testing::TestWithParam<WeightCase> {};

TEST_P(WeightCases, MediumFallsToTheNextHeavierFace) {
  EXPECT_EQ(StudioWeight(GetParam().wanted, GetParam().styles), GetParam().asked);
}

// Medium turns into DemiBold only where Medium is missing and Bold is there; with Regular alone
// there is no heavier face to reach, so it stays Medium. Normal and Bold pass through.
INSTANTIATE_TEST_SUITE_P(
    Faces, WeightCases,
    ::testing::Values(WeightCase{QFont::Medium, {"Regular", "Medium", "Bold"}, QFont::Medium},
                      WeightCase{QFont::Medium, {"Regular", "Bold"}, QFont::DemiBold},
                      WeightCase{QFont::Medium, {"Regular"}, QFont::Medium},
                      WeightCase{QFont::Normal, {"Regular", "Bold"}, QFont::Normal},
                      WeightCase{QFont::Bold, {"Regular", "Bold"}, QFont::Bold}));

// ---- the real font database ----

constexpr char16_t kChineseGlyph = u'\u8BBE';  // "设", as in "设置"

class InstalledFonts : public ::testing::Test {
 protected:
  // Runs once, before the suite's first test, so the fonts built in the tests already see the
  // substitutions.
  static void SetUpTestSuite() { InstallFontSubstitutions(); }
  void SetUp() override {
    // FAIL in SetUp is fatal, so gtest leaves out the test body and the report names the package
    // to install instead of a missing glyph.
    if (!PlanFontSubstitutions(QFontDatabase::families()).has_chinese)
      FAIL() << "no font with Chinese glyphs: install " << kStandInPackage;
  }
};

TEST_F(InstalledFonts, EveryStudioFamilyDrawsChinese) {
  for (const QString& family : {kStudioFamily, kStudioFamilyNormal, kStudioFamilyMedium}) {
    const QFont font(family, 12);
    EXPECT_TRUE(QFontMetrics(font).inFont(QChar(kChineseGlyph)))
        << qPrintable(family) << " resolves to " << qPrintable(QFontInfo(font).family());
  }
}

TEST_F(InstalledFonts, StudioFontDrawsChineseAndMediumStandsOut) {
  const QFont normal = StudioFont(12), medium = StudioFont(12, QFont::Medium);
  EXPECT_TRUE(QFontMetrics(normal).inFont(QChar(kChineseGlyph))) << qPrintable(QFontInfo(normal).family());
  EXPECT_TRUE(QFontMetrics(medium).inFont(QChar(kChineseGlyph))) << qPrintable(QFontInfo(medium).family());
  // QFontInfo reports the font actually matched. Comparing the QFont weights would pass even if
  // both requests ended at the same face.
  EXPECT_GT(QFontInfo(medium).weight(), QFontInfo(normal).weight());
  // A size cut to a whole number on the way would come back as 10.
  EXPECT_DOUBLE_EQ(StudioFont(10.5).pointSizeF(), 10.5);
}

}  // namespace
