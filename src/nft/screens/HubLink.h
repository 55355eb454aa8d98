#pragma once
// The hub's stamina button, re-evaluated after the hippo in use changed.
#include "src/nft/screens/NFT_Main.h"

namespace NFT::hub_link {

inline void RefreshEnergyBtn() {
  if (NFT_Main *hub = NFT_Main::Instance()) hub->RefreshEnergyBtn();
}

}  // namespace NFT::hub_link
