#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// The welcome gift after a wallet creation. Only opened so far; its content comes with the
// shop and trade screens.
class NFT_Gift : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Gift)
};

}  // namespace NFT
