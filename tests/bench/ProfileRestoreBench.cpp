// Restoring a profile that differs from the hub in every setting: from the
// plan until the read-back is checked, over its floor. The hub needs 10 ms
// of quiet after each indexed command: after the send of each of the 36
// indexed writes, after the reply of each of the full read's 35 indexed
// requests; the read's 46 requests take a round trip each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "device/CKelvane.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/ProfileKeys.h"
#include "shell/profile/ProfileValues.h"
#include "shell/profile/RestorePlan.h"
#include "sim/SimHub.h"

using namespace std::chrono;

namespace {

constexpr int kCodePage = 1252;

// The demo configuration with every setting moved to another allowed value.
profile::Profile EverySettingOther(const SKelvane_Flash& hub) {
  profile::Profile p = profile::FromImage(hub, 0x0300, profile::NowUtc(), kCodePage);
  SKelvane_Flash& f = p.image;
  auto hue = [&](std::size_t at) { f.set_u16(at, static_cast<uint16_t>((f.u16(at) + 1) % 361)); };
  for (const profile::Key& k : profile::Keys()) {
    uint8_t& b = f.at(k.offset);
    using profile::Kind;
    switch (k.kind) {
      case Kind::kOutputChannel: b = static_cast<uint8_t>((b + 1) % 12); break;
      case Kind::kInputChannel: b = static_cast<uint8_t>((b + 1) % 41); break;
      case Kind::kKnobChannel: case Kind::kKnobMode: case Kind::kHold: case Kind::kEffect:
      case Kind::kLockState: case Kind::kProtocolMode: b = !b; break;
      case Kind::kColor: hue(k.offset); break;
      case Kind::kBrightness: b = b == 255 ? 50 : static_cast<uint8_t>(b + 1); break;
      case Kind::kCanRate: b = static_cast<uint8_t>((b + 1) % 5); break;
      case Kind::kCanId: f.set_u16(k.offset, static_cast<uint16_t>(f.u16(k.offset) + 1)); break;
      case Kind::kRpmMap: for (int c = 0; c < 90; ++c) hue(k.offset + 4 * static_cast<std::size_t>(c)); break;
      case Kind::kRpmSteps:
        for (int y = 0; y < 10; ++y) {
          const std::size_t at = k.offset + 2 * static_cast<std::size_t>(y);
          f.set_u16(at, static_cast<uint16_t>(f.u16(at) + 1));
        }
        break;
      case Kind::kShiftLevel: b = static_cast<uint8_t>((b + 1) % 11); break;
      case Kind::kName: {
        const auto field = ansi::EncodeNameField("Profile " + k.name, kCodePage);
        std::memcpy(&b, field.data(), field.size());
        break;
      }
    }
  }
  return p;
}

void BM_RestoreEverySetting(benchmark::State& state) {
  const auto delay = microseconds(state.range(0));
  auto hub = std::make_shared<sim::SimHub>();
  hub->FillDemoConfiguration();
  hub->SetReplyDelay(delay);
  const SKelvane_Flash start = hub->Configuration();
  SetHidPort(hub);
  SKelvane_Flash image;
  CKelvane link(&image);
  link.ReadInput();
  const profile::Profile p = EverySettingOther(start);
  double ratio_sum = 0;
  std::size_t writes = 0, indexed = 0;
  for (auto _ : state) {
    hub->SetConfiguration(start);
    image = start;  // as the connection's full read left it
    const auto t0 = steady_clock::now();
    const profile::Plan plan = profile::MakePlan(p, image, kCodePage);
    const profile::RestoreResult r = profile::Restore(link, p, plan, kCodePage, false);
    const double wall = duration<double>(steady_clock::now() - t0).count();
    if (r.outcome != profile::Outcome::kDone) state.SkipWithError(r.message.c_str());
    writes = plan.writes.size();
    indexed = 0;
    for (const auto& w : plan.writes) indexed += w.Indexed();
    const double gap = CKelvane::kIndexedGapMs / 1000.0;
    const double floor = static_cast<double>(indexed) * gap + 35 * gap + 46 * duration<double>(delay).count();
    ratio_sum += wall / floor;
    state.SetIterationTime(wall);
  }
  state.counters["writes"] = static_cast<double>(writes);
  state.counters["indexed"] = static_cast<double>(indexed);
  state.counters["wall_over_floor"] = ratio_sum / static_cast<double>(state.iterations());
  SetHidPort(nullptr);
}
BENCHMARK(BM_RestoreEverySetting)->Arg(1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Refusing a profile of range(0) unknown keys (90,000 fill 1 MB): the time
// the loader takes, which must grow with the file and no faster, and the
// reasons it lists. "within_budget" is 1 when it took under 250 ms.
void BM_RefuseManyUnknownKeys(benchmark::State& state) {
  SKelvane_Flash hub;
  std::memset(hub.bytes(), 0, img::kSize);
  std::string text = profile::ToJson(profile::FromImage(hub, 0x0300, profile::NowUtc(), kCodePage), kCodePage);
  std::string keys;
  for (long long i = 0; i < state.range(0); ++i) keys += "\"k" + std::to_string(i) + "\":0,";
  const std::string at = "\"settings\": {";
  text.insert(text.find(at) + at.size(), keys);
  std::size_t reasons = 0;
  double worst = 0;
  for (auto _ : state) {
    const auto t0 = steady_clock::now();
    const profile::LoadResult r = profile::Parse(text, kCodePage);
    const double took = duration<double>(steady_clock::now() - t0).count();
    if (r.profile) state.SkipWithError("the file was not refused");
    reasons = r.errors.size();
    worst = std::max(worst, took);
    state.SetIterationTime(took);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["reasons_listed"] = static_cast<double>(reasons);
  state.counters["within_budget"] = worst < 0.250 ? 1 : 0;
}
BENCHMARK(BM_RefuseManyUnknownKeys)->Arg(40000)->Arg(90000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
