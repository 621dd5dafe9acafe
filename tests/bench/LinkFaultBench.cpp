// The device link against a hub that misbehaves.
//   FullReadUnderStream: the full read while the hub streams status reports
//     at range(1) a second, over its floor: 46 exchanges of a round trip
//     each, and after each of the 35 indexed ones the hub's 10 ms pause,
//     which runs from the reply; "complete" is 1 when every reply came.
//   InterfaceStall: the longest time a write command keeps its caller (the
//     interface thread) while the hub blocks every write for 2 s, or while a
//     read command waits for a reply that never comes.
//   DeadHubRecovery: from the hub going silent in the middle of the full read
//     to the connect screen (the progress report that finds the link down).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "device/CKelvane.h"
#include "sim/SimHub.h"

using namespace std::chrono;

namespace {

double Seconds(steady_clock::duration d) { return duration<double>(d).count(); }

void BM_FullReadUnderStream(benchmark::State& state) {
  const auto delay = microseconds(state.range(0));
  auto hub = std::make_shared<sim::SimHub>();
  hub->FillDemoConfiguration();
  hub->SetReplyDelay(delay);
  hub->SetStatusRate(static_cast<double>(state.range(1)));
  SetHidPort(hub);
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  double ratio_sum = 0;
  int complete = 0;
  for (auto _ : state) {
    const auto t0 = steady_clock::now();
    complete += FullRead(link) ? 1 : 0;
    const double wall = Seconds(steady_clock::now() - t0);
    const double rt = duration<double>(delay).count();
    const double floor = 35 * (CKelvane::kIndexedGapMs / 1000.0) + 46 * rt;
    ratio_sum += wall / floor;
    state.SetIterationTime(wall);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["wall_over_floor"] = ratio_sum / n;
  state.counters["complete"] = complete / n;
  state.counters["dropped_reports"] = static_cast<double>(hub->dropped_reports());
  SetHidPort(nullptr);
}
BENCHMARK(BM_FullReadUnderStream)
    ->Args({1000, 8000})
    ->Args({0, 8000})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Passes everything to the hub; every write takes `block` first, as a
// stalled device keeps a synchronous hidraw write.
class SlowWritePort : public hid::ForwardingPort {
 public:
  SlowWritePort(std::shared_ptr<hid::HidPort> port, milliseconds block)
      : ForwardingPort(std::move(port)), block_(block) {}
  int Write(Handle h, const uint8_t* data, std::size_t length) override {
    if (blocking.load()) std::this_thread::sleep_for(block_);
    return ForwardingPort::Write(h, data, length);
  }
  std::atomic<bool> blocking{false};

 private:
  milliseconds block_;
};

// range(0): 0 = every write blocks 2 s; 1 = the full read waits for a reply
// that never comes. The "interface" clicks every 5 ms for 3 s meanwhile.
void BM_InterfaceStall(benchmark::State& state) {
  const bool unanswered_read = state.range(0) == 1;
  for (auto _ : state) {
    auto hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    hub->SetStatusRate(1000);
    auto port = std::make_shared<SlowWritePort>(hub, milliseconds(2000));
    SetHidPort(port);
    SKelvane_Flash image;
    CKelvane link(&image);
    link.ReadInput();
    std::thread poll;
    if (unanswered_read) {
      hub->DropReplies(1000);
      poll = std::thread([&] { FullRead(link); });
    } else {
      port->blocking = true;
    }
    std::this_thread::sleep_for(milliseconds(20));
    double longest_ms = 0;
    uint8_t v = 0;
    for (const auto end = steady_clock::now() + seconds(3); steady_clock::now() < end;) {
      const auto t0 = steady_clock::now();
      link.SetFunction(++v % 12, 13, 0);  // what a click on a drop-down sends
      image.at(img::kLedBrightness) = v;
      link.SetBrightness(1);  // and a slider step
      longest_ms = std::max(longest_ms, duration<double, std::milli>(steady_clock::now() - t0).count());
      std::this_thread::sleep_for(milliseconds(5));
    }
    state.counters["longest_stall_ms"] = longest_ms;
    port->blocking = false;
    link.RequestStop();
    if (poll.joinable()) poll.join();
    SetHidPort(nullptr);
  }
}
BENCHMARK(BM_InterfaceStall)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_DeadHubRecovery(benchmark::State& state) {
  for (auto _ : state) {
    auto hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    hub->SetStatusRate(1000);
    SetHidPort(hub);
    SKelvane_Flash image;
    CKelvane link(&image);
    std::atomic<bool> ready{false};
    std::atomic<int64_t> silent_at{0}, screen_at{0};
    std::thread worker([&] {
      LinkDoWork(link, ready, [&] {
        if (silent_at.load() != 0 && screen_at.load() == 0 && !link.connected.load())
          screen_at = steady_clock::now().time_since_epoch().count();
      });
    });
    // In the middle of the names.
    while (hub->ReceivedFrames().size() < 15) std::this_thread::sleep_for(microseconds(200));
    hub->SetSilent(true);
    silent_at = steady_clock::now().time_since_epoch().count();
    while (screen_at.load() == 0) std::this_thread::sleep_for(milliseconds(1));
    const double took = duration<double>(steady_clock::duration(screen_at.load() - silent_at.load())).count();
    state.SetIterationTime(took);
    state.counters["to_connect_screen_s"] = took;
    link.RequestStop();
    worker.join();
    SetHidPort(nullptr);
  }
}
BENCHMARK(BM_DeadHubRecovery)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
