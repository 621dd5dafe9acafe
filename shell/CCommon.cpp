/*
 * Holds the one shared table of panel pointers, all null at start.
 */
#include "shell/CCommon.h"

std::array<CPanel*, CCommon::kSlots> CCommon::PanelPtrs{};
