/*
 * Handles one entry of the hippo list: it keeps a copy of the whole list and its own index, fills
 * its card and reacts to two buttons. Using the hippo sends a request and announces the change on
 * success, while details passes the list on. _lock blocks both buttons until the reply.
 */
#include "src/nft/screens/NFT_HipposItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "src/nft/api/Game.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/NFT_HipposDetails.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_HipposItem, engine::Component) {
  fields.Add("Hippo", &NFT_HipposItem::Hippo);
  fields.Add("UseBtn", &NFT_HipposItem::UseBtn);
  fields.Add("DetailsBtn", &NFT_HipposItem::DetailsBtn);
}

void NFT_HipposItem::Awake() {
  // A second Awake would add the listeners again and make one tap act twice.
  if (_hooked) return;
  _hooked = true;
  if (engine::Button* b = UseBtn.get()) b->onClick.AddListener([this] { OnUseBtn(); });
  if (engine::Button* b = DetailsBtn.get()) b->onClick.AddListener([this] { OnDetailsBtn(); });
}

void NFT_HipposItem::SetData(int index, const std::vector<API::NFTS::NFTSData>& datas, const std::string& usedid) {
  _curIndex = index;
  _datas = datas;
  _usedid = usedid;
  if (index < 0 || static_cast<size_t>(index) >= _datas.size()) return;
  _data = _datas[static_cast<size_t>(index)];
  if (engine::Button* b = UseBtn.get()) b->gameObject().SetActive(_data.ID() != _usedid);
  // An inactive item keeps its data, but its card is not filled.
  if (!gameObject().activeInHierarchy()) return;
  if (NFT_HipposCard* card = Hippo.get()) card->SetData(_data);
}

void NFT_HipposItem::OnUseBtn() {
  if (_lock) return;
  _lock = true;
  std::string id = _data.ID();
  engine::Ref<NFT_HipposItem> self(this);
  API::Game::Instance().Game_SetUsingHippo(
      id,
      [self, id](std::optional<API::Game::GameSetUsingHippoResult> r) {
        if (NFT_HipposItem* me = self.get()) me->_lock = false;
        if (!r || !r->success) return;
        // Listeners may rebuild the list and discard this item, so nothing touches the item
        // afterwards.
        Changes::Tell(Change::HippoInUse, id);
      },
      this);
}

void NFT_HipposItem::OnDetailsBtn() {
  if (_lock) return;
  if (auto* details = NFTScreenBase::Open<NFT_HipposDetails>()) details->SetDatas(_curIndex, _datas, _usedid);
}

}  // namespace NFT
