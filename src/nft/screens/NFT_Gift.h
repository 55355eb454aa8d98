#pragma once
#include "engine/core/Object.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Button;
}

namespace NFT {

class NFT_HipposCard;

// The welcome gift after a new wallet: the hippo the player starts with; CLAIM goes on to the
// daily sign-in when it is due and closes the gift.
class NFT_Gift : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Gift)
 public:
  engine::Ref<engine::Button> CLAIMBtn;
  engine::Ref<NFT_HipposCard> Hippos;

  void Update() override;
  void OnClaim();
  bool closing() const { return _closing; }

 protected:
  void WireButtons() override;
  void Refresh() override;

 private:
  bool _closing = false;
};

}  // namespace NFT
