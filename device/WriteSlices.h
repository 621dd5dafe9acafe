// What a write frame (group 18) changes in the hub's configuration: the
// bytes of its data that the hub stores, and where. The simulated hub
// applies writes with it; the history reads the frames the link sends with it.
#pragma once

#include "device/HidData.h"
#include "device/SKelvane_Flash.h"

namespace proto {

// Stores what the frame writes; a frame of another group, an unknown
// sub-command or an index outside its slice changes nothing. True when the
// frame names a slice of the configuration.
bool ApplyWrite(SKelvane_Flash& image, const HidData_t& frame);

}  // namespace proto
