// The function lists' start-up texts as the drop-downs hold them.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "editor/rules/FunctionLists.h"

namespace functions {

inline QStringList ToStringList(const std::vector<std::string>& texts) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& t : texts) list << QString::fromStdString(t);
  return list;
}

inline QStringList DefaultOutputList() { return ToStringList(OutputTexts()); }
// "Off" and the ECU conditions in the interface's language; channel names stay.
inline QStringList DefaultInputList() {
  QStringList list;
  for (const std::string& t : InputTexts()) list << QCoreApplication::translate("functions", t.c_str());
  return list;
}
inline QStringList DefaultKnobAnalogList() { return ToStringList(KnobAnalogTexts()); }
inline QStringList DefaultKnobSwitchList() { return ToStringList(KnobSwitchTexts()); }
inline QStringList CanRateList() { return ToStringList(CanRateTexts()); }

}  // namespace functions
