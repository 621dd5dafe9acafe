// Device-link benchmarks against the simulated hub.
//   FullRead: wall time of the full configuration read over its floor
//     (35 pauses of 10 ms plus 46 exchanges of the hub's round trip).
//   WriteCommand: one write command with a port that costs nothing.
//   Freshness: how old the shown live values are while the hub streams.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "device/CKelvane.h"
#include "sim/SimHub.h"

using namespace std::chrono;

namespace {

class NullPort : public hid::HidPort {
 public:
  std::vector<hid::HidDeviceEntry> Enumerate(uint16_t, uint16_t) override {
    return {{"null", kKelvaneVid, kKelvanePid, 0x0300, {}}};
  }
  Handle OpenPath(const std::string&) override { return this; }
  int Write(Handle, const uint8_t*, std::size_t length) override { return static_cast<int>(length); }
  int ReadTimeout(Handle, uint8_t*, std::size_t, int) override { return 0; }
  void Close(Handle) override {}
};

double Seconds(steady_clock::duration d) { return duration<double>(d).count(); }

void BM_FullRead(benchmark::State& state) {
  const auto delay = microseconds(state.range(0));
  auto hub = std::make_shared<sim::SimHub>();
  hub->FillDemoConfiguration();
  hub->SetReplyDelay(delay);
  SetHidPort(hub);
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  double ratio_sum = 0;
  for (auto _ : state) {
    const auto t0 = steady_clock::now();
    FullRead(link);
    const double wall = Seconds(steady_clock::now() - t0);
    const double floor = 35 * 0.010 + 46 * duration<double>(delay).count();
    ratio_sum += wall / floor;
    state.SetIterationTime(wall);
  }
  state.counters["wall_over_floor"] = ratio_sum / static_cast<double>(state.iterations());
  SetHidPort(nullptr);
}
BENCHMARK(BM_FullRead)->Arg(1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WriteCommand(benchmark::State& state) {
  SetHidPort(std::make_shared<NullPort>());
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  uint8_t v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(link.SetFunction(++v, 13, 0));
  SetHidPort(nullptr);
}
BENCHMARK(BM_WriteCommand);

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Streams numbered status reports at range(0) a second for range(1) seconds
// and samples, at every progress report, how far the shown engine-speed
// counter lags the hub's newest: the age of what the live array shows.
void BM_Freshness(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  const auto run_for = seconds(state.range(1));
  for (auto _ : state) {
    auto hub = std::make_shared<sim::SimHub>();
    hub->SetNumbered(true);
    hub->SetStatusRate(rate);
    SetHidPort(hub);
    SKelvane_Flash image;
    CKelvane link(&image);
    link.needs_full_read = 0;
    std::atomic<bool> ready{false};
    std::vector<double> ages_ms;
    double cpu = 0;
    std::thread worker([&] {
      const double c0 = ThreadCpuSeconds();
      LinkDoWork(link, ready, [&] {
        if (!link.connected.load()) return;
        const sim::NewestReport newest = hub->Newest();
        const int shown = link.live_input[57].load() * 256 + link.live_input[56].load();
        const int lag = static_cast<int>((newest.sequence - static_cast<uint32_t>(shown)) & 0xFFFF);
        // Second pages are every other report: one step of the counter is 2 / rate seconds.
        ages_ms.push_back(lag * 2000.0 / rate);
      });
      cpu = ThreadCpuSeconds() - c0;
    });
    std::this_thread::sleep_for(run_for);
    link.RequestStop();
    worker.join();
    std::sort(ages_ms.begin(), ages_ms.end());
    auto pct = [&](double p) {
      return ages_ms.empty() ? 0.0 : ages_ms[static_cast<std::size_t>(p * (ages_ms.size() - 1))];
    };
    state.counters["age_p50_ms"] = pct(0.5);
    state.counters["age_p99_ms"] = pct(0.99);
    state.counters["poll_cpu_pct"] = 100.0 * cpu / duration<double>(run_for).count();
    state.counters["samples"] = static_cast<double>(ages_ms.size());
    SetHidPort(nullptr);
  }
}
BENCHMARK(BM_Freshness)->Args({1000, 10})->Args({8000, 10})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
