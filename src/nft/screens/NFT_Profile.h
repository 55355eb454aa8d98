#pragma once
#include <string>
#include <vector>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Transform;
}

namespace NFT {

// The avatar picker: one button per avatar the service offers; a tap sets it.
class NFT_Profile : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Profile)
 public:
  engine::Ref<engine::Transform> ButtonsRoot;
  engine::Ref<engine::Button> ButtonTemplate;
  engine::Ref<engine::Button> CONFIRMBtn, CloseBtn;
  std::vector<engine::Ref<engine::Button>> Buttons;  // created empty; nothing fills it

  void Select(const std::string& avatar);

 protected:
  void WireButtons() override;
  void Refresh() override;
};

}  // namespace NFT
