#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// The balance screen. Its content comes with the balance and transfer screens; until then
// opening it finds no template and logs so.
class NFT_Blance : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Blance)
};

}  // namespace NFT
