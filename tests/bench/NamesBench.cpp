// "Done" on the names page, in the studio's window against the simulated hub:
// the time from the click until the hub has the last of the 28 SetName
// reports, divided by the 27 10 ms pauses before the last (goal: at most 1.1),
// and the handler's own time over the same.
// The settings page's list refresh and every drop-down's rebuild are inside.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "device/CKelvane.h"
#include "editor/Csetting_panel.h"
#include "lights/names/Cname_panel.h"
#include "shell/Kelvane.h"
#include "shell/Wiring.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/bench/BenchStats.h"
#include "tests/support/StudioWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// A hub that notes when it took the last report.
class TimedHub : public sim::SimHub {
 public:
  int Write(Handle h, const uint8_t* data, std::size_t length) override {
    const int r = SimHub::Write(h, data, length);
    last_write.store(Clock::now().time_since_epoch().count());
    return r;
  }
  std::atomic<Clock::rep> last_write{0};
};

void Click(MyLabel* l) {
  const QPointF at(l->width() / 2.0, l->height() / 2.0);
  for (auto [type, button, held] : {std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton},
                                    std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton}}) {
    QMouseEvent e(type, at, l->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(l, &e);
  }
}

void BM_NamesDone(benchmark::State& state) {
  auto hub = std::make_shared<TimedHub>();
  hub->FillDemoConfiguration();
  hub->SetStatusRate(1000);
  SetHidPort(hub);
  {
    Kelvane window(QStringList{}, DrivenOptions());
    WireNamesPage(window.name_panel, window.setting_panel);
    window.show();
    if (!PassUntil(window, [&] { return window.setting_panel.output_str.value(0) == QStringLiteral("OUT1 Radio"); }))
      state.SkipWithError("the full read did not complete");
    // The pauses before the last name reaches the hub.
    const double budget_ms = (kNameCount - 1) * Cname_panel::kPause;
    std::vector<double> to_last, to_return;
    for (auto _ : state) {
      state.PauseTiming();
      Click(window.setting_panel.l[4]);  // opens the page
      QApplication::processEvents();
      hub->ClearReceived();
      state.ResumeTiming();

      const Clock::time_point t0 = Clock::now();
      Click(window.name_panel.buttonl[2]);
      const Clock::time_point t1 = Clock::now();
      kelvane.FlushWrites();  // the link sends them from its own thread
      const Clock::time_point last{Clock::duration(hub->last_write.load())};
      to_last.push_back(std::chrono::duration<double, std::milli>(last - t0).count() / budget_ms);
      to_return.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count() / budget_ms);

      state.PauseTiming();
      if (hub->Received().size() != kNameCount) state.SkipWithError("Done did not send 28 reports");
      QApplication::processEvents();
      state.ResumeTiming();
    }
    ReportPercentiles(state, to_last, "ratio_last_report");
    ReportPercentiles(state, to_return, "ratio_handler");
  }
  kelvane.CloseHandle();
  kelvane.connected.store(0);
  SetHidPort(nullptr);
}
BENCHMARK(BM_NamesDone)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
