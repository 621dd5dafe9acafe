#include "shell/profile/RuleTexts.h"

#include <QStringList>

#include "editor/FunctionLists.h"
#include "lights/NameStrings.h"

namespace profile {

namespace {
std::vector<std::string> Strings(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}
}  // namespace

const std::vector<std::string>& OutputTexts() {
  static const auto texts = Strings(functions::DefaultOutputList());
  return texts;
}

const std::vector<std::string>& InputTexts() {
  static const auto texts = Strings(functions::DefaultInputList());
  return texts;
}

const std::vector<std::string>& KnobAnalogTexts() {
  static const auto texts = Strings(functions::DefaultKnobAnalogList());
  return texts;
}

const std::vector<std::string>& KnobSwitchTexts() {
  static const auto texts = Strings(functions::DefaultKnobSwitchList());
  return texts;
}

const std::vector<std::string>& CanRateTexts() {
  static const auto texts = Strings(functions::CanRateList());
  return texts;
}

const std::vector<std::string>& NameCaptions() {
  static const auto texts = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kNameCount; ++i) out.push_back(NameCaption(i).toStdString());
    return out;
  }();
  return texts;
}

}  // namespace profile
