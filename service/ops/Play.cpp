/*
 * Answers the play calls: server status and resources, a player's hippos and the one in use,
 * stamina, payouts for levels and the removal of ads. The player's row points at the hippo in use,
 * and Earned builds on that link: it claims the time slot, checks the hippo's health and stamina,
 * spends stamina and pays VXT in one transaction. Its payouts land in the ledger under the reason
 * "earn", which RewardRecords reads back. Health and stamina are worked out from stored times when
 * asked for.
 */
#include <cstdlib>

#include "service/Crypto.h"
#include "service/ops/Operations.h"
#include "service/ops/Rows.h"

namespace nftservice::ops {
namespace {

constexpr long long kServiceVersion = 1;

// These are the columns HippoJson shows. The current stamina and its time are not among them, so a
// row read with this list cannot feed StaminaAt.
constexpr const char* kHippoColumns =
    "id, name, level, quality, category, type, image, description, eff_lo, eff_hi, health_days, health_start,"
    " stamina_max, avatar, token_id, mint_time, create_time, nft_id";

json HippoJson(const HippoRow& h) {
  json props = {{"efficiency", {h.effLo, h.effHi}},
                {"health", h.healthDays},
                {"stamina", h.staminaMax},
                {"healthStart", h.healthStart}};
  json j = {{"id", h.id},
            {"name", h.name},
            {"level", h.level},
            {"quality", h.quality},
            {"category", h.category},
            {"type", h.type},
            {"image", h.image},
            {"description", h.description},
            {"balance", 1},
            {"nftId", h.nftId},  // the token id on the chain; 0 until minted
            {"mintTime", h.mintTime},
            {"properties", props.dump()},
            {"createTime", h.createTime},
            {"avatar", h.avatar}};
  // Like `properties`, this value is JSON packed into a string, so a client has to parse it a
  // second time. It is present only when the token_id column is not zero.
  if (h.tokenId != 0) j["personalized"] = json({{"avatar", h.image}, {"tokenId", h.tokenId}}).dump();
  return j;
}

// The hippo in use, read in the caller's transaction; SD071 when there is none or it has no
// health left.
HippoRow HippoInUse(DbTx& tx, long long user, long long now) {
  // The join also asks for the owner, so a hippo that now belongs to someone else no longer counts
  // as in use, even if the player's row still points at it.
  auto h = FirstOf<HippoRow>(tx.Exec(
      "SELECT h.id, h.health_days, h.health_start, h.stamina_max, h.stamina, h.stamina_time, h.eff_lo, h.eff_hi"
      " FROM users u JOIN hippos h ON h.id = u.using_hippo AND h.owner = u.id WHERE u.id = $1",
      {user}));
  if (!h) throw Refusal{"SD071", "No hippo is in use"};
  // Health runs by the clock, not by play: with 2 health days the hippo works for 48 hours from
  // healthStart and is refused from exactly 48 hours on.
  if (now - h->healthStart >= h->healthDays * kMsPerDay) throw Refusal{"SD071", "The hippo in use has no health left"};
  return *h;
}

}  // namespace

json ServerStatus(Call& c) {
  // These defaults stand when the meta table has no such rows. A minimum version that does not
  // start with a number reads as 0.
  std::string status = "running";
  long long minVersion = 0;
  for (const auto& row : c.ctx.db->Read("SELECT key, value FROM meta WHERE key IN ('status', 'min_version')").rows) {
    if (row.Str("key") == "status")
      status = row.Str("value");
    else
      minVersion = std::atoll(row.Str("value").c_str());
  }
  return {{"status", status}, {"version", kServiceVersion}, {"forceUpdateMinVersion", minVersion}};
}

json ResourceUrls(Call& c) {
  const std::string pictures = c.ctx.Origin() + "/pictures";
  return {{"images", {{"hippo", pictures}, {"props", pictures}}}};
}

json VpnConfig(Call& c) {
  const Refusal none{"SD041", "No configuration for that key"};
  // The "vpn:" prefix keeps the caller's key inside its own group of meta rows; without it a
  // request could read any other setting. A malformed key gets the same refusal as an unknown one.
  DbResult r = c.ctx.db->Read("SELECT value FROM meta WHERE key = $1", {"vpn:" + c.Word("key", 64, none)});
  if (r.empty()) throw none;
  return r[0].Str("value");
}

json MyHippos(Call& c) {
  json list = json::array();
  for (const auto& h : RowsOf<HippoRow>(c.ctx.db->Read(
           std::string("SELECT ") + kHippoColumns + " FROM hippos WHERE owner = $1 ORDER BY id", {c.user})))
    list.push_back(HippoJson(h));
  return list;
}

json GetUsingHippo(Call& c) {
  long long id =
      UserRow::From(c.ctx.db->Read("SELECT using_hippo FROM users WHERE id = $1", {c.user}).rows.at(0)).usingHippo;
  // Zero means no hippo was chosen and is answered as empty text.
  return id ? std::to_string(id) : std::string();
}

json SetUsingHippo(Call& c) {
  const Refusal notYours{"SD040", "You do not own that hippo"};
  const long long hippo = c.Id("hippo", notYours);
  // Ownership is tested inside the update, so no other change can slip in between a check and the
  // write. No row changed means the hippo is missing or is not the player's.
  DbResult r = c.ctx.db->Exec(
      "UPDATE users SET using_hippo = $1 WHERE id = $2 AND EXISTS (SELECT 1 FROM hippos WHERE id = $1"
      " AND owner = $2)",
      {hippo, c.user});
  if (r.affected != 1) throw notYours;
  // The answer repeats the text as sent: "007" selects hippo 7 and comes back as "007".
  return c.Text("hippo", 32);
}

json Stamina(Call& c) {
  long long current = 0;
  c.ctx.db->Transact([&](DbTx& tx) {
    auto h = FirstOf<HippoRow>(tx.Exec(
        "SELECT h.stamina, h.stamina_time, h.stamina_max FROM users u JOIN hippos h ON h.id = u.using_hippo"
        " WHERE u.id = $1",
        {c.user}));
    if (!h) throw Refusal{"SD071", "No hippo is in use"};
    // Regained points are computed from the stored count and time, and nothing is written back;
    // Earned stores the new count when it spends.
    current = StaminaAt(*h, c.now, c.ctx.opt.rules.staminaRegenMs).points;
  });
  return current;
}

json Earned(Call& c) {
  // With levelMs at 60000 and the time at 1000000, a last payout at 940000 or earlier passes; one
  // at 940001 is refused.
  const Rules& rules = c.ctx.opt.rules;
  long long earned = 0;
  c.ctx.db->Transact([&](DbTx& tx) {
    // Claiming the level slot first also locks the player's row: a burst earns once.
    DbResult slot = tx.Exec("UPDATE users SET last_earn = $1 WHERE id = $2 AND last_earn <= $3",
                            {c.now, c.user, c.now - rules.levelMs});
    if (slot.affected != 1)
      throw Refusal{"SD073", "One payout per " + std::to_string(rules.levelMs / kMsPerSecond) +
                                 " s: the last one was less than " + std::to_string(rules.levelMs / kMsPerSecond) +
                                 " s ago"};
    // Health and stamina are checked before anything is spent, and the payout is drawn from this
    // hippo's own efficiency range.
    HippoRow h = HippoInUse(tx, c.user, c.now);
    StaminaNow stamina = StaminaAt(h, c.now, rules.staminaRegenMs);
    if (stamina.points < rules.staminaPerLevel) throw Refusal{"SD072", "The hippo in use has no stamina left"};
    earned = RandomBetween(h.effLo, h.effHi);
    // The regain count goes on from the last point regained; it starts only when spending from full.
    tx.Exec("UPDATE hippos SET stamina = $1, stamina_time = $2 WHERE id = $3",
            {stamina.points - rules.staminaPerLevel, stamina.since, h.id});
    // The reason "earn" must match the filter in RewardRecords, or payouts would vanish from the
    // player's list.
    MoveMoney(tx, c.user, "spend", "VXT", earned, "earn", "hippo " + std::to_string(h.id), c.now);
  });
  return earned;
}

json RewardJson(const std::string& id, long long user, long long time, const std::string& type, long long amount) {
  // The amount is plain digits because VXT is counted in whole coins.
  return {{"rewardId", id},     {"userId", user},      {"rewardTime", time},
          {"recordType", type}, {"assetsType", "VXT"}, {"amount", std::to_string(amount)}};
}

json RewardRecords(Call& c) {
  json list = json::array();
  for (const auto& e : RowsOf<LedgerRow>(c.ctx.db->Read("SELECT id, delta, time FROM ledger WHERE user_id = $1 AND"
                                                       " reason = 'earn' ORDER BY id DESC LIMIT 100",
                                                       {c.user})))
    list.push_back(RewardJson(std::to_string(e.id), c.user, e.time, "level", e.delta));
  return list;
}

json RemoveAds(Call& c) {
  return UserRow::From(c.ctx.db->Read("SELECT ads_removed FROM users WHERE id = $1", {c.user}).rows.at(0)).adsRemoved;
}

json BuyRemoveAds(Call& c) {
  c.ctx.db->Transact([&](DbTx& tx) {
    // The flag is set first and only if it was clear, so of two purchases at once the second
    // changes no row and is refused before any VXT is taken.
    DbResult r = tx.Exec("UPDATE users SET ads_removed = 1 WHERE id = $1 AND ads_removed = 0", {c.user});
    if (r.affected != 1) throw Refusal{"SD050", "Ads are already removed"};
    MoveMoney(tx, c.user, "spend", "VXT", -kRemoveAdsPrice, "remove ads", "", c.now);
  });
  return 1;
}

}  // namespace nftservice::ops
