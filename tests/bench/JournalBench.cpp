// The history's cost: rebuilding the settings at a time from a backup and
// 10,000 journal lines, as show --at does. (What the journal adds to a
// write is measured by colour_drag_bench's journal:1.)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "shell/profile/Backups.h"
#include "shell/profile/Journal.h"
#include "sim/SimHub.h"

namespace {

namespace fs = std::filesystem;
constexpr int kCodePage = 1252;

std::string Folder(const char* name) { return (fs::temp_directory_path() / name).string(); }

// show --at over a backup and 10,000 lines written as a session would.
void BM_ShowAt(benchmark::State& state) {
  const std::string data = Folder("kelvane-show-at-bench");
  fs::remove_all(data);
  auto hub = std::make_shared<sim::SimHub>();
  hub->FillDemoConfiguration();
  SKelvane_Flash image = hub->Configuration();
  std::string error;
  if (!profile::TakeBackup(data, "bench", image, 0x0300, kCodePage, "connect", nullptr, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    profile::Journal journal(data, "bench", kCodePage);
    journal.SetHub("bench", image);
    for (int i = 0; i < 10000; ++i) {
      // Alternate settings, so that every frame is a line of its own.
      HidData_t f;
      f.command = 18;
      if (i % 2) {
        f.sub = 3;  // SetBrightness
        f.param = 1;
        f.data[0] = static_cast<uint8_t>(50 + i % 200);
      } else {
        f.sub = 1;  // SetLED
        f.param = 2;
        f.data[0] = static_cast<uint8_t>(i % 256);
        f.data[2] = 100;
        f.data[3] = 100;
      }
      journal.OnFrame(f);
    }
  }
  std::size_t lines = 0;
  for (auto _ : state) {
    const profile::Rebuilt r = profile::SettingsAt(data, "bench", "9999-01-01", kCodePage);
    lines = r.lines;
    benchmark::DoNotOptimize(r.profile);
  }
  state.counters["journal_lines"] = static_cast<double>(lines);
  fs::remove_all(data);
}
BENCHMARK(BM_ShowAt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
