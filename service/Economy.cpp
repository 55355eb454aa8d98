/*
 * Turns decimal text into integer units and back, and changes balances inside a database
 * transaction. A balance change goes together with a ledger row for the same delta, which is what
 * lets CheckLedger compare the two tables later. MoveMoney, OpenBalances and AddHippo work in the
 * caller's open transaction, so that they can be combined with other writes; the grant functions
 * open one themselves. A player's balances have to be opened before the first debit, since a debit
 * only updates a row that exists.
 */
#include "service/Economy.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "service/Crypto.h"
#include "service/HippoLayers.h"

namespace nftservice {

// Builds the units digit by digit: the whole part first, then exactly `decimals` places, with
// zeros for the missing ones. "1.5" with 6 decimals goes from 1 to 15 and on to 1500000.
std::optional<long long> ParseAmount(std::string_view text, int decimals) {
  if (text.empty() || text.size() > 40) return std::nullopt;
  size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot), frac = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  // A point needs digits on both sides: ".5" and "5." are both refused.
  if (whole.empty() || (dot != std::string_view::npos && frac.empty())) return std::nullopt;
  // Trailing zeros past the allowed places are harmless ("100.0" VXT).
  while (frac.size() > static_cast<size_t>(decimals) && frac.back() == '0') frac.remove_suffix(1);
  // What is left past the allowed places is refused, not rounded: "0.5" has no value in whole VXT.
  if (frac.size() > static_cast<size_t>(decimals)) return std::nullopt;
  long long v = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Checked after each digit, so v is at most 10^15 before the next multiplication by ten and
    // cannot overflow.
    if (v > kMaxAmount) return std::nullopt;
  }
  for (int i = 0; i < decimals; ++i) {
    char c = static_cast<size_t>(i) < frac.size() ? frac[static_cast<size_t>(i)] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > kMaxAmount) return std::nullopt;
  }
  return v;
}

std::string FormatAmount(long long units, int decimals) {
  bool negative = units < 0;
  // The sign is dropped in unsigned arithmetic because the lowest long long has no positive
  // counterpart.
  unsigned long long u =
      negative ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
  std::string digits = std::to_string(u);
  if (decimals > 0) {
    // Pads with zeros until one digit stands before the point: 5 units with 6 decimals become
    // "0000005", which is cut into "0" and "000005" and gives "0.000005".
    if (digits.size() <= static_cast<size_t>(decimals))
      digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    std::string frac = digits.substr(digits.size() - static_cast<size_t>(decimals));
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    digits = frac.empty() ? whole : whole + "." + frac;
  }
  return negative ? "-" + digits : digits;
}

int AssetDecimals(const std::string& asset) {
  if (asset == "VXT") return kVxtDecimals;
  if (asset == "USDC") return kUsdcDecimals;
  return -1;
}

