#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// The wallet settings: the phrase backup and the private-key export.
class NFT_Setting : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Setting)
 public:
  engine::Ref<engine::Button> BackupBtn, ExportBtn, CloseBtn;

 protected:
  void WireButtons() override;
};

}  // namespace NFT
