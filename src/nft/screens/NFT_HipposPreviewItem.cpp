/*
 * Shows a hippo's name at once and its picture after two asynchronous steps: the configuration
 * gives the base address, then the image is fetched from that base, a slash and the picture name.
 * SetData stores the hippo, so a tile that was inactive at that time loads its picture in
 * OnEnable.
 */
#include "src/nft/screens/NFT_HipposPreviewItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/nft/api/Config.h"
#include "src/nft/api/Utility.h"
#include "src/nft/screens/NFTScreenBase.h"
#include "src/nft/screens/NFT_HipposImage.h"
#include "src/nft/screens/NFT_HipposList.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_HipposPreviewItem, engine::Selectable) {
  fields.Add("Icon", &NFT_HipposPreviewItem::Icon);
  fields.Add("NameText", &NFT_HipposPreviewItem::NameText);
}

void NFT_HipposPreviewItem::SetData(const API::NFTS::NFTSData& hippo) {
  if (engine::Text* t = NameText.get()) t->SetText(hippo.name.value_or(""));
  _data = hippo;
  _hasData = true;
  if (gameObject().activeInHierarchy()) LoadPicture(false);
}

void NFT_HipposPreviewItem::OnEnable() {
  if (_hasData) LoadPicture(true);
}

void NFT_HipposPreviewItem::OnPointerDown(const engine::PointerEventData& e) {
  engine::Selectable::OnPointerDown(e);
  if (IsInteractable()) NFTScreenBase::Open<NFT_HipposList>();
}

void NFT_HipposPreviewItem::LoadPicture(bool clearOnMiss) {
  // Taken before the request, so a later SetData does not change the address this download uses.
  std::string name = HippoPictureName(_data);
  engine::Ref<NFT_HipposPreviewItem> self(this);
  API::Config::Instance().Config_SysResources(
      [self, name, clearOnMiss](std::optional<API::Config::ConfigSysResourcesResult> r) {
        NFT_HipposPreviewItem* me = self.get();
        // Without a configuration the icon stays as it is, even when clearOnMiss is set.
        if (!me || !r || !r->success || !r->data) return;
        Utility::loadImage(*me, r->data->images.hippo + "/" + name,
                           [self, clearOnMiss](std::shared_ptr<const engine::Sprite> picture) {
                             NFT_HipposPreviewItem* tile = self.get();
                             // A failed download after SetData keeps the icon already shown; after
                             // OnEnable it empties it.
                             if (tile && (picture || clearOnMiss)) PutSprite(tile->Icon.get(), std::move(picture));
                           });
      },
      this);
}

}  // namespace NFT
