// kelvane-cli's live commands in-process, against a simulated hub whose live
// values the test scripts: watch --json and the bench test.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/CKelvane.h"
#include "shell/programs/cli/CliCommands.h"
#include "sim/SimHub.h"

namespace {

using namespace std::chrono_literals;

class CliLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();  // buttons OUT 1..6, toggles OUT 7/8 and 9/10, paddles OUT 11 and 12
    hub->SetStatusRate(500);
    SetHidPort(hub);
  }
  void TearDown() override {
    kelvane.CloseHandle();
    kelvane.connected.store(0);
    SetHidPort(nullptr);
  }
  // Runs the command line while `script` works the hub; returns the exit status.
  int Run(std::vector<const char*> args, const std::function<void()>& script) {
    args.insert(args.begin(), "kelvane-cli");
    cli::Cli tool;
    cli::AddHubCommands(tool);
    cli::AddBenchCommands(tool);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = -1;
    std::thread run([&] { status = tool.Run(static_cast<int>(args.size()), args.data()); });
    script();
    run.join();
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return status;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::shared_ptr<sim::SimHub> hub;
  std::string out, err;
};

TEST_F(CliLiveTest, WatchJsonPrintsOneObjectPerChangedStatus) {
  const int status = Run({"watch", "--json"}, [&] {
    std::this_thread::sleep_for(200ms);
    hub->SetLive(2, 1);     // OUT 3
    hub->SetLive(56, 0x88);  // 5000 rpm
    hub->SetLive(57, 0x13);
    std::this_thread::sleep_for(150ms);
    hub->SetLive(28 + 6, 1);  // Knock
    hub->SetLive(13, 64);     // knob group 0 at 2.50 V
    std::this_thread::sleep_for(150ms);
    hub->Unplug();
  });
  EXPECT_EQ(status, cli::kFailed) << "the hub went away";
  const std::vector<std::string> lines = Lines();
  // The first status, then a line per change (a change may straddle two reports).
  ASSERT_GE(lines.size(), 3u) << out;
  ASSERT_LE(lines.size(), 5u) << out;
  std::vector<nlohmann::json> docs;
  for (const std::string& line : lines) docs.push_back(nlohmann::json::parse(line));
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const auto& d = docs[i];
    if (i > 0) {
      nlohmann::json a = docs[i - 1], b = d;
      a.erase("time");
      b.erase("time");
      EXPECT_NE(a, b) << "line " << i << " repeats an unchanged status";
    }
    const std::string time = d["time"];
    EXPECT_EQ(time.size(), 24u) << time;  // 2026-12-21T14:02:03.250Z
    EXPECT_EQ(time.back(), 'Z');
    EXPECT_EQ(d["outputs"].size(), 12u);
    EXPECT_EQ(d["inputs"].size(), 12u);
    EXPECT_EQ(d["motec"].size(), 28u);
  }
  EXPECT_EQ(docs.front()["outputs"][2], 0);
  EXPECT_EQ(docs.front()["engine_speed"], 0);
  // The second step's values follow the first's, in that order.
  auto first_with = [&](auto pred) {
    for (std::size_t i = 0; i < docs.size(); ++i)
      if (pred(docs[i])) return static_cast<int>(i);
    return -1;
  };
  const int speed = first_with([](const nlohmann::json& d) { return d["engine_speed"] == 5000 && d["outputs"][2] == 1; });
  const int knock = first_with([](const nlohmann::json& d) { return d["motec"]["Knock Alert"] == true; });
  ASSERT_GE(speed, 1) << out;
  EXPECT_GT(knock, speed) << out;
  EXPECT_EQ(docs.back()["knobs"][0]["level"], 64);
  EXPECT_DOUBLE_EQ(docs.back()["knobs"][0]["volts"].get<double>(), 2.5);
}

TEST_F(CliLiveTest, WatchKeepsAHubWhoseStreamStopsAndSaysSoOnce) {
  const int status = Run({"watch", "--json"}, [&] {
    std::this_thread::sleep_for(200ms);
    hub->SetStatusRate(0);  // the reports stop; commands are still answered
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * CKelvane::kSilenceMs + 500));
    hub->SetLive(2, 1);
    hub->SetStatusRate(500);
    std::this_thread::sleep_for(300ms);
    hub->Unplug();
  });
  EXPECT_EQ(status, cli::kFailed) << "the hub went away";
  const std::string stopped =
      "kelvane-cli: the hub does not answer: its live values have stopped (no status report for 2 s); it still "
      "takes commands. Unplug it and plug it in again.\n";
  EXPECT_EQ(err, stopped + "kelvane-cli: the hub's live values come again.\nkelvane-cli: the hub went away.\n");
  // The value changed after the stop is printed: the hub was kept.
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 2u) << out;
  EXPECT_EQ(nlohmann::json::parse(lines[lines.size() - 2])["outputs"][2], 0) << out;
  EXPECT_EQ(nlohmann::json::parse(lines.back())["outputs"][2], 1) << out;
}

TEST_F(CliLiveTest, TheBenchTestEndsOnceEveryInputWasSeen) {
  const int status = Run({"test", "--seconds", "10"}, [&] {
    std::this_thread::sleep_for(600ms);  // the full read first
    // Each press held for several of the command's passes (about 12 ms
    // apiece), so that a loaded machine does not step over one.
    for (int c = 0; c < 12; ++c) {
      hub->SetLive(c, 1);
      std::this_thread::sleep_for(50ms);
      hub->SetLive(c, 0);
      std::this_thread::sleep_for(50ms);
    }
    hub->SetLive(13, 100);  // the left knob (analog) turned
    for (int p : {2, 5}) {  // the right one, an 8-position switch: seen at its second position
      hub->SetLive(14, static_cast<uint8_t>(p));
      std::this_thread::sleep_for(20ms);
    }
  });
  EXPECT_EQ(status, cli::kOk) << out << err;
  EXPECT_NE(out.find("seen      Toggle Switch 2       OUT 9 / OUT 10"), std::string::npos) << out;
  const std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(" \u00b7 Car 1 \u00b7 12 of 12 inputs seen \u00b7 left knob 0.00\u20133.91 V \u00b7 "
                              "right knob positions 1, 3"),
            std::string::npos)
      << lines.back();
}

TEST_F(CliLiveTest, TheBenchTestFlagsAStuckButtonAndFailsAtItsLimit) {
  hub->SetLive(0, 1);  // push button 1 held from the start
  const int status = Run({"test", "--seconds", "3"}, [] {});
  EXPECT_EQ(status, cli::kFailed);
  EXPECT_NE(out.find("STUCK     Push Button 1"), std::string::npos) << out;
  const std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("0 of 12 inputs seen"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("stuck: Push Button 1 \u00b7 not seen: Push Button 2"), std::string::npos)
      << lines.back();
}

}  // namespace
