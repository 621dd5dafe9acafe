// The pure colour, RPM, shift-light and bench-test rules fed arbitrary numbers: no undefined
// behaviour, and results in the ranges the rules promise.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "lights/rules/ColorModel.h"
#include "editor/rules/BenchTest.h"
#include "lights/rules/RpmRules.h"
#include "lights/rules/ShiftLights.h"

namespace {

// Prints the broken rule and aborts, which libFuzzer records as a crash together with the input
// that led to it. Being noreturn, it lets the checks below go on without an else.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "rules fuzz: %s\n", what);
  std::abort();
}

// Any double, NaN and the infinities more often than their raw bit patterns give them.
double AnyDouble(FuzzedDataProvider& fdp) {
  // Three of the eight choices are the special values. The default spreads its draw between the
  // lowest and the largest finite double. Once the input is used up the choice falls to its
  // minimum, 0, so later calls give NaN.
  switch (fdp.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return std::nan("");
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -std::numeric_limits<double>::infinity();
    default: return fdp.ConsumeFloatingPoint<double>();
  }
}

// Draws happen in a fixed order, so adding or moving one changes what a stored input means for
// every draw after it.
void Color(FuzzedDataProvider& fdp) {
  double x = AnyDouble(fdp);
  double y = AnyDouble(fdp);
  // Both start outside their ranges, so a conversion that leaves them unset fails the checks
  // below.
  double H = -1, S = -1;
  Location2HSV(x, y, H, S);
  // Written as a negated range on purpose: each comparison with NaN is false, so a NaN hue fails
  // here, while H < 0 || H > 360 would let it through.
  if (!(H >= 0 && H <= 360)) Fail("hue out of 0..360");
  if (!(S >= 0 && S <= 100)) Fail("saturation out of 0..100");
  // x and y are measured after the call, so the conversion has to bring the corner itself back
  // within the radius, even from NaN or infinity. The 1e-9 leaves room for rounding.
  if (!(std::hypot(x - kWheelCentre, y - kWheelCentre) <= kWheelRadius + 1e-9)) Fail("corner beyond the rim");

  const auto h = fdp.ConsumeIntegral<int32_t>();
  const auto s = fdp.ConsumeIntegral<int32_t>();
  const auto v = fdp.ConsumeIntegral<int32_t>();
  double lx = 0, ly = 0;
  HSV2Location(h, s, lx, ly);
  if (!std::isfinite(lx) || !std::isfinite(ly)) Fail("corner not finite");
  // Any hue, but only a saturation of 0..100, must land on the wheel; for other saturations the
  // corner just has to be finite.
  if (s >= 0 && s <= 100 && (lx < 0 || lx > 150 || ly < 0 || ly > 150)) Fail("corner off the wheel");
  // From here to the stored colours the results are dropped: the calls are made so that a
  // sanitizer can catch undefined behaviour in them.
  const CursorCorner c = CornerOf(h, s);
  (void)c;
  const Rgb rgb = HSVtoRGB(h, s, v);
  (void)rgb;
  const SLedData stored = ToStored(AnyDouble(fdp), AnyDouble(fdp), AnyDouble(fdp));
  (void)ToRgb(stored);
  (void)ToRgb(AnyDouble(fdp), AnyDouble(fdp), AnyDouble(fdp));
  double V = AnyDouble(fdp);
  // A true return means the value was switched on, and then V must be exactly 100. On false, V is
  // not checked.
  if (SwitchOnIfOff(V) && V != 100) Fail("switched on to other than 100");

  // The drag keeps its state between calls: a press on the cursor, perhaps one on the palette,
  // then a move. The move has to give a corner on the wheel whether or not the second press came.
  CursorDrag d;
  PressOnCursor(d, AnyDouble(fdp), AnyDouble(fdp));
  if (fdp.ConsumeBool()) (void)PressOnPalette(d, AnyDouble(fdp), AnyDouble(fdp));
  const auto m = MoveCursor(d, AnyDouble(fdp), AnyDouble(fdp));
  if (!m) Fail("move during a press gave nothing");
  if (m->corner.x < 0 || m->corner.x > 150 || m->corner.y < 0 || m->corner.y > 150) Fail("dragged corner off the wheel");
}

