#pragma once
#include "src/nft/screens/PotionPurchase.h"

namespace NFT {

// Buys the stamina potion for the hippo in use; the body names that hippo and its stamina.
class NFT_BuyStamina : public PotionPurchase {
  ENGINE_COMPONENT(NFT_BuyStamina)
 public:
  static constexpr const char* kProduct = "Potion Of Stamina";
  engine::Ref<engine::Button> BuyBtn;

  // The body for the hippo in use of that name, its stamina now and when full.
  static std::string Body(const std::string& hippoName, long long stamina, long long full);

  const char* productName() const override { return kProduct; }

 protected:
  void WireButtons() override { WirePurchase(BuyBtn); }
  void Refresh() override;
};

}  // namespace NFT
