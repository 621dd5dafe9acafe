// What the simulated hub was sent, picked out of the frames it received.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "device/HidData.h"
#include "sim/SimHub.h"

// pick(frame) for every received frame with this command and sub, in order.
// pick copies the fields it wants: the frame is a packed record.
template <class Pick>
auto SentValues(const sim::SimHub& hub, uint8_t command, uint8_t sub, Pick pick) {
  std::vector<std::invoke_result_t<Pick&, const HidData_t&>> out;
  for (const HidData_t& f : hub.ReceivedFrames())
    if (f.command == command && f.sub == sub) out.push_back(pick(f));
  return out;
}