// A credit creates the balance row when there is none; a debit must find one that covers it. A
// zero delta takes the credit path and still leaves a ledger row.
void MoveMoney(DbTx& tx, long long user, const std::string& account, const std::string& asset, long long delta,
               const std::string& reason, const std::string& ref, long long now) {
  if (delta >= 0) {
    tx.Exec(
        "INSERT INTO balances (user_id, account, asset, amount) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (user_id, account, asset) DO UPDATE SET amount = balances.amount + excluded.amount",
        {user, account, asset, delta});
  } else {
    // Welcome VXT are spent first in the game and never leave it: an exchange must leave them.
    const bool welcomeVxt = account == "spend" && asset == "VXT";
    // The least amount that must stay on the balance after a debit: zero, or for an exchange the
    // welcome VXT not yet spent.
    long long keep = 0;
    if (welcomeVxt && reason == "exchange") {
      DbResult w = tx.Exec("SELECT remaining FROM welcome WHERE user_id = $1", {user});
      keep = w.empty() ? 0 : w[0].Int("remaining");
    }
    // The check and the subtraction are one statement, so no other move can take the money between
    // them. With 1500 VXT and 1000 of them welcome, an exchange of 500 passes and one of 600
    // changes no row.
    DbResult r = tx.Exec(
        "UPDATE balances SET amount = amount + $1 WHERE user_id = $2 AND account = $3 AND asset = $4 "
        "AND amount + $1 >= $5",
        {delta, user, account, asset, keep});
    if (r.affected != 1) {
      // Tries the same debit against a floor of zero, just to choose the message: the 600 above
      // would leave 900, so the welcome VXT are the reason; a debit of 1600 is simply not covered.
      if (keep > 0 && !tx.Exec("SELECT 1 FROM balances WHERE user_id = $1 AND account = $2 AND asset = $3 AND"
                               " amount + $4 >= 0",
                               {user, account, asset, delta})
                          .empty())
        throw Refusal{"SD067", "The " + std::to_string(keep) +
                                   " welcome VXT are for the game's shop: only VXT earned by play or check-in can be "
                                   "exchanged"};
      throw Refusal{"SD060", "Not enough " + asset};
    }
    // Other debits use up the welcome VXT first, stopping at zero: with 1000 remaining, spending
    // 300 leaves 700 and spending 1200 leaves 0.
    if (welcomeVxt && reason != "exchange")
      tx.Exec("UPDATE welcome SET remaining = CASE WHEN remaining + $1 > 0 THEN remaining + $1 ELSE 0 END"
              " WHERE user_id = $2",
              {delta, user});
  }
  // Reached only once the balance has changed, since a refused debit has thrown by now.
  tx.Exec("INSERT INTO ledger (user_id, account, asset, delta, reason, ref, time) VALUES ($1, $2, $3, $4, $5, $6, $7)",
          {user, account, asset, delta, reason, ref, now});
}

// Zero balances get rows too, so later debits find something to update. These are plain inserts on
// the key MoveMoney's upsert relies on, so a second call for the same user fails.
void OpenBalances(DbTx& tx, long long user, long long welcomeVxt, long long now) {
  tx.Exec(
      "INSERT INTO balances (user_id, account, asset, amount) VALUES ($1, 'spend', 'VXT', $2),"
      " ($1, 'spend', 'USDC', 0), ($1, 'wallet', 'VXT', 0), ($1, 'wallet', 'USDC', 0)",
      {user, welcomeVxt});
  tx.Exec(
      "INSERT INTO ledger (user_id, account, asset, delta, reason, ref, time) VALUES"
      " ($1, 'spend', 'VXT', $2, 'welcome', '', $3), ($1, 'spend', 'USDC', 0, 'welcome', '', $3),"
      " ($1, 'wallet', 'VXT', 0, 'welcome', '', $3), ($1, 'wallet', 'USDC', 0, 'welcome', '', $3)",
      {user, welcomeVxt, now});
  // MoveMoney reads this count as the floor of an exchange and lowers it as the player spends.
  tx.Exec("INSERT INTO welcome (user_id, remaining) VALUES ($1, $2)", {user, welcomeVxt});
}

HippoKind WelcomeHippo() { return {0, 0, 20, 50, 30, 10, true, false, "Mud Hippo"}; }

// Quality is brought into 1 to 6 and scales the rest: quality 3 gives an efficiency of 60 to 120,
// 60 health days and 16 stamina.
HippoKind AdventureHippo(long long quality) {
  if (quality < 1) quality = 1;
  if (quality > 6) quality = 6;
  return {quality, 1,    30 + 10 * quality, 60 + 20 * quality, 30 + 10 * quality, 10 + 2 * quality,
          false,   true, "Adventure Hippo"};
}

// The hippo starts with full stamina: $10 fills both the maximum and the current value, and $9
// sets all its clocks to `now`.
long long AddHippo(DbTx& tx, long long user, const HippoKind& k, long long now) {
  DbResult r = tx.Exec(
      "INSERT INTO hippos (owner, name, level, quality, category, type, image, description, nft_id, eff_lo, eff_hi,"
      " health_days, health_start, stamina_max, stamina, stamina_time, avatar, token_id, mint_time, create_time)"
      " VALUES ($1, $2, 1, $3, 1, $4, '', $5, 0, $6, $7, $8, $9, $10, $10, $9, $11, 0, $9, $9) RETURNING id",
      {user, std::string(k.name), k.quality, k.type,
       std::string(k.type ? "Runs further for bigger finds." : "A friendly hippo that starts every player off."), k.effLo,
       k.effHi, k.healthDays, now, k.stamina, std::string(k.layered ? RandomLayerCode() : "")});
  long long id = r[0].Int("id");
  // A second step because the picture's name and the token id are made from the id the insert
  // returned: a tokenised hippo 42 gets hippo_42.png and token 10042, others keep token 0.
  tx.Exec("UPDATE hippos SET image = $1, token_id = $2 WHERE id = $3",
          {"hippo_" + std::to_string(id) + ".png", k.tokenised ? 10000 + id : 0LL, id});
  return id;
}

