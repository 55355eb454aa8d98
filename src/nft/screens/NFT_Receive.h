#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace NFT {

// The wallet address for incoming payments.
class NFT_Receive : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Receive)
 public:
  engine::Ref<engine::Text> AddressText;
  engine::Ref<engine::Image> ReceivePic;
  engine::Ref<engine::Button> CopyAddressBtn, CloseBtn;

 protected:
  void WireButtons() override;
  void Refresh() override;
};

}  // namespace NFT
