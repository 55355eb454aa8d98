#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "src/nft/api/NFTS.h"

namespace engine {
class Button;
}

namespace NFT {

class NFT_HipposCard;

// One hippo of the list: its card, a button that makes it the hippo in use (absent for the
// hippo in use) and one that opens its details.
class NFT_HipposItem : public engine::Component {
  ENGINE_COMPONENT(NFT_HipposItem)
 public:
  engine::Ref<NFT_HipposCard> Hippo;
  engine::Ref<engine::Button> UseBtn;
  engine::Ref<engine::Button> DetailsBtn;

  void Awake() override;
  void SetData(int index, const std::vector<API::NFTS::NFTSData>& datas, const std::string& usedid);
  void OnUseBtn();
  void OnDetailsBtn();
  bool locked() const { return _lock; }

 private:
  std::vector<API::NFTS::NFTSData> _datas;
  int _curIndex = 0;
  std::string _usedid;
  API::NFTS::NFTSData _data;
  bool _lock = false;
  bool _hooked = false;
};

}  // namespace NFT
