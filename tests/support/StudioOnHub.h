// A fixture: the studio's window on a simulated hub, shown, connected and
// fully read, with the poll loop's passes run by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "shell/Kelvane.h"
#include "sim/SimHub.h"
#include "tests/support/StudioWindow.h"

class StudioOnHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = std::make_shared<sim::SimHub>();
    PlugProgramLink(hub);
    window = std::make_unique<Kelvane>(QStringList{}, DrivenOptions());
    window->show();
    Shown();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PassUntil(*window, [] { return kelvane.connected.load() == 1 && !kelvane.needs_full_read.load(); }));
    window->RunPass();
  }
  void TearDown() override {
    window.reset();
    UnplugProgramLink();
  }

  // Runs once the window is shown, before it connects.
  virtual void Shown() {}

  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<Kelvane> window;
};
