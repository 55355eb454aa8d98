#include "src/nft/screens/NFT_Gift.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Gift, NFTScreenBase) {}

}  // namespace NFT
