// The texts of the lists and names the panels show, as plain strings for the
// profile core: one place that reads them from the panels' own rules.
#pragma once

#include <string>
#include <vector>

namespace profile {

const std::vector<std::string>& OutputTexts();      // "OUT 1".."OUT 12"
const std::vector<std::string>& InputTexts();       // "Off", "IN 1".."IN 12", the ECU conditions
const std::vector<std::string>& KnobAnalogTexts();  // "AN1", "AN2"
const std::vector<std::string>& KnobSwitchTexts();  // "OUT13-20", "OUT21-28"
const std::vector<std::string>& CanRateTexts();     // "1Mbps".."100k"
const std::vector<std::string>& NameCaptions();     // "OUT1".."OUT21-28", the 28 name fields

}  // namespace profile
