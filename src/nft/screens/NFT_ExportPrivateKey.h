#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Text;
}

namespace NFT {

// The wallet's private key, asked of the service each time the screen is shown.
class NFT_ExportPrivateKey : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_ExportPrivateKey)
 public:
  engine::Ref<engine::Text> KeyText;
  engine::Ref<engine::Button> CopyBtn;
  engine::Ref<engine::Button> CloseBtn;

  void OnCopyBtn();

 protected:
  void WireButtons() override;
  void Refresh() override;
};

}  // namespace NFT
