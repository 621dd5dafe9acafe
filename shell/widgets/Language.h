// The language of the interface: English (the texts in the code) or
// Chinese (zh_CN, translations/kelvane_zh_CN.qm beside the program or in
// share/kelvane). Chosen by --lang, else the one remembered in the user's
// config folder, else the system locale (zh_* gives Chinese).
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QSettings;

namespace language {

inline constexpr char kEnglish[] = "en";
inline constexpr char kChinese[] = "zh_CN";

// "zh_CN" or "en" for a --lang value or a remembered one ("zh", "zh_CN",
// "zh-CN", "en", "en_GB"...); empty for anything else.
QString Normalise(const QString& name);
// The language a locale gets: Chinese for every zh_* locale.
QString ForLocale(const QLocale& locale);
// --lang first (given, it must be valid), then the remembered choice, then the locale.
QString Choose(const QString& option, const QSettings* remembered, const QLocale& locale = QLocale::system());

// The user's settings file of the studio (QSettings in the config folder).
QString SettingsPath();
void Remember(QSettings& settings, const QString& lang);
QString Remembered(const QSettings& settings);

// Installs the translation of `lang` into the application (or removes it for
// English); false when its .qm could not be loaded (the studio stays English).
bool Install(const QString& lang);
// The language installed now.
QString Current();
// Where the .qm files are looked for.
QStringList TranslationDirs();

}  // namespace language
