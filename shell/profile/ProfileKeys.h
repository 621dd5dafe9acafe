// A profile's keys are the settings' keys (editor/rules/SettingKeys.h): the
// file, the loader and the restore plan work from that one table.
#pragma once

#include "editor/rules/SettingKeys.h"

namespace profile {

using settings::Command;
using settings::Key;
using settings::Keys;
using settings::Kind;
using settings::WidthOf;

}  // namespace profile
