#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// A blocking notice, kept on top: the service is stopped. Its button closes it.
class NFT_ForceStop : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_ForceStop)
 public:
  engine::Ref<engine::Button> DetailsBtn;

  void Show() override;
  void Update() override { MoveToTop(); }

 protected:
  void WireButtons() override;
};

}  // namespace NFT