void SetMeta(Store& store, const std::string& key, const std::string& value) {
  store.Exec("INSERT INTO meta (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
             {key, value});
}

// The fallback stands in for a missing row only; a stored empty value comes back as it is.
std::string GetMeta(Store& store, const std::string& key, const std::string& fallback) {
  DbResult r = store.Read("SELECT value FROM meta WHERE key = $1", {key});
  return r.empty() ? fallback : r[0].Str("value");
}

long long UserByAddress(Store& store, const std::string& address) {
  DbResult r = store.Read("SELECT id FROM users WHERE lower(address) = lower($1)", {address});
  return r.empty() ? 0 : r[0].Int("id");
}

// Negative units go through the debit path, with its refusal and its use of welcome VXT.
void GrantBalance(Store& store, long long user, const std::string& account, const std::string& asset, long long units,
                  long long now) {
  store.Transact([&](DbTx& tx) { MoveMoney(tx, user, account, asset, units, "grant", "admin", now); });
}

long long GrantHippo(Store& store, long long user, long long quality, long long now) {
  long long id = 0;
  store.Transact([&](DbTx& tx) { id = AddHippo(tx, user, AdventureHippo(quality), now); });
  return id;
}

std::vector<WalletLine> ListWallets(Store& store) {
  std::vector<WalletLine> out;
  // Maps a user's id to a position in `out`; a position stays good while the vector grows, a
  // pointer might not.
  std::map<long long, size_t> at;
  for (const auto& row : store
                             .Read("SELECT id, address, name, email, (SELECT COUNT(*) FROM hippos WHERE owner ="
                                   " users.id) AS hippos FROM users ORDER BY id")
                             .rows) {
    at[row.Int("id")] = out.size();
    out.push_back({row.Int("id"), row.Str("address"), row.Str("name"), row.Str("email"), row.Int("hippos"), {}});
  }
  for (const auto& row :
       store.Read("SELECT user_id, account, asset, amount FROM balances ORDER BY user_id, account, asset").rows) {
    auto it = at.find(row.Int("user_id"));
    // A user created between the two reads has balances but no line here.
    if (it == at.end()) continue;
    const std::string asset = row.Str("asset");
    out[it->second].balances.emplace_back(row.Str("account") + " " + asset,
                                          FormatAmount(row.Int("amount"), std::max(0, AssetDecimals(asset))));
  }
  return out;
}

// Looks both ways: first for balances that are negative or differ from their ledger sum, then for
// ledger rows with no balance, which the first query cannot see.
std::optional<std::string> CheckLedger(Store& store) {
  DbResult r = store.Read(
      "SELECT b.user_id, b.account, b.asset, b.amount, COALESCE((SELECT SUM(l.delta) FROM ledger l WHERE l.user_id ="
      " b.user_id AND l.account = b.account AND l.asset = b.asset), 0) AS ledger FROM balances b");
  for (const auto& row : r.rows)
    if (row.Int("amount") < 0 || row.Int("amount") != row.Int("ledger"))
      return "user " + row.Str("user_id") + " " + row.Str("account") + " " + row.Str("asset") + ": balance " +
             row.Str("amount") + ", ledger " + row.Str("ledger");
  DbResult orphan = store.Read(
      "SELECT l.user_id FROM ledger l WHERE NOT EXISTS (SELECT 1 FROM balances b"
      " WHERE b.user_id = l.user_id AND b.account = l.account AND b.asset = l.asset)");
  if (!orphan.empty()) return "ledger rows without a balance for user " + orphan[0].Str("user_id");
  return std::nullopt;
}

}  // namespace nftservice
