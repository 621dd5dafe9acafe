// The history's cost: what the journal adds to one write handed to the link
// (a colour step, a name), and rebuilding the settings at a time from a
// backup and 10,000 journal lines, as show --at does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "device/CKelvane.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/profile/Backups.h"
#include "shell/profile/Journal.h"
#include "sim/SimHub.h"

namespace {

namespace fs = std::filesystem;
constexpr int kCodePage = 1252;

std::string Folder(const char* name) { return (fs::temp_directory_path() / name).string(); }

// Arg 0: the link alone; arg 1: with the journal. Each iteration hands over
// one write, as a colour drag's move (SetLED) or a name of "Done" (SetName) does.
template <bool kName>
void BM_Write(benchmark::State& state) {
  auto hub = std::make_shared<sim::SimHub>();
  hub->FillDemoConfiguration();
  SetHidPort(hub);
  SKelvane_Flash image = hub->Configuration();
  CKelvane link(&image);
  for (int i = 0; i < 100 && !link.connected.load(); ++i) link.ReadInput();
  const std::string data = Folder("kelvane-journal-bench");
  std::optional<profile::Journal> journal;
  if (state.range(0) == 1) {
    journal.emplace(data, "bench", kCodePage);
    journal->SetHub("bench", image);
    link.on_post = [&journal](const HidData_t& f) { journal->OnFrame(f); };
  }
  int step = 0;
  for (auto _ : state) {
    ++step;
    if (kName) {
      const auto field = ansi::EncodeNameField("Oil " + std::to_string(step), kCodePage);
      std::memcpy(image.bytes() + img::NameOffset(step % 28), field.data(), field.size());
      benchmark::DoNotOptimize(link.SetName(static_cast<uint8_t>(step % 28)));
    } else {
      image.set_u16(img::LedLightingOffset(2), static_cast<uint16_t>(step % 361));
      benchmark::DoNotOptimize(link.SetLED(2));
    }
    if (step % 64 == 0) {
      state.PauseTiming();
      link.FlushWrites();
      hub->ClearReceived();
      state.ResumeTiming();
    }
  }
  link.FlushWrites();
  link.on_post = nullptr;
  journal.reset();
  fs::remove_all(data);
  SetHidPort(nullptr);
}
BENCHMARK(BM_Write<false>)->Name("BM_ColourStepWrite")->Arg(0)->Arg(1)->ArgName("journal")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write<true>)->Name("BM_NameWrite")->Arg(0)->Arg(1)->ArgName("journal")->Unit(benchmark::kMicrosecond);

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
