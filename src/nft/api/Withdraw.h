/*
 * Declares the reply records and operations for balances, exchange and withdrawal on the NFT
 * service. Each operation sends one request and gives its callback a ServiceResult around the
 * matching data type, or none when there is no readable reply. The object holds no state of its
 * own: the last balance lives in NFTServer, which includes this header for that type. Most amounts
 * are text, so that they can be shown and compared without rounding.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/JsonMap.h"
#include "src/core/MonoSingleton.h"
#include "src/nft/api/Result.h"

namespace engine {
// Named here without its header, which is enough because the operations take it by pointer only.
class Component;
}

namespace NFT::API {

// Balances on the service, exchange, withdrawal fee and withdrawal.
class Withdraw : public Singleton<Withdraw> {
 public:
  // One asset's balance. The amounts are decimal text; turning them into float or double could
  // change their last digits.
  struct WithdrawAssetsBalanceData {
    std::string assetsType;
    std::string balance = "";
    int64_t order = 0;
    std::string free = "";
    std::string freeze = "";
    std::string icon;
    std::string toUsd = "";
    static void Map(engine::JsonMapper<WithdrawAssetsBalanceData>& m);
  };
  struct WithdrawQueryFeeData {
    std::string amount;
    std::string asset;
    static void Map(engine::JsonMapper<WithdrawQueryFeeData>& m);
  };
  // The reply to a withdrawal request. Unlike the other records here, it holds the amount as an
  // integer.
  struct WithdrawApplyData {
    std::string withdrawId;
    int64_t userId = 0;
    int64_t withdrawTime = 0;
    int64_t amount = 0;
    std::string assetsType;
    int64_t status = 0;
    static void Map(engine::JsonMapper<WithdrawApplyData>& m);
  };
  // One entry of the withdrawal history.
  struct WithdrawUserRecordsData {
    std::string withdrawId;
    int64_t userId = 0;
    int64_t withdrawTime = 0;
    std::string amount;
    std::string assetsType;
    // Starts at -1, unlike the status in WithdrawApplyData, so that a record not yet filled in
    // differs from one whose status is 0.
    int64_t status = -1;
    // Starts at -1 for the same reason: 0 is a value the service could send.
    int64_t unread = -1;
    std::string description;
    static void Map(engine::JsonMapper<WithdrawUserRecordsData>& m);
  };
  struct WithdrawUserRecordsList {
    // The number the service sends. Nothing here ties it to list.size(), so loops should go by the
    // list.
    int64_t count = 0;
    std::vector<WithdrawUserRecordsData> list;
    static void Map(engine::JsonMapper<WithdrawUserRecordsList>& m);
  };
  using WithdrawAssetsBalanceResult = ServiceResult<std::vector<WithdrawAssetsBalanceData>>;
  using WithdrawAssetsExchangeRateResult = ServiceResult<std::string>;
  using WithdrawAssetsExchangeResult = ServiceResult<std::string>;
  using WithdrawQueryFeeResult = ServiceResult<WithdrawQueryFeeData>;
  using WithdrawApplyResult = ServiceResult<WithdrawApplyData>;
  // The replies of the two record operations.
  using WithdrawUserRecordsResult = ServiceResult<WithdrawUserRecordsList>;
  using WithdrawUpdateUnreadResult = ServiceResult<int64_t>;

  // The addresses are put together anew on each call from the configured root.
  static std::string Withdraw_AssetsBalance_URL();
  static std::string Withdraw_AssetsExchangeRate_URL();
  static std::string Withdraw_AssetsExchange_URL();
  static std::string Withdraw_QueryFee_URL();
  static std::string Withdraw_Apply_URL();
  static std::string Withdraw_UserRecords_URL();
  static std::string Withdraw_UpdateUnread_URL();

  // On success the result becomes the client's BlanceData.
  void Withdraw_AssetsBalance(ResultCallback<WithdrawAssetsBalanceResult> callback, engine::Component* host = nullptr);
  // The rate comes back as text in the result's data.
  void Withdraw_AssetsExchangeRate(const std::string& from, const std::string& to,
                                   ResultCallback<WithdrawAssetsExchangeRateResult> callback,
                                   engine::Component* host = nullptr);
  // The amount stands between the two assets. All three are strings, so arguments in the wrong
  // order still compile.
  void Withdraw_AssetsExchange(const std::string& from, const std::string& amount, const std::string& to,
                               ResultCallback<WithdrawAssetsExchangeResult> callback, engine::Component* host = nullptr);
  void Withdraw_QueryFee(const std::string& asset, const std::string& amount,
                         ResultCallback<WithdrawQueryFeeResult> callback, engine::Component* host = nullptr);
  // Asset first, then amount, as in Withdraw_QueryFee, so both can be called with the same pair.
  void Withdraw_Apply(const std::string& asset, const std::string& amount, ResultCallback<WithdrawApplyResult> callback,
                      engine::Component* host = nullptr);
  // `amount` is not sent by the two record operations.
  void Withdraw_UserRecords(const std::vector<std::string>& ids, const std::string& amount,
                            ResultCallback<WithdrawUserRecordsResult> callback, engine::Component* host = nullptr);
  void Withdraw_UpdateUnread(const std::vector<std::string>& ids, const std::string& amount,
                             ResultCallback<WithdrawUpdateUnreadResult> callback, engine::Component* host = nullptr);

  // The ids with "," between two of them; "" for none.
  static std::string JoinIds(const std::vector<std::string>& ids);

 private:
  // The constructor is private, so the one instance can be made by the Singleton base alone, which
  // needs this friendship to reach it.
  friend class Singleton<Withdraw>;
  Withdraw() = default;
};

}  // namespace NFT::API
