/*
 * Hands out the panels' text lists by reference. Each of the five list functions builds its vector
 * on the first call and keeps it in a function-local static, so later calls return the same object
 * without building it again.
 */
#include "shell/profile/RuleTexts.h"

#include "editor/rules/FunctionLists.h"
#include "editor/rules/SettingKeys.h"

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

const std::vector<std::string>& NameCaptions() { return settings::NameCaptions(); }

}  // namespace profile
