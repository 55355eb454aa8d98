/*
 * Finds one product in the shop's list, shows its price and cool-down, and buys it. WirePurchase
 * receives the buy button from its caller, and productName() gives the name to look for. Refresh
 * requests the list, ShowProduct fills the labels and sets the remaining seconds, and Update
 * counts them down. Until a product is found, _productData is empty and Buy does nothing.
 */
#include "src/nft/screens/PotionPurchase.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(PotionPurchase, NFTScreenBase) {
  fields.Add("CloseBtn", &PotionPurchase::CloseBtn)
      .Add("BodyText", &PotionPurchase::BodyText)
      .Add("PriceText", &PotionPurchase::PriceText)
      .Add("CoolDownText", &PotionPurchase::CoolDownText);
}

void PotionPurchase::WirePurchase(const engine::Ref<engine::Button>& buy) {
  Wire(buy, [this] { Buy(); });
  Wire(CloseBtn, [this] { Close(); });
}

std::optional<API::Shop::ProductData> PotionPurchase::FindProduct(
    const std::optional<API::Shop::ShopProductListResult>& r, const std::string& name) {
  if (!r || !r->success || !r->data) return std::nullopt;
  for (const auto& p : *r->data)
    if (p.productName == name) return p;
  return std::nullopt;
}

std::string PotionPurchase::Price(const API::Shop::ProductData& p) {
  // Without a currency the price stands alone, with no trailing space.
  return p.currency.empty() ? p.price : p.price + " " + p.currency;
}

std::optional<double> PotionPurchase::CoolDownSeconds(const API::Shop::CoolDownTime& c) {
  // No unit or a duration below 1 means no cool-down, which is 0 seconds. A unit missing from the
  // table gives none instead, so that CoolDownLine says "Cooling down" without a time. For 2
  // "hours" the result is 2 * 3600 = 7200.
  if (c.unit.empty() || c.duration < 1) return 0.0;
  static const struct {
    const char* unit;
    double seconds;
  } kUnits[] = {{"second", 1},  {"seconds", 1},  {"minute", 60}, {"minutes", 60},
                {"hour", 3600}, {"hours", 3600}, {"day", 86400}, {"days", 86400}};
  for (const auto& u : kUnits)
    if (c.unit == u.unit) return static_cast<double>(c.duration) * u.seconds;
  return std::nullopt;
}

std::string PotionPurchase::CoolDownLine(std::optional<double> secondsLeft) {
  if (!secondsLeft) return "Cooling down";
  // Whole seconds, rounded up: "0:01" shows until the potion is ready.
  long long s = static_cast<long long>(std::ceil(*secondsLeft));
  if (s <= 0) return "Ready to use";
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  // Hours appear from 3600 seconds on, and the leading part is not padded: 3725 gives "1:02:05"
  // and 65 gives "1:05".
  std::string clock = s >= 3600 ? std::to_string(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60)
                                : std::to_string(s / 60) + ":" + two(s % 60);
  return "Ready in " + clock;
}

void PotionPurchase::Refresh() {
  // Both are cleared before the request, so neither a purchase nor the countdown runs on old data
  // while the list is on its way.
  _productData.reset();
  _coolDownLeft.reset();
  engine::Ref<PotionPurchase> self(this);
  API::Shop::Instance().Shop_productList(
      [self](std::optional<API::Shop::ShopProductListResult> r) {
        PotionPurchase* me = self.get();
        if (!me) return;
        me->_productData = FindProduct(r, me->productName());
        me->ShowProduct();
      },
      this);
}

void PotionPurchase::ShowProduct() {
  // When the list failed or lacks the product, the labels keep their text.
  if (!_productData) return;
  parts::SetText(PriceText, "Price: " + Price(*_productData));
  _coolDownLeft = CoolDownSeconds(_productData->coolDownTime);
  _coolDownShown = CoolDownLine(_coolDownLeft);
  parts::SetText(CoolDownText, _coolDownShown);
}

// The cool-down runs in real time, whatever the game's time scale.
void PotionPurchase::Update() {
  // Nothing to count when the time is unknown or already used up. The last step may end slightly
  // below zero, which CoolDownLine still words as ready.
  if (!_coolDownLeft || *_coolDownLeft <= 0) return;
  *_coolDownLeft -= engine::Time::unscaledDeltaTime;
  std::string line = CoolDownLine(_coolDownLeft);
  // The line changes about once a second, so the label is left alone in the frames between.
  if (line == _coolDownShown) return;
  _coolDownShown = line;
  parts::SetText(CoolDownText, line);
}

void PotionPurchase::Buy() {
  if (!_productData || _buying) return;
  _buying = true;
  engine::Ref<PotionPurchase> self(this);
  API::Shop::Instance().Shop_ProductBuy(
      _productData->productId,
      [self](std::optional<API::Shop::ShopProductBuyResult> r) {
        PotionPurchase* me = self.get();
        if (!me) return;
        if (r && r->success) {
          // _buying stays set on this path, so a tap on the closing screen cannot buy a second
          // time.
          me->Close();
          Changes::Tell(Change::Money);
          return;
        }
        // A refusal or a missing reply allows another try; only a refusal has a message to show.
        me->_buying = false;
        if (r) NFT_QuestionMarkTips::ShowTips("", r->msg, true);
      },
      this);
}

}  // namespace NFT
