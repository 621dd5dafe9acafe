/*
 * Defines the shared panel table; every slot starts out null.
 */
#include "shell/widgets/CCommon.h"

std::array<CPanel*, CCommon::kSlots> CCommon::PanelPtrs{};
