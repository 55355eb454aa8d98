#include "src/nft/screens/PotionPurchase.h"

#include "engine/ui/Button.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(PotionPurchase, NFTScreenBase) { fields.Add("CloseBtn", &PotionPurchase::CloseBtn); }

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

void PotionPurchase::Refresh() {
  _productData.reset();
  engine::Ref<PotionPurchase> self(this);
  API::Shop::Instance().Shop_productList(
      [self](std::optional<API::Shop::ShopProductListResult> r) {
        if (PotionPurchase* me = self.get()) me->_productData = FindProduct(r, me->productName());
      },
      this);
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
          me->Close();
          Changes::Tell(Change::Money);
          return;
        }
        me->_buying = false;
        if (r) NFT_QuestionMarkTips::ShowTips("", r->msg, true);
      },
      this);
}

}  // namespace NFT
