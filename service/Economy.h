#pragma once
// The service's numbers (docs/nft-service.md's economy table is checked against them) and the
// money moves every operation and the admin commands share.
// Money is integer units in the store: VXT in whole raw units (10000 are one dollar), USDC in
// millionths. It travels as decimal text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/Store.h"

namespace nftservice {

constexpr int kVxtDecimals = 0;
constexpr int kUsdcDecimals = 6;
constexpr long long kVxtPerDollar = 10000;
constexpr long long kUsdcPerDollar = 1000000;
constexpr long long kMaxAmount = 1000000000000000LL;  // 10^15 units: far from overflow

constexpr long long kMsPerSecond = 1000, kMsPerHour = 3600 * kMsPerSecond, kMsPerDay = 24 * kMsPerHour;

struct Rules {
  long long levelMs = 20 * kMsPerSecond;  // one payout per level length
  long long staminaPerLevel = 1;
  long long staminaRegenMs = 2 * kMsPerHour;  // one point back every two hours
  long long tokenSeconds = 7 * 24 * 3600;
  long long liveTokens = 5;  // per account: the newest ones
  long long refreshAfterMs = 6 * kMsPerDay;
  long long welcomeVxt = 1000;     // for the game's shop only: never exchanged
  long long accountsPerHour = 20;  // new accounts per peer address
  long long codeCooldownMs = 60 * kMsPerSecond;
  long long codeLifetimeMs = 10 * 60 * kMsPerSecond;
  long long codeTries = 5;           // wrong tries that end a code
  long long codesPerHour = 5;        // per address and purpose
  long long codesPerDay = 10;
  long long codeFailuresToLock = 10;  // wrong tries in a row, over any codes, that lock the address
  long long codeLockMs = kMsPerHour;
  long long checkInGapMs = kMsPerDay;
};

// The shop: potions for the hippo in use, each with a cool-down per player.
struct Product {
  const char* id;
  const char* name;
  long long price;
  const char* currency;
  long long coolDownMs;
  bool stamina;  // else health
  const char* image;
  const char* sku;
};
inline constexpr Product kProducts[] = {
    {"1", "Potion Of Stamina", 500, "VXT", 30 * 60 * kMsPerSecond, true, "potion_stamina.png", "POTION-STAMINA"},
    {"2", "Potion Of Health", 2000, "VXT", kMsPerHour, false, "potion_health.png", "POTION-HEALTH"},
};
constexpr long long kRemoveAdsPrice = 50000;  // VXT: five dollars

// The seven-day check-in task: VXT paid on each day of a round.
constexpr long long kCheckInTaskId = 1;
constexpr int kCheckInDays = 7;
inline constexpr long long kCheckInRewards[kCheckInDays] = {100, 150, 200, 250, 300, 400, 600};

// Withdrawals cost 1 % of the amount (rounded up), at least 0.01 USDC; USDC in millionths.
constexpr long long kWithdrawFeePercent = 1;
constexpr long long kWithdrawFeeLeast = 10000;
constexpr long long WithdrawFee(long long amount) {
  long long fee = (amount * kWithdrawFeePercent + 99) / 100;
  return fee > kWithdrawFeeLeast ? fee : kWithdrawFeeLeast;
}

// Decimal text with at most `decimals` places to units; none for anything else (signs,
// exponents, blanks, too many places, above kMaxAmount).
std::optional<long long> ParseAmount(std::string_view text, int decimals);
std::string FormatAmount(long long units, int decimals);
int AssetDecimals(const std::string& asset);  // -1 for an unknown asset

// A rule said no: the handler answers `success` false with this code and message.
struct Refusal {
  std::string code, msg;
};

// Adds `delta` to one balance and writes its ledger row, in the caller's transaction. A move
// that would take the balance below zero throws Refusal{"SD060", "Not enough <asset>"}.
void MoveMoney(DbTx& tx, long long user, const std::string& account, const std::string& asset, long long delta,
               const std::string& reason, const std::string& ref, long long now);
// A new player's four balances (spend and wallet, VXT and USDC) and their ledger rows, the
// welcome VXT on the spend account and counted in `welcome`; in the caller's transaction.
void OpenBalances(DbTx& tx, long long user, long long welcomeVxt, long long now);

struct HippoKind {
  long long quality, type, effLo, effHi, healthDays, stamina;
  bool layered;    // gets a layer code of its own as its `avatar` (service/HippoLayers.h)
  bool tokenised;  // gets a personalised token id and picture
  const char* name;
};
HippoKind WelcomeHippo();
HippoKind AdventureHippo(long long quality);
// Inserts a hippo owned by `user`; returns its id.
long long AddHippo(DbTx& tx, long long user, const HippoKind& kind, long long now);

// Operator controls (the admin command), on any store.
void SetMeta(Store& store, const std::string& key, const std::string& value);
std::string GetMeta(Store& store, const std::string& key, const std::string& fallback);
long long UserByAddress(Store& store, const std::string& address);  // 0 when unknown
void GrantBalance(Store& store, long long user, const std::string& account, const std::string& asset, long long units,
                  long long now);
long long GrantHippo(Store& store, long long user, long long quality, long long now);
struct WalletLine {
  long long id;
  std::string address, name, email;
  long long hippos;
  std::vector<std::pair<std::string, std::string>> balances;  // "spend VXT" -> "1000"
};
std::vector<WalletLine> ListWallets(Store& store);
// Every balance equals the sum of its ledger rows and none is negative; the first mismatch.
std::optional<std::string> CheckLedger(Store& store);

}  // namespace nftservice
