#pragma once
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "src/nft/api/Shop.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Button;
}

namespace NFT {

// What the two potion screens share: find the potion in the shop's list when shown, buy it on
// a tap (every tap sends a purchase), close on success, show the service's message on failure.
class PotionPurchase : public NFTScreenBase {
  ENGINE_COMPONENT(PotionPurchase)
 public:
  engine::Ref<engine::Button> CloseBtn;

  void Buy();
  const std::optional<API::Shop::ProductData>& productData() const { return _productData; }
  // The first product of that name in a successful list, else none.
  static std::optional<API::Shop::ProductData> FindProduct(const std::optional<API::Shop::ShopProductListResult>& r,
                                                           const std::string& name);

 protected:
  virtual const char* productName() const = 0;
  // Forgets the product and looks for it again.
  void Refresh() override;
  // Wires the buy button and CloseBtn.
  void WirePurchase(const engine::Ref<engine::Button>& buy);

  std::optional<API::Shop::ProductData> _productData;

 private:
  bool _buying = false;  // from the tap until a refusal or no reply; a bought screen closes locked
};

}  // namespace NFT
