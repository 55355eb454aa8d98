#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "src/nft/api/NFTS.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Button;
class GameObject;
class Transform;
}  // namespace engine

namespace NFT {

// The player's hippos, one item per hippo in the service's order, each with a use and a
// details button; the hippo in use has no use button.
class NFT_HipposList : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_HipposList)
 public:
  engine::Ref<engine::Button> CloseBtn;
  engine::Ref<engine::Transform> AbilityListRoot;
  engine::Ref<engine::GameObject> AbilityListTemplate;

  // Rebuilds the items from the last list with a new id in use, without a request.
  void RefreshInfo(const std::string& usedid);
  const std::vector<API::NFTS::NFTSData>& datas() const { return _datas; }

 protected:
  void WireButtons() override;
  // Asks the id in use and the owned hippos, and builds one item per hippo.
  void Refresh() override;

 private:
  void ClearItems();
  void BuildItems(const std::string& usedid);

  std::vector<API::NFTS::NFTSData> _datas;
};

}  // namespace NFT
