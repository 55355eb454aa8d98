#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "src/nft/api/NFTS.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace NFT {

class NFT_HipposImage;

// A hippo's card: its picture, token name, earning range, health and stamina, and the tag of
// hippos whose type is not 0. Used by the list items, the welcome gift and the health potion.
class NFT_HipposCard : public engine::Component {
  ENGINE_COMPONENT(NFT_HipposCard)
 public:
  engine::Ref<NFT_HipposImage> Icon;
  engine::Ref<engine::Text> TokenText;
  engine::Ref<engine::Text> EfficiencyText;
  engine::Ref<engine::Text> HealthText;
  engine::Ref<engine::Text> StaminaText;
  engine::Ref<engine::Image> AdvTag;

  void Awake() override;
  void SetData(API::NFTS::NFTSData& hippo);
  // Fills `card` (if any) with the owned hippo in use: the id is asked on `idHost` (none: the
  // service client), the list on `listHost`; without such a hippo the card stays as it is.
  // `shown` (if any) gets the hippo in use.
  static void ShowHippoInUse(engine::Ref<NFT_HipposCard> card, engine::Component* idHost, engine::Component& listHost,
                             std::function<void(API::NFTS::NFTSData&)> shown = nullptr);
};

// "3~7" from the first two efficiency values; "?~?" where the service sent fewer.
std::string EfficiencyRange(const API::NFTS::HipposProperties* p);

}  // namespace NFT
