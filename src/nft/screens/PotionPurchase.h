#pragma once
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "src/nft/api/Shop.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace NFT {

// What the two potion screens share: find the potion in the shop's list when shown, show its
// price and the cool-down the service reports (counted down on screen), buy it on a tap (every
// tap sends a purchase), close on success, show the service's message on failure.
class PotionPurchase : public NFTScreenBase {
  ENGINE_COMPONENT(PotionPurchase)
 public:
  engine::Ref<engine::Button> CloseBtn;
  engine::Ref<engine::Text> BodyText;      // what the potion restores, for the hippo in use
  engine::Ref<engine::Text> PriceText;     // what the service charges
  engine::Ref<engine::Text> CoolDownText;  // the time left until the potion can be used again

  void Buy();
  void Update() override;
  const std::optional<API::Shop::ProductData>& productData() const { return _productData; }
  // The first product of that name in a successful list, else none.
  static std::optional<API::Shop::ProductData> FindProduct(const std::optional<API::Shop::ShopProductListResult>& r,
                                                           const std::string& name);
  // "500 VXT": the price as the service sends it.
  static std::string Price(const API::Shop::ProductData& p);
  // The cool-down left in seconds: 0 without one (no unit, or under 1); none for a unit not known.
  static std::optional<double> CoolDownSeconds(const API::Shop::CoolDownTime& c);
  // "Ready in 29:41", "Ready in 1:00:00", "Ready to use" at zero; none: "Cooling down".
  static std::string CoolDownLine(std::optional<double> secondsLeft);

 protected:
  virtual const char* productName() const = 0;
  // Forgets the product and looks for it again.
  void Refresh() override;
  // Wires the buy button and CloseBtn.
  void WirePurchase(const engine::Ref<engine::Button>& buy);

  std::optional<API::Shop::ProductData> _productData;

 private:
  void ShowProduct();
  bool _buying = false;                 // from the tap until a refusal or no reply; a bought screen closes locked
  std::optional<double> _coolDownLeft;  // seconds, counted down every frame; none: not counted
  std::string _coolDownShown;
};

}  // namespace NFT
