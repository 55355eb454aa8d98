/*
 * Registers the component and its button field; the purchase logic is inherited from
 * PotionPurchase.
 */
#include "src/nft/screens/NFT_BuyStamina.h"

#include "engine/ui/Button.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_BuyStamina, PotionPurchase) { fields.Add("BuyBtn", &NFT_BuyStamina::BuyBtn); }

}  // namespace NFT
