/*
 * Runs the base purchase refresh first, then has the hippo in use shown on the card.
 */
#include "src/nft/screens/NFT_Renew.h"

#include "engine/ui/Button.h"
#include "src/nft/screens/NFT_HipposCard.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Renew, PotionPurchase) {
  fields.Add("RenewBtn", &NFT_Renew::RenewBtn);
  fields.Add("Hippo", &NFT_Renew::Hippo);
}

void NFT_Renew::Refresh() {
  PotionPurchase::Refresh();
  NFT_HipposCard::ShowHippoInUse(Hippo, this, *this);
}

}  // namespace NFT
