#include "shell/widgets/Fonts.h"

#include <QFontDatabase>

#include <cstdio>

namespace {

bool Installed(const QStringList& installed, const QString& family) {
  return installed.contains(family, Qt::CaseInsensitive);
}

// The family that actually draws the studio's type, for weight decisions.
QString DrawingFamily() {
  const QStringList installed = QFontDatabase::families();
  for (const QString& f : QStringList{kStudioFamilyMedium, kStudioFamily} + kStandInFamilies)
    if (Installed(installed, f)) return f;
  return kStandInFamily;
}

}  // namespace

FontPlan PlanFontSubstitutions(const QStringList& installed) {
  FontPlan plan;
  QStringList present;
  for (const QString& f : QStringList{kStudioFamily} + kStandInFamilies)
    if (Installed(installed, f)) present << f;
  // The Normal or Medium family alone also counts, though neither is offered as a substitute.
  plan.has_chinese = !present.isEmpty() || Installed(installed, kStudioFamilyNormal) ||
                     Installed(installed, kStudioFamilyMedium);
  for (const QString& f : {kStudioFamily, kStudioFamilyNormal, kStudioFamilyMedium}) {
    if (Installed(installed, f) || present.isEmpty()) continue;
    plan.substitutions.append({f, present});
  }
  if (!plan.has_chinese) {
#ifdef _WIN32
    plan.warning = QStringLiteral(
                       "kelvane: neither \"%1\" nor \"%2\" is installed, so Chinese texts cannot be shown; "
                       "add Windows' Chinese (Simplified) supplemental fonts.")
                       .arg(kStudioFamily, kStandInFamily);
#else
    plan.warning = QStringLiteral(
                       "kelvane: neither \"%1\" nor \"%2\" is installed, so Chinese texts cannot be shown; "
                       "install the package %3 (apt-get install %3).")
                       .arg(kStudioFamily, kStandInFamily, QString::fromLatin1(kStandInPackage));
#endif
  }
  return plan;
}

void InstallFontSubstitutions() {
  const FontPlan plan = PlanFontSubstitutions(QFontDatabase::families());
  for (const FontPlan::Substitution& s : plan.substitutions) QFont::insertSubstitutions(s.family, s.substitutes);
  if (!plan.warning.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(plan.warning));
}

QFont::Weight StudioWeight(QFont::Weight wanted, const QStringList& styles) {
  // Only Medium is adjusted; other weights pass unchanged. With the styles Regular and Bold,
  // Medium becomes DemiBold, the value returned whichever heavier face was found.
  if (wanted != QFont::Medium) return wanted;
  if (styles.contains(QStringLiteral("Medium"), Qt::CaseInsensitive)) return QFont::Medium;
  for (const char* heavier : {"DemiBold", "SemiBold", "Bold"})
    if (styles.contains(QLatin1String(heavier), Qt::CaseInsensitive)) return QFont::DemiBold;
  return QFont::Medium;
}

QFont StudioFont(double pointSize, QFont::Weight weight) {
  // Bold also takes the Medium family name, but keeps its own weight through StudioWeight.
  const bool medium = weight >= QFont::Medium;
  QFont font;
  // The named family first; the others carry the glyphs if substitution has
  // not been installed (in a test, for instance).
  font.setFamilies(QStringList{medium ? kStudioFamilyMedium : kStudioFamilyNormal, kStudioFamily} + kStandInFamilies);
  font.setPointSizeF(pointSize);
  font.setWeight(StudioWeight(weight, QFontDatabase::styles(DrawingFamily())));
  return font;
}
