#include "src/nft/screens/NFT_Gift.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "src/nft/api/Game.h"
#include "src/nft/api/NFTS.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/NFT_SignIn.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Gift, NFTScreenBase) {
  fields.Add("CLAIMBtn", &NFT_Gift::CLAIMBtn);
  fields.Add("Hippos", &NFT_Gift::Hippos);
}

void NFT_Gift::WireButtons() { Wire(CLAIMBtn, [this] { OnClaim(); }); }

void NFT_Gift::Refresh() {
  engine::Ref<NFT_Gift> self(this);
  // The id request runs on the service client, the list request on the gift.
  API::Game::Instance().Game_GetUsingHippo([self](std::optional<API::Game::GameGetUsingHippoResult> used) {
    NFT_Gift* me = self.get();
    if (!me || !used || !used->success) return;
    std::string usedid = used->data.value_or("");
    API::NFTS::Instance().NFTS_MyHippos(
        [self, usedid](std::optional<API::NFTS::NFTSMyHipposResult> r) {
          NFT_Gift* me = self.get();
          if (!me || !r || !r->success || !r->data) return;
          for (auto& h : *r->data)
            if (h.ID() == usedid) {
              if (NFT_HipposCard* card = me->Hippos.get()) card->SetData(h);
              return;
            }
        },
        me);
  });
}

// Stays above the screens opened after it.
void NFT_Gift::Update() { MoveToTop(); }

void NFT_Gift::OnClaim() {
  if (_closing) return;
  _closing = true;
  engine::Ref<NFT_Gift> self(this);
  NFT_SignIn::TryShow([self](bool) {
    if (NFT_Gift* me = self.get()) me->Close();
  });
}

}  // namespace NFT
