// main() of the GoogleTest programs with widgets: a QApplication, offscreen
// unless the environment names another platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "device/CKelvane.h"
#include "sim/SimHub.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // The pages hand their writes to the program's link; a test looks at the
  // hub once they have gone out.
  sim::SimHub::SetSettleHook([] { kelvane.FlushWrites(); });
  return RUN_ALL_TESTS();
}
