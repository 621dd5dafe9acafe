// The input bench test: with the wheel on the bench, every input is worked
// once while the hub's status reports come in. Each input whose output
// channel is seen active is ticked, the knob positions seen are listed, and
// an input active for the whole test is flagged as stuck. Plain C++, no Qt:
// the studio's bench-test page and `kelvane-cli test` share it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/SKelvane_Flash.h"

namespace bench {

// Six push buttons, two toggles, two paddles, two knobs.
inline constexpr int kInputs = 12;
// Active in every report for this long (from the first report) is stuck.
inline constexpr long long kStuckAfterMs = 2000;
// An analog knob has been seen once its level moved this much (0.5 V).
inline constexpr int kAnalogMoveUnits = 13;
// Live entries read: output channels 0..11, the knob pairs 12..15.
inline constexpr int kLiveUsed = 16;

enum class Kind { kButton, kToggle, kPaddle, kKnob };

enum class State {
  kNotSeen,  // not yet seen active (or, for a knob, not yet turned)
  kHeld,     // active in every report so far, not yet long enough to be stuck
  kSeen,
  kStuck,    // active in every report for kStuckAfterMs or more
};

// One input as the test lists it.
struct Row {
  std::string name;     // "Push Button 1"
  std::string mapping;  // "OUT 3", "OUT 7 / OUT 8", "AN1 (analog)", "OUT13-20 (8 positions)"
  State state = State::kNotSeen;
  std::string detail;   // toggles: the positions seen; knobs: the positions or the voltage range
};

class BenchTest {
 public:
  // Takes the mapping from the image as it is now; Reset keeps it.
  explicit BenchTest(const SKelvane_Flash& image);

  // One status: the live input array (entry 0 first, at least kLiveUsed
  // entries) `ms` milliseconds after the test began. Returns whether any row
  // changed.
  bool Apply(std::span<const int32_t> live, long long ms);
  // Starts again: nothing seen, no report yet.
  void Reset();

  std::vector<Row> Rows() const;
  int SeenCount() const;
  // Every input seen, none stuck.
  bool Complete() const;
  long long reports() const { return reports_; }

  // "2026-12-21 14:02 · Car 7 · 12 of 12 inputs seen · left knob positions 1–8 · ..."
  // `when` is the local time as the caller writes it.
  std::string ResultLine(const std::string& when) const;

 private:
  struct Input {
    Kind kind = Kind::kButton;
    std::string name;
    std::array<int, 2> channels{-1, -1};  // output channels 0..11; -1 none (or not in the list)
    int knob_group = 0;                  // knobs: live entries 12 + 2 * group
    bool switch_mode = false;            // knobs: 8-position switch, else analog
  };
  struct Seen {
    std::array<bool, 2> active{};     // each channel seen active
    bool inactive = false;            // seen inactive at least once (momentary inputs)
    long long first_ms = -1;
    long long last_ms = -1;
    uint8_t positions = 0;            // 8-position knob: bit p for position p + 1
    int low = 256, high = -1;         // analog knob: level range seen
  };

  State StateOf(int i) const;
  std::string Detail(int i) const;
  std::string Mapping(int i) const;
  std::string KnobSummary(int knob) const;

  std::array<Input, kInputs> inputs_{};
  std::array<Seen, kInputs> seen_{};
  int car_ = 0;
  long long reports_ = 0;
};

// "1–3, 5, 7–8" for the positions set in the mask (bit p is position p + 1).
std::string PositionList(uint8_t mask);

}  // namespace bench
