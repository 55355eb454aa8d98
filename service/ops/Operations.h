#pragma once
// The operations, by area as the game's client groups its calls. The route table
// (service/ops/Routes.cpp) names the path word, method and token rule of each.
#include "service/ops/Context.h"

namespace nftservice::ops {

// Accounts and wallets (service/ops/Accounts.cpp)
json Register(Call& c);
json CreateWallet(Call& c);
json LoginWithPhrase(Call& c);
json RefreshToken(Call& c);
json ExportKey(Call& c);
// Finds the player a token names; false when there is none or it has expired.
bool Authorise(Call& c, const std::string& token);

// Profile and e-mail (service/ops/Profile.cpp)
json ModifyName(Call& c);
json AvatarList(Call& c);
json SetAvatar(Call& c);
json Profile(Call& c);
json SendVerifyCode(Call& c);
json BindEmail(Call& c);
json EmailLogin(Call& c);

// A paid reward as both "game:rewardRecords" and "tasks:do" answer it (service/ops/Play.cpp).
json RewardJson(const std::string& id, long long user, long long time, const std::string& type, long long amount);

// Play and hippos (service/ops/Play.cpp)
json ServerStatus(Call& c);
json ResourceUrls(Call& c);
json VpnConfig(Call& c);
json MyHippos(Call& c);
json GetUsingHippo(Call& c);
json SetUsingHippo(Call& c);
json Stamina(Call& c);
json Earned(Call& c);
json RewardRecords(Call& c);
json RemoveAds(Call& c);
json BuyRemoveAds(Call& c);

// Shop and tasks (service/ops/Shop.cpp)
json ProductList(Call& c);
json ProductBuy(Call& c);
json MyOrders(Call& c);
json TaskList(Call& c);
json TaskRecords(Call& c);
json TaskDo(Call& c);

// Money: balances, exchange, withdrawals (service/ops/Money.cpp)
json WalletBalance(Call& c);
json AssetsBalance(Call& c);
json ExchangeRate(Call& c);
json Exchange(Call& c);
json QueryFee(Call& c);
json WithdrawApply(Call& c);
json WithdrawRecords(Call& c);
json UpdateUnread(Call& c);

}  // namespace nftservice::ops
