/*
 * Takes the program from its command line to a running main window and on to an exit code.
 * RunStudio ends older instances, creates the QApplication, readies pictures, colour slots and
 * language, builds the window and enters the event loop. From the picture check to the end of the
 * loop it runs inside one try block, so an exception there ends in ReportStartupFailure and exit
 * code 1. LanguageOption stands apart from that path and only reads an argument list.
 */
#include "shell/Studio.h"

#include "device/HubLock.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "lights/color/ColorSlots.h"
#include "shell/Process.h"
#include "shell/ProfileSession.h"
#ifndef _WIN32
#include "shell/EndRequest.h"
#endif
#include "shell/widgets/Accessible.h"
#include "shell/widgets/Fonts.h"
#include "shell/widgets/Language.h"
#include "shell/widgets/Resources.h"

void ReportStartupFailure(const std::string& why) {
  std::fprintf(stderr, "The Kelvane studio cannot start: %s\n", why.c_str());
  const QString platform = QGuiApplication::platformName();
  // A widget needs an application object, hence the qApp test. On "offscreen" and "minimal" nobody
  // could close the modal box, and the call would block for ever.
  if (qApp && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
    QMessageBox::critical(nullptr, QStringLiteral("KELVANE"),
                          QStringLiteral("The Kelvane studio cannot start.\n\n") + QString::fromStdString(why));
}

QString LanguageOption(const QStringList& args, bool* valid) {
  QString value;
  bool given = false;
  // Starts at 1 because args[0] is the program. The last option wins: "--lang en --lang=zh_CN"
  // gives "zh_CN".
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--lang")) {
      given = true;
      value = i + 1 < args.size() ? args[i + 1] : QString();
    } else if (args[i].startsWith(QLatin1String("--lang="))) {
      given = true;
      // Skips the seven characters of "--lang=", so "--lang=en" leaves "en".
      value = args[i].mid(7);
    }
  }
  if (valid) *valid = !given || !language::Normalise(value).isEmpty();
  return given ? value : QString();
}

int RunStudio(int argc, char** argv, StudioSetup setup) {
  // The new instance replaces any older one of this same program.
  const bool older_gone = process::TerminateByExecutable(process::SelfExecutable());
  SetHubLockOwner("the studio");  // kelvane-cli names who has the hub open

  QApplication app(argc, argv);
  // The user's data folder is named after the application: ~/.local/share/kelvane.
  QCoreApplication::setApplicationName(setup.application_name);
  QGuiApplication::setDesktopFileName(setup.desktop_file_name);
  InstallFontSubstitutions();
  accessible::Install();
  // Known since before the application existed, but told only here, because the message box needs
  // the QApplication.
  if (!older_gone) {
    ReportStartupFailure("an older instance of this program is still running and could not be ended.");
    return 1;
  }
  try {
    resources::CheckPictures();
    MigrateColorSlots();
    // The language: --lang, else the one chosen on the settings page before.
    {
      const QSettings settings(language::SettingsPath(), QSettings::IniFormat);
      const QString lang = language::Choose(setup.language, &settings);
      if (!language::Install(lang))
        std::fprintf(stderr, "The Kelvane studio: the %s translation was not found in %s; it stays in English.\n",
                     qPrintable(lang), qPrintable(language::TranslationDirs().join(QStringLiteral(", "))));
    }
    // Opens its own QSettings on each call, since the one above is gone once its block ends.
    setup.options.remember_language = [](const QString& lang) {
      QSettings settings(language::SettingsPath(), QSettings::IniFormat);
      language::Remember(settings, lang);
    };
    // Runs last before the options are moved into the window, so it can still replace what was set
    // above, remember_language included.
    if (setup.prepare) setup.prepare(setup.options);
    Kelvane window(QApplication::arguments(), std::move(setup.options));
    if (setup.window_ready) setup.window_ready(window);
#ifndef _WIN32
    // A later instance asks with SIGTERM: the unsent edits go out first.
    EndRequest end_request([&window] { window.EndOnRequest(); });
#else
    // On Windows it asks with a window message, to the same end.
    process::WatchEndRequests([&window] { window.EndOnRequest(); });
    // Declared after the window and so destroyed before it: the callback is taken away while the
    // window it refers to still exists, also when an exception leaves the block.
    struct Unwatch {
      ~Unwatch() { process::WatchEndRequests({}); }
    } unwatch;
#endif
    window.show();
    // At most one of the three runs, a named file first. The zero timer waits for the event loop,
    // so the window is shown before a dialog can open.
    if (!setup.profile_file.isEmpty()) {
      const QString file = setup.profile_file;
      QTimer::singleShot(0, &window, [&window, file] { window.profile_session().Open(file); });
    } else if (setup.choose_profile) {
      QTimer::singleShot(0, &window, [&window] { window.profile_session().OnOpen(); });
    } else if (setup.new_profile) {
      QTimer::singleShot(0, &window, [&window] { window.profile_session().New(); });
    }
    QApplication::exec();
  } catch (const std::exception& e) {
    ReportStartupFailure(e.what());
    return 1;
  } catch (...) {
    ReportStartupFailure("an unexpected error.");
    return 1;
  }
  return 0;
}
