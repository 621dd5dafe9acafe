// The RPM light map page on the interface thread, against the simulated hub:
//  - "Done": the time from the click until the hub has the last map page,
//    divided by the seven 10 ms pauses before it (goal: at most 1.1; the link
//    keeps the pauses from its own thread), and the handler's own time;
//  - painting the full 10 x 9 rectangle by dragging: one pointer move, with
//    the repaint it causes, over the grid (the selection spans the whole map
//    on every other move) and over the wheel (all 90 lamps recoloured).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "device/CKelvane.h"
#include "lights/rpm/Crpm_panel.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/bench/BenchStats.h"
#include "tests/support/QtInput.h"

namespace {

using Clock = std::chrono::steady_clock;


// The page on a main-window-sized plate, connected to a demo hub.
struct Page {
  Page() {
    hub = std::make_shared<sim::SimHub>();
    hub->FillDemoConfiguration();
    SetHidPort(hub);
    ok = kelvane.GetKelvaneHandle();
    for (int p = 0; ok && p < 7; ++p) ok = kelvane.GetRpm(p);
    ok = ok && kelvane.GetRpmInterval();
    window.resize(1200, 700);
    background = new MyLabel(&window);
    background->setGeometry(0, 0, 1200, 700);
    page.parent = background;
    page.Set();
    page.Translate();
    Crpm_panel::UpdateSettings();
    page.Show();
    window.show();
    QApplication::processEvents();
  }
  ~Page() {
    kelvane.CloseHandle();
    SetHidPort(nullptr);
  }

  std::shared_ptr<sim::SimHub> hub;
  bool ok = false;
  QWidget window;
  MyLabel* background = nullptr;
  Crpm_panel page;
};

void BM_RpmDone(benchmark::State& state) {
  Page p;
  if (!p.ok) {
    state.SkipWithError("the simulated hub was not found");
    return;
  }
  MyLabel* done = p.page.l[12];
  const QPointF at(done->width() / 2.0, done->height() / 2.0);
  // The pauses before the last page reaches the hub.
  const double budget_ms = (Crpm_panel::kMapPages - 1) * Crpm_panel::kPagePauseMs;
  std::vector<double> ratios, handler_ms;
  for (auto _ : state) {
    state.PauseTiming();
    p.page.Show();
    QApplication::processEvents();
    p.hub->ClearReceived();
    state.ResumeTiming();

    const Clock::time_point t0 = Clock::now();
    Mouse(done, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(done, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    const Clock::time_point t1 = Clock::now();  // the handler hands the writes to the link
    kelvane.FlushWrites();
    const auto times = p.hub->ReceivedTimes();
    handler_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    // To the last page: the steps follow it without a pause.
    if (times.size() >= 8) ratios.push_back(std::chrono::duration<double, std::milli>(times[7] - t0).count() / budget_ms);

    state.PauseTiming();
    if (times.size() != 9) state.SkipWithError("Done did not send nine reports");
    QApplication::processEvents();
    state.ResumeTiming();
  }
  ReportPercentiles(state, ratios, "ratio");
  ReportPercentiles(state, handler_ms, "handler_ms");
}
BENCHMARK(BM_RpmDone)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_RpmGridDrag(benchmark::State& state) {
  Page p;
  Cmap& map = p.page.map;
  // A press on cell (0, 0); moves reach the pressed frame, alternately over
  // (8, 9) and back over (0, 0).
  MyLabel* pressed = map.lbase[0];
  Mouse(pressed, QEvent::MouseButtonPress, {15, 15}, Qt::LeftButton, Qt::LeftButton);
  const QPointF far(8 * 45 + 15, 9 * 40 + 15);
  const QPointF near(15, 15);
  std::vector<double> micros;
  int step = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    Mouse(pressed, QEvent::MouseMove, step++ % 2 == 0 ? far : near, Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();  // the frames' repaint
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Mouse(pressed, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
  ReportPercentiles(state, micros, "us");
}
BENCHMARK(BM_RpmGridDrag)->Iterations(4000)->Unit(benchmark::kMicrosecond);

void BM_RpmWheelDragFullMap(benchmark::State& state) {
  Page p;
  // The whole map selected, then a drag round the wheel: every move gives
  // all 90 cells a new colour.
  MyLabel* first = p.page.map.lbase[0];
  Mouse(first, QEvent::MouseButtonPress, {15, 15}, Qt::LeftButton, Qt::LeftButton);
  const QPointF over_last(8 * 45 + 15, 9 * 40 + 15);
  Mouse(first, QEvent::MouseMove, over_last, Qt::NoButton, Qt::LeftButton);
  Mouse(first, QEvent::MouseButtonRelease, over_last, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();

  MyLabel* wheel = p.page.led_panel.l[6];
  Mouse(wheel, QEvent::MouseButtonPress, {86, 86}, Qt::LeftButton, Qt::LeftButton);
  std::vector<double> micros;
  int step = 0;
  for (auto _ : state) {
    const double a = (step++ % 360) * 3.14159265 / 180;
    const QPointF at(86 + 60 * std::cos(a), 86 - 60 * std::sin(a));
    const Clock::time_point t0 = Clock::now();
    Mouse(wheel, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();  // the cursor and the 90 lamps
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Mouse(wheel, QEvent::MouseButtonRelease, {86, 86}, Qt::LeftButton, Qt::NoButton);
  ReportPercentiles(state, micros, "us");
}
BENCHMARK(BM_RpmWheelDragFullMap)->Iterations(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
