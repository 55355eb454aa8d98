#pragma once
#include "src/nft/screens/PotionPurchase.h"

namespace NFT {

class NFT_HipposCard;

// Buys the health potion, which restores the hippo in use: its card and its name in the body,
// so that a player who came from another hippo's details sees which one it is.
class NFT_Renew : public PotionPurchase {
  ENGINE_COMPONENT(NFT_Renew)
 public:
  static constexpr const char* kProduct = "Potion Of Health";
  engine::Ref<engine::Button> RenewBtn;
  engine::Ref<NFT_HipposCard> Hippo;

  // The body for the hippo in use of that name and its health in days (none: not known).
  static std::string Body(const std::string& hippoName, std::optional<long long> healthDays);

  const char* productName() const override { return kProduct; }

 protected:
  void WireButtons() override { WirePurchase(RenewBtn); }
  void Refresh() override;
};

}  // namespace NFT
