#pragma once
// The hub's stamina button, re-evaluated after the hippo in use changed. The hub (NFT_Main)
// is not built yet, so this seam only says so.
#include "engine/core/Log.h"

namespace NFT::hub_link {

inline void RefreshEnergyBtn() { engine::Log::Info("NFT hub not built: its stamina button is not refreshed"); }

}  // namespace NFT::hub_link
