/*
 * Turns one snapshot of the live values and a UTC time into a single line of JSON. Each entry is
 * read through a bounds check, so a span that is too short gives zeros. The ordered objects keep
 * their keys in the order they are set here.
 */
#include "LiveJson.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>

#include "editor/rules/FunctionLists.h"
#include "shell/profile/SystemFile.h"

namespace cli {

namespace {

std::string UtcText(long long utc_ms) {
  std::tm tm{};
  long long seconds = utc_ms / 1000;
  int ms = static_cast<int>(utc_ms % 1000);
  // Division rounds toward zero, so -250 ms gives second 0 and -250. The step turns that into
  // second -1 and 750 ms.
  if (ms < 0) {
    ms += 1000;
    --seconds;
  }
  profile::sys::UtcTime(static_cast<std::time_t>(seconds), tm);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", date, ms);
  return out;
}

}  // namespace

std::string LiveJson(std::span<const int32_t> live, long long utc_ms) {
  auto at = [&](std::size_t i) { return i < live.size() ? live[i] : 0; };
  nlohmann::ordered_json j;
  j["time"] = UtcText(utc_ms);
  auto range = [&](std::size_t from, std::size_t count) {
    nlohmann::json a = nlohmann::json::array();
    for (std::size_t i = from; i < from + count; ++i) a.push_back(at(i));
    return a;
  };
  j["outputs"] = range(0, 12);
  j["inputs"] = range(16, 12);
  // Knob output groups 0 (AN1 / OUT13-20) and 1 (AN2 / OUT21-28): the reading
  // and the analog level, 5/128 V a unit.
  nlohmann::ordered_json knobs = nlohmann::ordered_json::array();
  for (std::size_t g = 0; g < 2; ++g) {
    // Each group takes two entries, reading then level: group 1 uses 14 and 15. A level of 128
    // gives 5 V.
    const int32_t level = at(13 + 2 * g);
    nlohmann::ordered_json knob;
    knob["reading"] = at(12 + 2 * g);
    knob["level"] = level;
    knob["volts"] = level * 5 * 0.0078125;
    knobs.push_back(knob);
  }
  j["knobs"] = knobs;
  j["engine_speed"] = at(57) * 256 + at(56);
  nlohmann::ordered_json motec = nlohmann::ordered_json::object();
  for (std::size_t s = 0; s < functions::kEcuConditions.size(); ++s)
    motec[functions::kEcuConditions[s]] = at(28 + s) != 0;
  j["motec"] = motec;
  return j.dump();
}

}  // namespace cli
