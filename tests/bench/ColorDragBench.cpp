// One pointer move of a colour drag on the interface thread: the hue and
// saturation from the cursor, the cursor and the input's marker repainted,
// the colour stored and one 65-byte report written to the simulated hub.
// Reports the median and the 99th percentile of a move, and the move over the
// probe, painting one 23 px anti-aliased circle into a picture of its own in
// a steady loop (blocks of circles between blocks of moves).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <optional>
#include <QImage>
#include <QPainter>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <vector>

#include "device/CKelvane.h"
#include "shell/profile/Journal.h"
#include "lights/color/Cled_panel.h"
#include "lights/color/ColorSlots.h"
#include "lights/color/LedColorEdit.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/bench/BenchStats.h"
#include "tests/support/QtInput.h"

namespace {

// The probe: a 23 px disc with a 2 px white ring, anti-aliased, as plain Qt.
QImage PaintProbeCircle(const QColor& fill) {
  QImage image(23, 23, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(fill);
  p.drawEllipse(QRectF(1, 1, 19, 19));
  return image;
}

void BM_ColorDragMove(benchmark::State& state) {
  auto hub = std::make_shared<sim::SimHub>();
  SetHidPort(hub);
  SKelvane_Flash image;
  CKelvane link(&image);
  if (!link.GetKelvaneHandle()) {
    state.SkipWithError("the simulated hub was not found");
    return;
  }
  // Arg 1: every frame also goes to the history's journal, as in the studio.
  const std::string data = (std::filesystem::temp_directory_path() / "kelvane-drag-bench").string();
  std::optional<profile::Journal> journal;
  if (state.range(0) == 1) {
    journal.emplace(data, "bench", 1252);
    journal->SetHub("bench", image);
    link.on_post = [&journal](const HidData_t& f) { journal->OnFrame(f); };
  }

  QWidget window;
  window.resize(400, 400);
  Cled_panel editor;
  editor.parent = &window;
  editor.Set();
  MyLabel marker(&window);  // the button's marker on the settings page
  marker.setGeometry(360, 10, 36, 36);

  HubModel model(link);
  model.selection.index = 15;
  ColorEditing e;
  e.model = &model;
  e.repaint_marker = [&marker](const QColor& c, MarkerLook) {
    marker.setImage(PaintCircle(marker.width(), 2, Qt::white, c));
  };
  e.editors = {nullptr, &editor, nullptr, nullptr};
  WireColorEditors(e);
  window.show();
  QApplication::processEvents();

  MyLabel* wheel = editor.l[6];
  Mouse(wheel, QEvent::MouseButtonPress, {86, 86}, Qt::LeftButton, Qt::LeftButton);
  QApplication::processEvents();

  // Moves and circles alternate in blocks, each warm in a steady loop of
  // its own, so that both see the same machine and neither pays a cold start.
  constexpr int kBlock = 256;
  std::vector<double> micros, circle;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  circle.reserve(static_cast<std::size_t>(state.max_iterations));
  int step = 0;
  for (auto _ : state) {
    // Round the wheel, so every move changes the colour.
    const double a = (step++ % 360) * 3.14159265 / 180;
    const QPointF p(86 + 60 * std::cos(a), 86 - 60 * std::sin(a));
    const auto t0 = std::chrono::steady_clock::now();
    Mouse(wheel, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();  // the two repaints
    const auto t1 = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    if (step % kBlock == 0) {
      state.PauseTiming();
      for (int i = 0; i < kBlock; ++i) {
        const auto c0 = std::chrono::steady_clock::now();
        const QImage probe = PaintProbeCircle(QColor::fromHsv((step + i) % 360, 255, 255));
        benchmark::DoNotOptimize(probe.constBits());
        const auto c1 = std::chrono::steady_clock::now();
        circle.push_back(std::chrono::duration<double, std::micro>(c1 - c0).count());
      }
      if (step % 4096 == 0) hub->ClearReceived();  // the hub keeps every report; keep it small
      state.ResumeTiming();
    }
  }
  Mouse(wheel, QEvent::MouseButtonRelease, {86, 86}, Qt::LeftButton, Qt::NoButton);

  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["circle_median_us"] = median(circle);
  state.counters["move_over_circle"] = median(micros) / std::max(median(circle), 1e-9);
  ReportPercentiles(state, micros, "us");
  link.on_post = nullptr;
  journal.reset();
  std::filesystem::remove_all(data);
  SetHidPort(nullptr);
}
BENCHMARK(BM_ColorDragMove)->Arg(0)->Arg(1)->ArgName("journal")->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
