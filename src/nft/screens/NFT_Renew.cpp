#include "src/nft/screens/NFT_Renew.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Renew, PotionPurchase) {
  fields.Add("RenewBtn", &NFT_Renew::RenewBtn);
  fields.Add("Hippo", &NFT_Renew::Hippo);
  fields.Add("BodyText", &NFT_Renew::BodyText);
}

std::string NFT_Renew::Body(const std::string& hippoName) {
  return "Restores the health of " + hippoName + ",\nthe hippo in use.";
}

void NFT_Renew::Refresh() {
  PotionPurchase::Refresh();
  engine::Ref<NFT_Renew> self(this);
  NFT_HipposCard::ShowHippoInUse(Hippo, this, *this, [self](API::NFTS::NFTSData& h) {
    if (NFT_Renew* me = self.get()) parts::SetText(me->BodyText, Body(h.name.value_or("Hippo") + " " + h.IDName()));
  });
}

}  // namespace NFT
