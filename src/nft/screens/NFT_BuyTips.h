#pragma once
#include "engine/core/Object.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Button;
}

namespace NFT {

// A notice inviting the player to the community screen, shown above the others.
class NFT_BuyTips : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_BuyTips)
 public:
  engine::Ref<engine::Button> JoinBtn, CloseBtn;

 protected:
  void WireButtons() override;
  void Refresh() override { MoveToTop(); }
};

}  // namespace NFT
