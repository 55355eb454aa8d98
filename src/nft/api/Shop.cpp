/*
 * Describes the shop's records and sends its three requests: the product list, a purchase and the
 * player's own orders. Each goes through the Get template with Auth::Token, so without a login the
 * callback gets none and nothing is sent. No success step is passed, so the callback is the one
 * place where a reply takes effect; a purchase does not refresh the list, the orders or the
 * balance here.
 */
#include "src/nft/api/Shop.h"

#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Request.h"

namespace NFT::API {

// In this and the following Map functions the quoted strings are the JSON keys. Renaming a C++
// member is free, while changing a string changes what is read from the reply.
void Shop::CoolDownTime::Map(engine::JsonMapper<CoolDownTime>& m) {
  m("unit", &CoolDownTime::unit)("duration", &CoolDownTime::duration);
}
void Shop::Properties::Map(engine::JsonMapper<Properties>& m) {
  m("propsId", &Properties::propsId)("efficiency", &Properties::efficiency)("health", &Properties::health)(
      "stamina", &Properties::stamina)("avatar", &Properties::avatar)("tokenId", &Properties::tokenId);
}
void Shop::Fee::Map(engine::JsonMapper<Fee>& m) {
  m("amount", &Fee::amount)("asset", &Fee::asset)("credit", &Fee::credit);
}
void Shop::ProductData::Map(engine::JsonMapper<ProductData>& m) {
  m("productId", &ProductData::productId)("productName", &ProductData::productName)("category", &ProductData::category)(
      "image", &ProductData::image)("price", &ProductData::price)("currency", &ProductData::currency)(
      "sku", &ProductData::sku)("coolDownTime", &ProductData::coolDownTime)("properties", &ProductData::properties)(
      "fee", &ProductData::fee);
}
// The record of one purchase. It repeats the keys "productId", "price", "currency", "properties"
// and "fee" of ProductData, but the two are mapped separately, so a key changed in one must be
// checked in the other.
void Shop::ShopProductBuyData::Map(engine::JsonMapper<ShopProductBuyData>& m) {
  m("orderId", &ShopProductBuyData::orderId)("createTime", &ShopProductBuyData::createTime)(
      "productId", &ShopProductBuyData::productId)("userId", &ShopProductBuyData::userId)(
      "transactionData", &ShopProductBuyData::transactionData)("status", &ShopProductBuyData::status)(
      "updateTime", &ShopProductBuyData::updateTime)("price", &ShopProductBuyData::price)(
      "currency", &ShopProductBuyData::currency)("quantity", &ShopProductBuyData::quantity)(
      "properties", &ShopProductBuyData::properties)("fee", &ShopProductBuyData::fee);
}

// The paths are appended as they stand, so the root address must already end with its separator.
std::string Shop::Shop_productList_URL() { return NFTConfig::RootUrl() + "product:list"; }
std::string Shop::Shop_ProductBuy_URL() { return NFTConfig::RootUrl() + "product:buy"; }
std::string Shop::Shop_trading_ordersMy_URL() { return NFTConfig::RootUrl() + "trading/orders:my"; }

void Shop::Shop_productList(ResultCallback<ShopProductListResult> callback, engine::Component* host) {
  Get<ShopProductListResult>(Shop_productList_URL(), {}, Auth::Token, host, std::move(callback));
}

// The product id is the request's one field. Success in the reply is for the caller to test, since
// a refused purchase can still arrive as a mapped record.
void Shop::Shop_ProductBuy(const std::string& productId, ResultCallback<ShopProductBuyResult> callback,
                           engine::Component* host) {
  Get<ShopProductBuyResult>(Shop_ProductBuy_URL(), {{"productId", productId}}, Auth::Token, host, std::move(callback));
}

// As in the other two operations, a null host makes NFTServer itself carry the request; a given
// component carries it instead.
void Shop::Shop_trading_ordersMy(ResultCallback<ShopTradingOrdersMyResult> callback, engine::Component* host) {
  Get<ShopTradingOrdersMyResult>(Shop_trading_ordersMy_URL(), {}, Auth::Token, host, std::move(callback));
}

}  // namespace NFT::API
