/*
 * Lists the player's hippos as items copied from a template. Refresh clears the list, asks for the
 * id in use and then for the owned hippos, and builds the items from the second reply. When the
 * hippo in use changes, the items are rebuilt from the stored _datas with the new id, without
 * asking the service again.
 */
#include "src/nft/screens/NFT_HipposList.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "src/nft/api/Game.h"
#include "src/nft/screens/NFT_HipposItem.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_HipposList, NFTScreenBase) {
  fields.Add("CloseBtn", &NFT_HipposList::CloseBtn);
  fields.Add("AbilityListRoot", &NFT_HipposList::AbilityListRoot);
  fields.Add("AbilityListTemplate", &NFT_HipposList::AbilityListTemplate);
}

void NFT_HipposList::WireButtons() {
  OnChange(Change::HippoInUse, [this](const std::string& id) { RefreshInfo(id); });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_HipposList::ClearItems() {
  engine::Transform* root = AbilityListRoot.get();
  if (!root) return;
  // Deferred: the item whose reply causes a rebuild is still running its callback.
  std::vector<engine::Transform*> items = root->children();
  for (engine::Transform* c : items) {
    // Hidden at once, because the object outlives this call and would otherwise show beside the
    // new items.
    c->gameObject().SetActive(false);
    engine::Destroy(&c->gameObject());
  }
}

void NFT_HipposList::BuildItems(const std::string& usedid) {
  engine::Transform* root = AbilityListRoot.get();
  engine::GameObject* templ = AbilityListTemplate.get();
  // AbilityListTemplate only has to be present; the copies are made from the loaded template.
  if (!root || !templ) return;
  // The item object is copied from the template it was made from, "UI/" + its class.
  auto made = engine::Resources::LoadTemplate(std::string("UI/") + NFT_HipposItem::StaticType().name);
  if (!made) return;
  for (size_t i = 0; i < _datas.size(); ++i) {
    engine::GameObject* copy = made->Instantiate(root);
    copy->SetActive(true);
    // Activated first, since SetData fills the card only on an active item.
    if (auto* item = copy->GetComponent<NFT_HipposItem>()) item->SetData(static_cast<int>(i), _datas, usedid);
  }
}

void NFT_HipposList::Refresh() {
  ClearItems();
  engine::Ref<NFT_HipposList> self(this);
  API::Game::Instance().Game_GetUsingHippo(
      [self](std::optional<API::Game::GameGetUsingHippoResult> used) {
        // The screen may be gone when a reply arrives, so both callbacks test the Ref first.
        if (!self || !used || !used->success) return;
        std::string usedid = used->data.value_or("");
        API::NFTS::Instance().NFTS_MyHippos(
            [self, usedid](std::optional<API::NFTS::NFTSMyHipposResult> r) {
              NFT_HipposList* me = self.get();
              if (!me || !r || !r->success) return;
              // A successful reply without data counts as owning no hippos.
              me->_datas = r->data.value_or(std::vector<API::NFTS::NFTSData>{});
              me->BuildItems(usedid);
            },
            self.get());
      },
      this);
}

// Before the first list reply _datas is empty, so this builds nothing.
void NFT_HipposList::RefreshInfo(const std::string& usedid) {
  ClearItems();
  BuildItems(usedid);
}

}  // namespace NFT
