/*
 * Formats a CAN ID and a bit-rate index as display text, without changing either.
 */
#include "editor/rules/CanId.h"

#include <cstdio>
#include <vector>

#include "editor/rules/FunctionLists.h"

namespace can {

std::string HexText(uint16_t id) {
  // The longest text, "0xFFFF", takes seven bytes with its terminator.
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%03X", static_cast<unsigned>(id));
  return buf;
}

std::string IdText(uint16_t id) { return std::to_string(id) + " = " + HexText(id); }

std::string IdWarning(uint16_t id) {
  if (id <= kLargestStandardId) return {};
  return "Above 0x7FF, the largest standard (11-bit) CAN ID. It is stored as entered: check that the ECU "
         "listens on this ID.";
}

std::string BitRateText(uint8_t rate_index) {
  const std::vector<std::string> texts = functions::CanRateTexts();
  // The stored byte is the list position, so reordering the rate texts would rename stored
  // settings.
  if (rate_index < texts.size()) return texts[rate_index];
  return "unknown (" + std::to_string(rate_index) + ")";
}

}  // namespace can
