// The program around the main window, shared by the studio and the demo.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "shell/Kelvane.h"

struct StudioSetup {
  KelvaneOptions options;
  // The desktop entry's name without .desktop, so that docks match the window to it.
  QString desktop_file_name = QStringLiteral("io.kelvane.Studio");
  // Names the user's data folder (~/.local/share/<name>, the colour slots)
  // and the window's class, which docks match to the entry's StartupWMClass.
  QString application_name = QStringLiteral("kelvane");
  // A profile file to open on the simulated hub once the window shows; or
  // the file dialog of "Open profile…", or "New profile".
  QString profile_file;
  bool choose_profile = false;
  bool new_profile = false;
  // Called once the application exists, before the window is built.
  std::function<void(KelvaneOptions&)> prepare;
  // Called once the window is built, before it is shown.
  std::function<void(Kelvane&)> window_ready;
  // The interface's language from --lang ("zh_CN", "en"); empty: the one
  // remembered in the user's settings, else the system locale's.
  QString language;
};

// The value of --lang VALUE or --lang=VALUE among `args`; empty without one.
// `valid` is false when --lang is given without a language the studio has.
QString LanguageOption(const QStringList& args, bool* valid = nullptr);

// Ends older instances of this program, moves the favourite colours of an
// older studio to the user's data folder, checks the pictures, builds and runs
// the main window. 0 when the window was closed; non-zero, with a message,
// when the studio could not start.
int RunStudio(int argc, char** argv, StudioSetup setup = {});

// Says why the studio cannot start: on standard error always, and in a
// message box when there is a display to show it on.
void ReportStartupFailure(const std::string& why);
