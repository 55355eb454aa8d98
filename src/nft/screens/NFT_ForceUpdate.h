#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// A blocking notice, kept on top: the service asks for a newer version of the game. Its button closes it.
class NFT_ForceUpdate : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_ForceUpdate)
 public:
  engine::Ref<engine::Button> UpdateBtn;

  void Show() override;
  void Update() override { MoveToTop(); }

 protected:
  void WireButtons() override;
};

}  // namespace NFT
