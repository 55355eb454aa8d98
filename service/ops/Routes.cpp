/*
 * Holds the table that ties each path word to its HTTP method, its token rule and the function
 * that serves it, and hands it out as a read-only span. Adding an operation takes one row here, as
 * the array's size and the span's length follow from the rows.
 */
#include "service/ops/Routes.h"

#include "service/ops/Operations.h"

namespace nftservice {

std::span<const Route> Routes() {
  using namespace ops;
  // Static because the span points into the table and does not copy it; a plain local would be
  // gone when the caller reads it. In each row the first flag is true for POST and the second true
  // when a token is needed. The rows without a token are the server status and the three ways to
  // obtain a login: register, phrase and e-mail code.
  static const Route table[] = {
      {"server:status", false, false, &ServerStatus},
      {"wallet:register", true, false, &Register},
      {"wallet:login", true, false, &LoginWithPhrase},
      {"user:emailLogin", true, false, &EmailLogin},
      {"user:modifyName", true, true, &ModifyName},
      {"user:bindEmail", true, true, &BindEmail},
      {"user:sendVerifyCode", false, true, &SendVerifyCode},
      {"user:setAvatar", true, true, &SetAvatar},
      {"user:avatarList", false, true, &AvatarList},
      {"user:profile", false, true, &Profile},
      {"wallet:create", true, true, &CreateWallet},
      {"wallet:refreshToken", true, true, &RefreshToken},
      {"wallet:balance", false, true, &WalletBalance},
      {"wallet:exportKey", false, true, &ExportKey},
      {"sys:resourcesUrls", false, true, &ResourceUrls},
      {"game:vpnConfig", false, true, &VpnConfig},
      {"nfts:myHippos", false, true, &MyHippos},
      {"game:getUsingHippo", false, true, &GetUsingHippo},
      {"game:setUsingHippo", true, true, &SetUsingHippo},
      {"game:earnedCalculation", true, true, &Earned},
      {"game:stamina", false, true, &Stamina},
      {"game:removeAds", true, true, &RemoveAds},
      {"game:buyRemoveAds", true, true, &BuyRemoveAds},
      {"game:rewardRecords", false, true, &RewardRecords},
      {"product:list", false, true, &ProductList},
      {"product:buy", false, true, &ProductBuy},
      {"trading/orders:my", false, true, &MyOrders},
      {"tasks:list", false, true, &TaskList},
      {"tasks:records", false, true, &TaskRecords},
      {"tasks:do", true, true, &TaskDo},
      {"assets:balance", false, true, &AssetsBalance},
      {"assets:exchangeRate", false, true, &ExchangeRate},
      {"assets:exchange", true, true, &Exchange},
      {"withdraw:queryFee", false, true, &QueryFee},
      {"withdraw:apply", true, true, &WithdrawApply},
      {"withdraw:userRecords", false, true, &WithdrawRecords},
      {"withdraw:updateUnread", true, true, &UpdateUnread},
  };
  return table;
}

}  // namespace nftservice
