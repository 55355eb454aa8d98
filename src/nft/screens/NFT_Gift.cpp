#include "src/nft/screens/NFT_Gift.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/NFT_SignIn.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Gift, NFTScreenBase) {
  fields.Add("CLAIMBtn", &NFT_Gift::CLAIMBtn);
  fields.Add("Hippos", &NFT_Gift::Hippos);
}

void NFT_Gift::WireButtons() {
  Wire(CLAIMBtn, [this] { OnClaim(); });
}

// The id request runs on the service client, the list request on the gift.
void NFT_Gift::Refresh() { NFT_HipposCard::ShowHippoInUse(Hippos, nullptr, *this); }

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
