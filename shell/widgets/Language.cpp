/*
 * Chooses the interface language, remembers it and switches the application's translator. Names
 * from the option or the settings file pass through Normalise, so the rest handles just the two
 * known codes or an empty string, which means no usable choice. Install keeps the translator and
 * the current name in function-local statics, which Current reads back.
 */
#include "shell/widgets/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>
#include <memory>

#include "shell/widgets/Resources.h"

namespace language {
namespace {

std::unique_ptr<QTranslator>& Installed() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

QString& CurrentName() {
  static QString name = QString::fromLatin1(kEnglish);
  return name;
}

constexpr char kKey[] = "language";

}  // namespace

QString Normalise(const QString& name) {
  QString n = name.trimmed();
  n.replace(u'-', u'_');
  // Any Chinese variant ends up as the one translation: "zh-TW" becomes "zh_TW", matches "zh_" and
  // gives "zh_CN". A word such as "english" matches nothing and gives an empty string.
  if (n.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0 || n.startsWith(QLatin1String("zh_"), Qt::CaseInsensitive))
    return QString::fromLatin1(kChinese);
  if (n.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0 || n.startsWith(QLatin1String("en_"), Qt::CaseInsensitive) ||
      n == QLatin1String("C") || n == QLatin1String("POSIX"))
    return QString::fromLatin1(kEnglish);
  return {};
}

QString ForLocale(const QLocale& locale) {
  return locale.language() == QLocale::Chinese ? QString::fromLatin1(kChinese) : QString::fromLatin1(kEnglish);
}

QString Choose(const QString& option, const QSettings* remembered, const QLocale& locale) {
  if (const QString o = Normalise(option); !o.isEmpty()) return o;
  if (remembered)
    if (const QString r = Remembered(*remembered); !r.isEmpty()) return r;
  return ForLocale(locale);
}

QString SettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.ini");
}

void Remember(QSettings& settings, const QString& lang) {
  // An unknown name is stored empty, which Remembered later reports as no choice.
  settings.setValue(QLatin1String(kKey), Normalise(lang));
  settings.sync();
}

QString Remembered(const QSettings& settings) { return Normalise(settings.value(QLatin1String(kKey)).toString()); }

QStringList TranslationDirs() {
  QStringList dirs;
  for (const QString& d : resources::DataDirs()) dirs << QDir(d).filePath(QStringLiteral("translations"));
  return dirs;
}

bool Install(const QString& lang) {
  const QString want = Normalise(lang).isEmpty() ? QString::fromLatin1(kEnglish) : Normalise(lang);
  auto& translator = Installed();
  if (translator) {
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
  }
  // Set before loading, so a failed load leaves Current() saying English, which is what is then
  // shown.
  CurrentName() = QString::fromLatin1(kEnglish);
  if (want == QLatin1String(kEnglish)) return true;
  auto loaded = std::make_unique<QTranslator>();
  for (const QString& dir : TranslationDirs()) {
    if (loaded->load(QStringLiteral("kelvane_") + want, dir)) {
      QCoreApplication::installTranslator(loaded.get());
      // The application does not own installed translators, so the static pointer keeps this one
      // alive; moving it leaves the installed address unchanged.
      translator = std::move(loaded);
      CurrentName() = want;
      return true;
    }
  }
  return false;
}

QString Current() { return CurrentName(); }

}  // namespace language
