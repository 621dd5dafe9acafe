// The body of main() of the GoogleTest programs with widgets: a
// QApplication, offscreen unless the environment names another platform.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "device/CKelvane.h"
#include "sim/SimHub.h"

inline int RunWidgetTests(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The user's data folder (the colour slots) is one of this process's own.
  QTemporaryDir data_home;
  qputenv("XDG_DATA_HOME", data_home.path().toLocal8Bit());
#ifdef _WIN32
  // On Windows the backups and the history live under %APPDATA%: one of
  // this process's own too, not the prefix's, where earlier runs left theirs.
  qputenv("APPDATA", QDir::toNativeSeparators(data_home.path()).toLocal8Bit());
#endif
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // The pages hand their writes to the program's link; a test looks at the
  // hub once they have gone out.
  sim::SimHub::SetSettleHook([] { kelvane.FlushWrites(); });
  return RUN_ALL_TESTS();
}
