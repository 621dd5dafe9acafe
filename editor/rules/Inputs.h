// The hub's selectable inputs: their numbers, kinds, records in the image and
// LED numbers. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>

namespace inputs {

// Input numbers, the settings page's `index`.
inline constexpr int kFirstButton = 13;      // push buttons 13..18
inline constexpr int kFirstToggle = 19;      // toggle switches 19..20
inline constexpr int kLeftPaddle = 21;       // paddle shifters 21..22
inline constexpr int kFirstKnob = 23;        // knobs 23..24
inline constexpr int kFirstKnobRing = 25;    // rings 25..26 over the knobs (display only)
inline constexpr int kFirstLedSquare = 27;   // colour squares 27..30 (display only)
inline constexpr int kFirstTriggerLed = 31;  // trigger-reaction LEDs 31..34
inline constexpr int kRpmBar = 46;           // the RPM light bar opens the RPM editor

enum class Kind { kNone, kButton, kToggle, kPaddle, kKnob, kTriggerLed, kRpmBar };

Kind KindOf(int n);

// Position of the input within its kind: button r, toggle t, knob k, LED j;
// paddles 0 (left) and 1 (right). -1 for anything else.
int RecordOf(int n);

// The LED number `CKelvane::SetLED` takes (n - 13), or -1 for inputs without a LED.
int LedOf(int n);

// First byte of the input's record in the configuration image (knob: its
// channel byte, paddle: its only byte); 0 when n is no input.
std::size_t RecordOffset(int n);

// The two colours of a LED-carrying input: "Lighting" (is_input false) and
// "Trigger Reaction" (is_input true). 0 when the input has no LED.
std::size_t ColorOffset(int n, bool is_input);
// The value byte (fourth byte) of that colour.
inline std::size_t ValueOffset(int n, bool is_input) {
  const std::size_t c = ColorOffset(n, is_input);
  return c == 0 ? 0 : c + 3;
}

}  // namespace inputs
