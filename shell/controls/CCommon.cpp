/*
 * Defines the shared array of panel pointers, all null at start.
 */
#include "shell/controls/CCommon.h"

std::array<CPanel*, CCommon::kSlots> CCommon::PanelPtrs{};
