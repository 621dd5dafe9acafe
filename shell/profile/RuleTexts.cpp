#include "shell/profile/RuleTexts.h"

#include "editor/rules/FunctionLists.h"

namespace profile {

const std::vector<std::string>& OutputTexts() {
  static const auto texts = functions::OutputTexts();
  return texts;
}

const std::vector<std::string>& InputTexts() {
  static const auto texts = functions::InputTexts();
  return texts;
}

const std::vector<std::string>& KnobAnalogTexts() {
  static const auto texts = functions::KnobAnalogTexts();
  return texts;
}

const std::vector<std::string>& KnobSwitchTexts() {
  static const auto texts = functions::KnobSwitchTexts();
  return texts;
}

const std::vector<std::string>& CanRateTexts() {
  static const auto texts = functions::CanRateTexts();
  return texts;
}

const std::vector<std::string>& NameCaptions() {
  // The captions the names page shows beside each field.
  static const auto texts = [] {
    std::vector<std::string> out;
    for (int i = 1; i <= 12; ++i) out.push_back("OUT" + std::to_string(i));
    for (int i = 1; i <= 12; ++i) out.push_back("IN" + std::to_string(i));
    for (const char* c : {"AN1", "AN2", "OUT13-20", "OUT21-28"}) out.push_back(c);
    return out;
  }();
  return texts;
}

}  // namespace profile
