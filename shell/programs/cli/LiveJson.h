// The hub's live values as one JSON object, for loggers and scripts.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cli {

// {"time": "2026-12-21T14:02:03.250Z", "outputs": [12], "inputs": [12],
//  "knobs": [{"reading", "level", "volts"} x 2], "engine_speed": rpm,
//  "motec": {"Launch Control Enabled": false, ...}} on one line.
// `live` is the live input array, entry 0 first; `utc_ms` milliseconds since 1970.
std::string LiveJson(std::span<const int32_t> live, long long utc_ms);

}  // namespace cli
