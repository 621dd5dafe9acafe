// What the simulated hub was sent, picked out of the frames it received.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>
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

// The same, as the hub has them now, without flushing the link first: waits
// up to a second for `count` of them. A write handed to the link but never
// sent stays missing here, where the flush of SentValues would send it.
template <class Pick>
auto ArrivedValues(const sim::SimHub& hub, uint8_t command, uint8_t sub, std::size_t count, Pick pick) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    std::vector<std::invoke_result_t<Pick&, const HidData_t&>> out;
    for (const HidData_t& f : hub.ArrivedFrames())
      if (f.command == command && f.sub == sub) out.push_back(pick(f));
    if (out.size() >= count || std::chrono::steady_clock::now() >= end) return out;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
