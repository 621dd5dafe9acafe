/*
 * Maps an input number to its kind, its position within that kind, its LED number and its byte
 * offsets in the configuration image. KindOf holds the number ranges and the other functions
 * depend on its answer, directly or through LedOf, so they agree on what a number is.
 */
#include "editor/rules/Inputs.h"

#include "device/SKelvane_Flash.h"

namespace inputs {

Kind KindOf(int n) {
  if (n >= 13 && n <= 18) return Kind::kButton;
  if (n >= 19 && n <= 20) return Kind::kToggle;
  if (n >= 21 && n <= 22) return Kind::kPaddle;
  if (n >= 23 && n <= 24) return Kind::kKnob;
  if (n >= 31 && n <= 34) return Kind::kTriggerLed;
  if (n == kRpmBar) return Kind::kRpmBar;
  return Kind::kNone;
}

int RecordOf(int n) {
  switch (KindOf(n)) {
    case Kind::kButton: return n - kFirstButton;
    case Kind::kToggle: return n - kFirstToggle;
    case Kind::kPaddle: return n - kLeftPaddle;
    case Kind::kKnob: return n - kFirstKnob;
    case Kind::kTriggerLed: return n - kFirstTriggerLed;
    default: return -1;
  }
}

// All three kinds count from the first button: toggle 19 is LED 6, trigger LED 31 is LED 18.
int LedOf(int n) {
  switch (KindOf(n)) {
    case Kind::kButton:
    case Kind::kToggle:
    case Kind::kTriggerLed: return n - kFirstButton;
    default: return -1;
  }
}

std::size_t RecordOffset(int n) {
  // A -1 wraps to a huge value here, but those kinds take the default case, which ignores r.
  const auto r = static_cast<std::size_t>(RecordOf(n));
  switch (KindOf(n)) {
    case Kind::kButton: return img::kKeys + img::kKeySize * r;
    case Kind::kToggle: return img::kToggles + img::kKeySize * r;
    case Kind::kPaddle: return img::kPaddles + r;
    case Kind::kKnob: return img::kKnobs + 2 * r;
    case Kind::kTriggerLed: return img::kResponds + img::kRespondSize * r;
    default: return 0;
  }
}

std::size_t ColorOffset(int n, bool is_input) {
  const int led = LedOf(n);
  if (led < 0) return 0;
  return is_input ? img::LedTriggerOffset(led) : img::LedLightingOffset(led);
}

}  // namespace inputs