void Rpm(FuzzedDataProvider& fdp) {
  const rpm::Cell cell = rpm::HitCell(fdp.ConsumeIntegral<int>(), fdp.ConsumeIntegral<int>(), fdp.ConsumeBool());
  if (cell.x < 0 || cell.x >= rpm::kColumns || cell.y < 0 || cell.y >= rpm::kRows) Fail("hit cell off the grid");
  // Right and bottom name the last cell inside the span, not the one after it, hence the >= in the
  // check below.
  const rpm::Rect r = rpm::OnGrid(rpm::Span(fdp.ConsumeIntegral<int>(), fdp.ConsumeIntegral<int>(),
                                            fdp.ConsumeIntegral<int>(), fdp.ConsumeIntegral<int>()));
  if (r.left < 0 || r.top < 0 || r.right >= rpm::kColumns || r.bottom >= rpm::kRows) Fail("span beyond the grid");

  // Step boxes: whatever the texts, the result lies strictly between its
  // bounds whenever they leave room.
  const int y = fdp.ConsumeIntegralInRange<int>(0, rpm::kSteps - 1);
  // The three texts stand for a step box and its neighbours above and below; a text that gives no
  // number comes back empty.
  const std::optional<int> value = rpm::StepNumber(fdp.ConsumeRandomLengthString(8));
  const std::optional<int> above = rpm::StepNumber(fdp.ConsumeRandomLengthString(8));
  const std::optional<int> below = rpm::StepNumber(fdp.ConsumeRandomLengthString(8));
  for (const auto& n : {value, above, below})
    if (n && (*n < 0 || *n > 0xFFFF)) Fail("step number out of 0..65535");
  const int v = rpm::CorrectStep(y, value, above, below);
  // The first box has the ceiling above it and the last has 0 below it. A neighbour without a
  // number falls back to the same limits.
  const int upper = y == 0 ? rpm::kStepCeiling : above.value_or(rpm::kStepCeiling);
  const int lower = y == rpm::kSteps - 1 ? 0 : below.value_or(0);
  if (v <= lower) Fail("corrected step not above its lower bound");
  // The lower bound must hold in every case, the upper one only when a whole number fits between.
  // With 5000 below and 5002 above only 5001 will do; with 5001 above nothing fits, and the result
  // may reach the upper bound.
  if (upper - lower >= 2 && v >= upper) Fail("corrected step not below its upper bound");

  const uint8_t level = rpm::ShownLevel(fdp.ConsumeIntegral<uint8_t>());
  if (level > rpm::kMaxLevel) Fail("shown level above 10");
  const int top = rpm::KnobTop(fdp.ConsumeIntegral<int>());
  if (top < 0 || top > rpm::kKnobTravel) Fail("knob top off its travel");
  const int snapped = rpm::SnapLevel(fdp.ConsumeIntegral<int>());
  if (snapped < 1 || snapped > rpm::kMaxLevel) Fail("snapped level out of 1..10");
  // Level to knob position and back must give the same level, or the knob would change a setting
  // by being drawn and read again.
  if (rpm::SnapLevel(rpm::KnobTop(snapped)) != snapped) Fail("knob top does not snap back to its level");
  const int released = rpm::ReleaseLevel(fdp.ConsumeIntegral<long long>(), fdp.ConsumeIntegralInRange<int>(0, 10),
                                         fdp.ConsumeIntegral<int>());
  // A release may give 0, unlike SnapLevel, whose results start at 1.
  if (released < 0 || released > rpm::kMaxLevel) Fail("released level out of 0..10");

  // The lights at a speed, from any map, steps and level the hub may hold.
  std::array<SLedData, rpm::kCells> map{};
  for (SLedData& c : map) c = SLedData{fdp.ConsumeIntegral<uint16_t>(), fdp.ConsumeIntegral<uint8_t>(),
                                       fdp.ConsumeIntegral<uint8_t>()};
  std::array<uint16_t, rpm::kSteps> steps{};
  for (uint16_t& st : steps) st = fdp.ConsumeIntegral<uint16_t>();
  const int speed = fdp.ConsumeIntegral<int>();
  const rpm::ShiftLights lights =
      rpm::LightsAt(map, steps, fdp.ConsumeIntegral<uint8_t>(), speed, rpm::FlashLit(fdp.ConsumeIntegral<long long>()));
  // Row -1 is allowed and means that no row is shown, so it must be ruled out before the row is
  // used as an index into steps.
  if (lights.row < -1 || lights.row >= rpm::kRows) Fail("shown row off the map");
  if (lights.row >= 0 && speed < steps[static_cast<std::size_t>(lights.row)]) Fail("row shown below its step");
  const int swept = rpm::SweepSpeed(steps, fdp.ConsumeIntegral<long long>(), fdp.ConsumeIntegral<long long>());
  if (swept < 0 || swept > rpm::SweepTop(steps)) Fail("sweep beyond 0..its top");
}

// The bench test fed any mapping and any live values.
void Bench(FuzzedDataProvider& fdp) {
  SKelvane_Flash image;
  // Only the bytes from kKeys up to kRpmMap are filled; the rest of the image stays as its
  // constructor left it.
  for (std::size_t i = img::kKeys; i < img::kRpmMap; ++i) image.at(i) = fdp.ConsumeIntegral<uint8_t>();
  bench::BenchTest test(image);
  std::array<int32_t, bench::kLiveUsed> live{};
  long long ms = 0;
  // Every pass takes at least one byte, so the loop ends with the input. The clock only moves
  // forward, by 0 to 5000 ms a pass, and may stand still.
  while (fdp.remaining_bytes() > 0) {
    for (int32_t& v : live) v = fdp.ConsumeIntegral<int32_t>();
    ms += fdp.ConsumeIntegralInRange<int>(0, 5000);
    test.Apply(live, ms);
  }
  if (test.SeenCount() < 0 || test.SeenCount() > bench::kInputs) Fail("seen count out of 0..12");
  (void)test.ResultLine("t");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider fdp(data, size);
  // One draw picks the group of rules, and the chosen function reads on from the same provider.
  switch (fdp.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: Color(fdp); break;
    case 1: Rpm(fdp); break;
    default: Bench(fdp); break;
  }
  return 0;
}
