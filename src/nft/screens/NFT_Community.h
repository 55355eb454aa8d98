#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// The three community links; never closes by itself.
class NFT_Community : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Community)
 public:
  engine::Ref<engine::Button> DiscardBtn;
  engine::Ref<engine::Button> TelegramBtn;
  engine::Ref<engine::Button> TweitterBtn;
  engine::Ref<engine::Button> CloseBtn;

 protected:
  void WireButtons() override;
};

}  // namespace NFT
