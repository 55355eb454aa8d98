#pragma once
#include "src/nft/screens/PotionPurchase.h"

namespace NFT {

// Buys the stamina potion for the hippo in use.
class NFT_BuyStamina : public PotionPurchase {
  ENGINE_COMPONENT(NFT_BuyStamina)
 public:
  static constexpr const char* kProduct = "Potion Of Stamina";
  engine::Ref<engine::Button> BuyBtn;

  const char* productName() const override { return kProduct; }

 protected:
  void WireButtons() override { WirePurchase(BuyBtn); }
};

}  // namespace NFT
