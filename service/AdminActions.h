#pragma once
// What an operator may change, each with a reason and an audit row in the same transaction:
// from the console and from `nft-service admin` alike.
#include <string>

#include "service/Store.h"

namespace nftservice::admin {

// Refused: nothing changed; `msg` says why.
struct ActionRefused {
  std::string msg;
};

struct Actor {
  std::string who;     // "operator NAME" or "command line"
  std::string reason;  // 1 to 500 characters of plain text
  long long now = 0;
};

// Grants `amount` (decimal text) of VXT or USDC to the account ("spend" or "wallet").
void GrantMoney(Store& store, const Actor& by, long long user, const std::string& account, const std::string& asset,
                const std::string& amount);
long long GrantHippoTo(Store& store, const Actor& by, long long user, long long quality);
long long RevokeTokens(Store& store, const Actor& by, long long user);
void SetServiceStatus(Store& store, const Actor& by, const std::string& status);  // running or stop
void SetMinimumVersion(Store& store, const Actor& by, const std::string& version);
// A failed settlement: queued again (a withdrawal takes its amount again, as it did first), or
// closed as refunded (the amount went back when it failed).
void RetrySettlement(Store& store, const Actor& by, long long settlement);
void CloseRefundedSettlement(Store& store, const Actor& by, long long settlement);

std::string AddressOf(Store& store, long long user);  // empty when unknown

}  // namespace nftservice::admin
