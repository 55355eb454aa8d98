#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Text;
}

namespace NFT {

// Asks for an e-mail before a feature that needs one.
class NFT_EmailTips : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_EmailTips)
 public:
  engine::Ref<engine::Text> TitelText;
  engine::Ref<engine::Button> LoginBtn, CloseBtn;

 protected:
  void WireButtons() override;
  void Refresh() override;
};

}  // namespace NFT
