#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/api/Withdraw.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace NFT {

// One row of the balance lists: icon, currency, amount and its dollar value (for the chain's own
// coin, what it is for: it has no dollar value here).
class NFT_AssetItem : public engine::Component {
  ENGINE_COMPONENT(NFT_AssetItem)
 public:
  engine::Ref<engine::Image> Icon;
  engine::Ref<engine::Text> NameText, FreeText, toUsdText;

  // Both write the dollar value back into the record's `toUsd`.
  void SetData(API::Withdraw::WithdrawAssetsBalanceData& data);
  void SetData(API::Wallet::WalletBlanceData& data);

  // The dollar value of a spending balance: USDC at face value, VXT at 10000
  // raw units a dollar with eight decimals, any other currency the service's
  // own value.
  static std::string SpendingDollars(const API::Withdraw::WithdrawAssetsBalanceData& data);
  // The second line of the native coin's row, where other rows show their dollar value: it pays
  // the chain's fees and nothing in the game sends or exchanges it.
  static constexpr const char* kNativeNote = "for network fees";

 private:
  void Fill(const std::string& name, const std::string& amount, const std::string& second);
};

}  // namespace NFT
