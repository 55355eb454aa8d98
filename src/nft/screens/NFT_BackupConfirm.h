#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// A confirmation in front of the backup screen. No flow opens it yet.
class NFT_BackupConfirm : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_BackupConfirm)
 public:
  engine::Ref<engine::Button> ViewBtn;
  engine::Ref<engine::Button> CloseBtn;

 protected:
  void WireButtons() override;
};

}  // namespace NFT
