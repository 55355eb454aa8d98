#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "src/nft/api/NFTS.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace NFT {

// A small tile with a hippo's picture and name (the balance screen makes one per hippo);
// a press opens the hippo list.
class NFT_HipposPreviewItem : public engine::Selectable {
  ENGINE_COMPONENT(NFT_HipposPreviewItem)
 public:
  engine::Ref<engine::Image> Icon;
  engine::Ref<engine::Text> NameText;

  void SetData(const API::NFTS::NFTSData& hippo);
  void OnEnable() override;
  void OnPointerDown(const engine::PointerEventData& e) override;
  bool hasData() const { return _hasData; }

 private:
  // Asks the picture address and downloads the picture; `clearOnMiss` empties the icon when
  // no picture arrives.
  void LoadPicture(bool clearOnMiss);

  API::NFTS::NFTSData _data;
  bool _hasData = false;
};

}  // namespace NFT
