#pragma once
#include "src/nft/screens/PotionPurchase.h"

namespace NFT {

class NFT_HipposCard;

// Buys the health potion, showing the hippo in use on its card.
class NFT_Renew : public PotionPurchase {
  ENGINE_COMPONENT(NFT_Renew)
 public:
  static constexpr const char* kProduct = "Potion Of Health";
  engine::Ref<engine::Button> RenewBtn;
  engine::Ref<NFT_HipposCard> Hippo;

  const char* productName() const override { return kProduct; }

 protected:
  void WireButtons() override { WirePurchase(RenewBtn); }
  void Refresh() override;
};

}  // namespace NFT
