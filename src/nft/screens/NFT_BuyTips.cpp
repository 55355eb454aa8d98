/*
 * Registers the notice and wires its two buttons: one opens the community screen without calling
 * Close on the notice, the other closes it.
 */
#include "src/nft/screens/NFT_BuyTips.h"

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "src/nft/screens/NFT_Community.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_BuyTips, NFTScreenBase) {
  fields.Add("JoinBtn", &NFT_BuyTips::JoinBtn);
  fields.Add("CloseBtn", &NFT_BuyTips::CloseBtn);
}

void NFT_BuyTips::WireButtons() {
  Wire(JoinBtn, [] { NFTScreenBase::Open<NFT_Community>(); });
  Wire(CloseBtn, [this] { Close(); });
}

}  // namespace NFT
