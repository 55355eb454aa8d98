#pragma once
#include <vector>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Transform;
}

namespace NFT {

// Link buttons read from the guide list.
class NFT_GuideFlow : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_GuideFlow)
 public:
  engine::Ref<engine::Transform> ButtonsRoot;
  engine::Ref<engine::Button> ButtonTemplate;
  engine::Ref<engine::Button> CloseBtn;
  std::vector<engine::Ref<engine::Button>> Buttons;  // created empty; nothing fills it

 protected:
  void WireButtons() override;
  void Refresh() override;
};

}  // namespace NFT
