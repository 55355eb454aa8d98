#include "src/nft/screens/NFT_Renew.h"

#include "engine/ui/Button.h"
#include "src/nft/api/Game.h"
#include "src/nft/api/NFTS.h"
#include "src/nft/screens/NFT_HipposCard.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Renew, PotionPurchase) {
  fields.Add("RenewBtn", &NFT_Renew::RenewBtn);
  fields.Add("Hippo", &NFT_Renew::Hippo);
}

void NFT_Renew::Refresh() {
  PotionPurchase::Refresh();
  engine::Ref<NFT_Renew> self(this);
  API::Game::Instance().Game_GetUsingHippo(
      [self](std::optional<API::Game::GameGetUsingHippoResult> used) {
        NFT_Renew* me = self.get();
        if (!me || !used || !used->success) return;
        std::string usedid = used->data.value_or("");
        API::NFTS::Instance().NFTS_MyHippos(
            [self, usedid](std::optional<API::NFTS::NFTSMyHipposResult> r) {
              NFT_Renew* me = self.get();
              if (!me || !r || !r->success || !r->data) return;
              for (auto& h : *r->data)
                if (h.ID() == usedid) {
                  if (NFT_HipposCard* card = me->Hippo.get()) card->SetData(h);
                  return;
                }
            },
            me);
      },
      this);
}

}  // namespace NFT
