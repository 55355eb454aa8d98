#include "src/nft/screens/NFT_Blance.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Blance, NFTScreenBase) {}

}  // namespace NFT
