/*
 * Answers the money calls: balances, the VXT to USDC exchange, and withdrawals with their fee,
 * records and unread marks. Amounts are whole numbers of each coin's smallest unit inside and
 * become decimal text through FormatAmount on the way out. Changes to balances go through
 * MoveMoney within one transaction, together with the rows they belong to. Whether the context has
 * a chain decides where a withdrawal goes, which USDC figure the wallet shows and how the records
 * describe a withdrawal.
 */
#include <algorithm>
#include <map>
#include <optional>

#include "service/ops/Operations.h"
#include "service/ops/ChainRuntime.h"
#include "service/ops/Rows.h"

namespace nftservice::ops {
namespace {

// The chain's own coin, which pays for gas: the wallet shows it and nothing in the game moves it.
constexpr const char* kNativeCoin = "ETH";

json BalanceRows(Call& c, const std::string& account) {
  // Both coins start at zero, so a player without stored balance rows still gets a row for each.
  std::map<std::string, long long> have{{"VXT", 0}, {"USDC", 0}};
  for (const auto& b : RowsOf<BalanceRow>(c.ctx.db->Read(
           "SELECT asset, amount FROM balances WHERE user_id = $1 AND account = $2", {c.user, account})))
    have[b.asset] = b.amount;
  // The wallet's USDC is the chain's figure when there is a chain (the stored one while it is down).
  std::optional<settle::ChainRuntime::Holdings> onChain;
  if (account == "wallet" && c.ctx.chain) {
    DbResult u = c.ctx.db->Read("SELECT address FROM users WHERE id = $1", {c.user});
    // `onChain` stays empty when there is no such player or no figure from the chain; the stored
    // USDC then stands and the native coin's row is left out below.
    if (!u.empty()) onChain = c.ctx.chain->HoldingsOf(u[0].Str("address"));
    if (onChain) have["USDC"] = onChain->usdc;
  }
  json list = json::array();
  long long order = 1;
  for (const std::string asset : {"VXT", "USDC"}) {
    long long units = have[asset];
    int dec = AssetDecimals(asset);
    // Reading VXT units with 4 decimals divides by 10000, the number of VXT in a dollar: 25000 VXT
    // are worth 2.5 dollars. USDC counts as one dollar each.
    std::string usd = asset == "VXT" ? FormatAmount(units, 4) : FormatAmount(units, kUsdcDecimals);
    std::string icon = c.ctx.Origin() + "/pictures/icon_" + (asset == "VXT" ? "vxt" : "usdc") + ".png";
    if (account == "wallet")
      list.push_back({{"asset", asset},
                      {"balance", FormatAmount(units, dec)},
                      {"updateTime", c.ctx.Now()},
                      {"icon", icon},
                      {"toUsd", usd}});
    else
      list.push_back({{"assetsType", asset},
                      {"balance", FormatAmount(units, dec)},
                      {"order", order++},
                      {"free", FormatAmount(units, dec)},
                      {"freeze", "0"},
                      {"icon", icon},
                      {"toUsd", usd}});
  }
  // The native coin has no dollar price here, so its row carries no `toUsd`; without a chain, or
  // before the chain ever answered, there is no row.
  if (onChain)
    list.push_back({{"asset", kNativeCoin},
                    {"balance", onChain->native},
                    {"updateTime", c.ctx.Now()},
                    {"icon", c.ctx.Origin() + "/pictures/icon_native.png"},
                    {"native", true}});
  return list;
}

void OfferedPair(const std::string& from, const std::string& to) {
  // The exchange runs one way; ExchangeRate and Exchange both ask here, so a pair without a rate
  // cannot be exchanged either.
  if (from != "VXT" || to != "USDC") throw Refusal{"SD061", "Exchange from " + from + " to " + to + " is not offered"};
}

long long UsdcField(const Call& c) {
  std::string asset = c.Text("asset", 16);
  // The amount is checked before the coin, so a request wrong in both is refused with SD064.
  long long amount = c.Amount("amount", kUsdcDecimals, {"SD064", "The amount must be a positive number of USDC"});
  if (asset != "USDC") throw Refusal{"SD063", "Only USDC can be withdrawn"};
  return amount;
}

std::vector<long long> IdsField(const Call& c) {
  return c.IdList("ids", {"SD066", "Ids are withdrawal numbers joined by commas"});
}

}  // namespace

json WalletBalance(Call& c) { return BalanceRows(c, "wallet"); }
json AssetsBalance(Call& c) { return BalanceRows(c, "spend"); }

json ExchangeRate(Call& c) {
  std::string from = c.Text("from", 16), to = c.Text("to", 16);
  OfferedPair(from, to);
  // One VXT is 100 millionths of a USDC, so the rate reads as 0.0001.
  return FormatAmount(kUsdcPerDollar / kVxtPerDollar, kUsdcDecimals);
}

json Exchange(Call& c) {
  std::string from = c.Text("from", 16), to = c.Text("to", 16);
  const long long amount =
      c.Amount("amount", kVxtDecimals, {"SD062", "The amount must be a whole number of VXT, at least 1"});
  OfferedPair(from, to);
  // 10000 VXT are one dollar; USDC is kept in millionths, so one VXT is 100 of them.
  long long usdc = amount * (kUsdcPerDollar / kVxtPerDollar);
  // Both moves share one transaction, so VXT cannot leave without the USDC arriving. For 250 VXT,
  // 250 leaves and 25000 millionths, or 0.025 USDC, comes in.
  c.ctx.db->Transact([&](DbTx& tx) {
    MoveMoney(tx, c.user, "spend", "VXT", -amount, "exchange", "to USDC", c.now);
    MoveMoney(tx, c.user, "spend", "USDC", usdc, "exchange", "from VXT", c.now);
  });
  return FormatAmount(usdc, kUsdcDecimals);
}

json QueryFee(Call& c) {
  long long amount = UsdcField(c);
  // The same UsdcField and WithdrawFee serve WithdrawApply, so the fee quoted here is the fee
  // charged there for the same amount.
  return {{"amount", FormatAmount(WithdrawFee(amount), kUsdcDecimals)}, {"asset", "USDC"}};
}

json WithdrawApply(Call& c) {
  long long amount = UsdcField(c);
  long long fee = WithdrawFee(amount);
  // An amount equal to the fee is refused too, which leaves at least one millionth to pay out.
  if (amount <= fee)
    throw Refusal{"SD065", "The amount must be above the fee of " + FormatAmount(fee, kUsdcDecimals) + " USDC"};
  json out;
  c.ctx.db->Transact([&](DbTx& tx) {
    DbResult w = tx.Exec(
        "INSERT INTO withdrawals (user_id, asset, amount, fee, time, status, unread) VALUES"
        " ($1, 'USDC', $2, $3, $4, 1, 1) RETURNING id",
        {c.user, amount, fee, c.now});
    // The row goes in first because its id names the withdrawal in the money moves and ties the
    // queued settlement to it.
    std::string ref = "withdrawal " + w[0].Str("id");
    // The full amount leaves the spend account and the fee is held back from what goes on: with
    // 3000000 asked and a fee of 500000, 2500000 goes out.
    MoveMoney(tx, c.user, "spend", "USDC", -amount, "withdraw", ref, c.now);
    // With a chain the amount less the fee goes out as a transfer the settler makes; without
    // one it moves to the wallet's stored balance.
    if (c.ctx.chain)
      settle::QueueWithdrawal(tx, w[0].Int("id"), c.user, amount - fee, c.now);
    else
      MoveMoney(tx, c.user, "wallet", "USDC", amount - fee, "withdraw", ref, c.now);
    // The amount is a count of millionths here, while WithdrawRecords gives it as decimal text.
    out = {{"withdrawId", w[0].Str("id")}, {"userId", c.user},     {"withdrawTime", c.now},
           {"amount", amount},          {"assetsType", "USDC"}, {"status", 1}};
  });
  return out;
}

json WithdrawRecords(Call& c) {
  std::vector<long long> ids = IdsField(c);
  json list = json::array();
  const bool chain = c.ctx.chain != nullptr;
  // The left join keeps withdrawals that have no settlement row; an inner join would drop them
  // from the player's list.
  const std::string sql =
      chain ? "SELECT w.id AS id, w.time AS time, w.amount AS amount, w.status AS status, w.unread AS unread,"
              " w.fee AS fee, s.tx_hash AS tx_hash FROM withdrawals w LEFT JOIN settlements s ON s.kind = 'withdraw'"
              " AND s.ref_id = w.id WHERE w.user_id = $1 ORDER BY w.id DESC LIMIT 500"
            : "SELECT id, time, amount, status, unread, fee FROM withdrawals WHERE user_id = $1 ORDER BY id DESC"
              " LIMIT 500";
  for (const auto& row : c.ctx.db->Read(sql, {c.user}).rows) {
    const WithdrawalRow w = WithdrawalRow::From(row);
    // No ids means no filter. Ids pick among the newest 500 rows already read, and `count` is the
    // number of rows that remain.
    if (!ids.empty() && std::find(ids.begin(), ids.end(), w.id) == ids.end()) continue;
    const std::string fee = "fee " + FormatAmount(w.fee, kUsdcDecimals) + " USDC", hash = row.Str("tx_hash");
    std::string description = "Moved to the wallet, " + fee;
    if (chain) {
      description = (w.status == settle::kWithdrawDone     ? "Sent to your address, "
                     : w.status == settle::kWithdrawFailed ? "Not sent (refunded), "
                                                           : "Being sent to your address, ") +
                    fee + (hash.empty() ? "" : ", transaction " + hash);
    }
    json item = {{"withdrawId", std::to_string(w.id)},
                 {"userId", c.user},
                 {"withdrawTime", w.time},
                 {"amount", FormatAmount(w.amount, kUsdcDecimals)},
                 {"assetsType", "USDC"},
                 {"status", w.status},
                 {"unread", w.unread},
                 {"description", description}};
    if (chain) item["txHash"] = hash;
    list.push_back(item);
  }
  return {{"count", list.size()}, {"list", list}};
}

json UpdateUnread(Call& c) {
  long long n = 0;
  std::vector<long long> ids = IdsField(c);
  c.ctx.db->Transact([&](DbTx& tx) {
    // The user condition keeps other players' withdrawals untouched. Rows already read do not
    // match, so "7,7" counts withdrawal 7 once, and the answer is how many marks really changed.
    for (long long id : ids)
      n += tx.Exec("UPDATE withdrawals SET unread = 0 WHERE id = $1 AND user_id = $2 AND unread <> 0", {id, c.user})
               .affected;
  });
  return n;
}

}  // namespace nftservice::ops
