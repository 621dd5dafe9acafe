/*
 * Folds a stream of live status arrays into a checklist of inputs. The constructor resolves each
 * input from the image once, to output channels or a knob pair, so later edits to the image do not
 * reach a running test. Apply then gathers evidence in seen_, which keeps growing until Reset
 * clears it. States, details and the result line are worked out from that evidence on demand and
 * not stored.
 */
#include "editor/rules/BenchTest.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "editor/rules/FunctionLists.h"

namespace bench {

namespace {

// The index is the input number used throughout: buttons 0–5, toggles 6–7, paddles 8–9, knobs
// 10–11. The constants below and the constructor rely on this order.
constexpr const char* kNames[kInputs] = {
    "Push Button 1", "Push Button 2", "Push Button 3",       "Push Button 4",        "Push Button 5",
    "Push Button 6", "Toggle Switch 1", "Toggle Switch 2", "Left Paddle Shifter", "Right Paddle Shifter",
    "Left Knob",     "Right Knob"};
constexpr int kFirstToggle = 6, kFirstPaddle = 8, kFirstKnob = 10;

// A stored position past the output list becomes -1, which Apply skips, so it is never used as an
// index into the live array.
int Channel(uint8_t position) { return position <= functions::kLastOutput ? position : -1; }

std::string OutputText(int channel) {
  return channel < 0 ? std::string("no channel") : "OUT " + std::to_string(channel + 1);
}

std::string Volts(int level) {
  char buf[16];
  // One level unit is 5/128 V: level 13 reads 0.51, level 128 reads 5.00 and level 255 reads 9.96.
  std::snprintf(buf, sizeof buf, "%.2f", level * 5 * 0.0078125);
  return buf;
}

}  // namespace

std::string PositionList(uint8_t mask) {
  std::string out;
  // The body moves p itself: one step over a clear bit, or past a whole run of set bits. Mask 0xD7
  // has bits 0–2, 4 and 6–7 set and gives "1–3, 5, 7–8".
  for (int p = 0; p < 8;) {
    if (!(mask & (1u << p))) {
      ++p;
      continue;
    }
    int end = p;
    while (end + 1 < 8 && (mask & (1u << (end + 1)))) ++end;
    if (!out.empty()) out += ", ";
    out += std::to_string(p + 1);
    if (end > p) out += "\u2013" + std::to_string(end + 1);
    p = end + 1;
  }
  return out;
}

BenchTest::BenchTest(const SKelvane_Flash& image) {
  for (int i = 0; i < kInputs; ++i) inputs_[i].name = kNames[i];
  for (int r = 0; r < kFirstToggle; ++r) {
    inputs_[r].kind = Kind::kButton;
    inputs_[r].channels[0] = Channel(image.keys[r].function[0]);
  }
  for (int t = 0; t < 2; ++t) {
    Input& in = inputs_[kFirstToggle + t];
    in.kind = Kind::kToggle;
    // Up comes first and down second; Detail names the sides by this order.
    in.channels = {Channel(image.keys[6 + t].function[0]), Channel(image.keys[6 + t].function[1])};
  }
  for (int p = 0; p < 2; ++p) {
    Input& in = inputs_[kFirstPaddle + p];
    in.kind = Kind::kPaddle;
    in.channels[0] = Channel(image.paddles[p]);
  }
  for (int k = 0; k < 2; ++k) {
    Input& in = inputs_[kFirstKnob + k];
    in.kind = Kind::kKnob;
    // Any nonzero byte counts as group 1, so the group stays a valid index for the live pairs and
    // the two-entry text lists whatever the image holds.
    in.knob_group = image.knobs[k].channel != 0 ? 1 : 0;
    in.switch_mode = image.knobs[k].mode != 0;
  }
  car_ = image.car;
}

void BenchTest::Reset() {
  seen_ = {};
  reports_ = 0;
}

// An array that is too short is dropped whole and does not count as a report. Otherwise the rows
// are built before and after the update and compared, so new data that alters no state or detail
// returns false.
bool BenchTest::Apply(std::span<const int32_t> live, long long ms) {
  if (live.size() < static_cast<std::size_t>(kLiveUsed)) return false;
  std::array<Row, kInputs> before;
  const std::vector<Row> old = Rows();
  std::copy(old.begin(), old.end(), before.begin());
  ++reports_;
  for (int i = 0; i < kInputs; ++i) {
    const Input& in = inputs_[i];
    Seen& s = seen_[i];
    if (s.first_ms < 0) s.first_ms = ms;
    s.last_ms = ms;
    if (in.kind == Kind::kKnob) {
      // Group 0 has its switch position in entry 12 and its level in 13; group 1 uses 14 and 15.
      const int reading = live[12 + 2 * in.knob_group];
      const int level = std::clamp(live[13 + 2 * in.knob_group], 0, 255);
      if (in.switch_mode) {
        // The clamp keeps the shift inside the eight-bit mask: a reading of 9 is recorded as bit
        // 7, position 8.
        s.positions |= static_cast<uint8_t>(1u << std::clamp(reading, 0, 7));
      } else {
        // The range starts inverted (256 to -1), so the first level sets both ends.
        s.low = std::min(s.low, level);
        s.high = std::max(s.high, level);
      }
      continue;
    }
    bool any_active = false;
    for (int c = 0; c < 2; ++c) {
      if (in.channels[c] < 0) continue;
      if (live[in.channels[c]] != 0) {
        s.active[c] = true;
        any_active = true;
      }
    }
    // An input without a channel also gets here, but its active flags stay false, so it remains
    // not seen.
    if (!any_active) s.inactive = true;
  }
  const std::vector<Row> now = Rows();
  // Time alone can change a row: a held button turns stuck with no change in its live value.
  for (int i = 0; i < kInputs; ++i)
    if (now[i].state != before[i].state || now[i].detail != before[i].detail) return true;
  return false;
}

State BenchTest::StateOf(int i) const {
  const Input& in = inputs_[i];
  const Seen& s = seen_[i];
  switch (in.kind) {
    case Kind::kKnob:
      // A knob always rests somewhere, so one position proves nothing; a second one shows it was
      // turned.
      if (in.switch_mode) return std::popcount(s.positions) >= 2 ? State::kSeen : State::kNotSeen;
      // Before the first report this difference is -257, so an untouched range is not seen.
      return s.high - s.low >= kAnalogMoveUnits ? State::kSeen : State::kNotSeen;
    case Kind::kToggle:
      return s.active[0] && s.active[1] ? State::kSeen : State::kNotSeen;
    case Kind::kButton:
    case Kind::kPaddle:
      if (!s.active[0]) return State::kNotSeen;
      // Checked before the time, so a release clears a stuck verdict. With no release, first
      // report at 100 ms and last at 2100 ms is stuck; last at 2099 ms is still held.
      if (s.inactive) return State::kSeen;
      return s.last_ms - s.first_ms >= kStuckAfterMs ? State::kStuck : State::kHeld;
  }
  return State::kNotSeen;
}

std::string BenchTest::Detail(int i) const {
  const Input& in = inputs_[i];
  const Seen& s = seen_[i];
  if (in.kind == Kind::kToggle) {
    if (s.active[0] == s.active[1]) return {};
    return s.active[0] ? "up seen, down not yet" : "down seen, up not yet";
  }
  // Without a report the range still holds its inverted start values, which must not be shown as
  // volts.
  if (in.kind != Kind::kKnob || reports_ == 0) return {};
  if (in.switch_mode) return "positions " + PositionList(s.positions);
  return Volts(s.low) + "\u2013" + Volts(s.high) + " V";
}

std::string BenchTest::Mapping(int i) const {
  const Input& in = inputs_[i];
  switch (in.kind) {
    case Kind::kToggle: return OutputText(in.channels[0]) + " / " + OutputText(in.channels[1]);
    case Kind::kKnob:
      return in.switch_mode ? functions::KnobSwitchTexts()[in.knob_group] + " (8 positions)"
                            : functions::KnobAnalogTexts()[in.knob_group] + " (analog)";
    default: return OutputText(in.channels[0]);
  }
}

std::vector<Row> BenchTest::Rows() const {
  std::vector<Row> rows(kInputs);
  for (int i = 0; i < kInputs; ++i) rows[i] = Row{inputs_[i].name, Mapping(i), StateOf(i), Detail(i)};
  return rows;
}

int BenchTest::SeenCount() const {
  int n = 0;
  for (int i = 0; i < kInputs; ++i) n += StateOf(i) == State::kSeen;
  return n;
}

bool BenchTest::Complete() const { return SeenCount() == kInputs; }

std::string BenchTest::KnobSummary(int knob) const {
  const int i = kFirstKnob + knob;
  const std::string d = Detail(i);
  if (d.empty()) return {};
  return std::string(knob == 0 ? "left knob " : "right knob ") + d;
}

std::string BenchTest::ResultLine(const std::string& when) const {
  const std::string dot = " \u00b7 ";
  std::string line = when + dot + "Car " + std::to_string(car_) + dot + std::to_string(SeenCount()) + " of " +
                     std::to_string(kInputs) + " inputs seen";
  for (int k = 0; k < 2; ++k)
    if (const std::string knob = KnobSummary(k); !knob.empty()) line += dot + knob;
  std::string missing, stuck;
  for (int i = 0; i < kInputs; ++i) {
    const State s = StateOf(i);
    // A held input goes in the missing list too, since it has not been seen to release.
    std::string& list = s == State::kStuck ? stuck : missing;
    if (s == State::kSeen) continue;
    if (!list.empty()) list += ", ";
    list += inputs_[i].name;
  }
  if (!stuck.empty()) line += dot + "stuck: " + stuck;
  if (!missing.empty()) line += dot + "not seen: " + missing;
  return line;
}

}  // namespace bench
