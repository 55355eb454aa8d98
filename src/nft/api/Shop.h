/*
 * Declares the data shapes and calls for listing products, buying one by its id and reading
 * trading orders. Each nested struct ties its fields to JSON in a static Map, and the
 * ServiceResult aliases wrap those structs as the payload a callback receives. A purchase and a
 * trading order share one record type, so a change to it reaches both results.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/JsonMap.h"
#include "src/core/MonoSingleton.h"
#include "src/nft/api/Result.h"

namespace engine {
class Component;
}

namespace NFT::API {

// Products bought through the service (the potions) and trading orders.
class Shop : public Singleton<Shop> {
 public:
  // The duration counts in whatever unit names, so the two have to be read together.
  struct CoolDownTime {
    std::string unit;
    int64_t duration = 0;
    static void Map(engine::JsonMapper<CoolDownTime>& m);
  };
  struct Properties {
    int64_t propsId = 0;
    std::vector<int64_t> efficiency;
    int64_t health = 0;
    int64_t stamina = 0;
    std::string avatar;
    int64_t tokenId = 0;
    static void Map(engine::JsonMapper<Properties>& m);
  };
  struct Fee {
    std::string amount;
    std::string asset;
    bool credit = false;
    static void Map(engine::JsonMapper<Fee>& m);
  };
  struct ProductData {
    std::string productId;
    std::string productName;
    int64_t category = 0;
    std::string image;
    // Kept as text, like the fee amount; convert it before comparing, since "10" sorts before "9".
    std::string price;
    std::string currency;
    std::string sku;
    CoolDownTime coolDownTime;
    Properties properties;
    Fee fee;
    static void Map(engine::JsonMapper<ProductData>& m);
  };
  // Here properties and fee are plain strings, while ProductData holds nested structs under the
  // same names.
  struct ShopProductBuyData {
    std::string orderId;
    int64_t createTime = 0;
    std::string productId;
    int64_t userId = 0;
    std::string transactionData;
    // Starts at -1, so an order not yet filled in differs from one whose status is 0.
    int64_t status = -1;
    int64_t updateTime = 0;
    std::string price;
    std::string currency;
    int64_t quantity = 0;
    std::string properties;  // JSON text
    std::string fee;
    static void Map(engine::JsonMapper<ShopProductBuyData>& m);
  };
  using ShopProductListResult = ServiceResult<std::vector<ProductData>>;
  using ShopProductBuyResult = ServiceResult<ShopProductBuyData>;
  using ShopTradingOrdersMyResult = ServiceResult<std::vector<ShopProductBuyData>>;

  static std::string Shop_productList_URL();
  static std::string Shop_ProductBuy_URL();
  static std::string Shop_trading_ordersMy_URL();
  void Shop_productList(ResultCallback<ShopProductListResult> callback, engine::Component* host = nullptr);
  void Shop_ProductBuy(const std::string& productId, ResultCallback<ShopProductBuyResult> callback,
                       engine::Component* host = nullptr);
  void Shop_trading_ordersMy(ResultCallback<ShopTradingOrdersMyResult> callback, engine::Component* host = nullptr);

 private:
  // The constructor is private, so the base needs friendship to create the instance.
  friend class Singleton<Shop>;
  Shop() = default;
};

}  // namespace NFT::API
