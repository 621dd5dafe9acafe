// The studio's type. Its panels name the families of Source Han Sans SC; where
// those are not installed, Noto Sans CJK SC (Debian: fonts-noto-cjk), the same
// design, stands in for them, so Chinese texts never fall back to a font
// without Chinese glyphs.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The families the panels set.
inline const QString kStudioFamily = QStringLiteral("Source Han Sans SC");
inline const QString kStudioFamilyNormal = QStringLiteral("Source Han Sans SC Normal");
inline const QString kStudioFamilyMedium = QStringLiteral("Source Han Sans SC Medium");
// The installed family that stands in for them: on Windows the system's own
// Simplified Chinese font; on Linux Noto Sans CJK SC, from the package named.
#ifdef _WIN32
inline const QString kStandInFamily = QStringLiteral("Microsoft YaHei");
#else
inline const QString kStandInFamily = QStringLiteral("Noto Sans CJK SC");
#endif
// Every stand-in, in order: on Windows Noto Sans CJK SC follows, for a PC
// where the user has installed it.
#ifdef _WIN32
inline const QStringList kStandInFamilies = {kStandInFamily, QStringLiteral("Noto Sans CJK SC")};
#else
inline const QStringList kStandInFamilies = {kStandInFamily};
#endif
inline const char kStandInPackage[] = "fonts-noto-cjk";

struct FontPlan {
  struct Substitution {
    QString family;           // a family the panels name that is not installed
    QStringList substitutes;  // installed families that take its place, in order
  };
  QList<Substitution> substitutions;
  bool has_chinese = false;  // the original or the stand-in is installed
  QString warning;           // empty, or what to print when neither is
};

// What to substitute, given the installed families (QFontDatabase::families()).
// Family names compare case-insensitively, as the font database does.
FontPlan PlanFontSubstitutions(const QStringList& installed);

// Applies the plan for the running application's font database; prints the
// plan's warning to stderr. Call once, after the application object exists.
void InstallFontSubstitutions();

// The weight to ask for: Medium where the family has a medium face, else the
// next heavier face (Noto Sans CJK SC of fonts-noto-cjk has only Regular and
// Bold), so that medium captions still stand out from normal ones.
QFont::Weight StudioWeight(QFont::Weight wanted, const QStringList& styles);

// A font of the studio's type: the Medium family from QFont::Medium up, the
// Normal family below.
QFont StudioFont(double pointSize, QFont::Weight weight = QFont::Normal);
