/*
 * Turns database rows into the structs the operations use, looking up each column by name, and
 * works out a hippo's present stamina from its stored value. Stamina is not ticked in the
 * database: a row keeps the points held at a moment, and StaminaAt adds what has been regained
 * since.
 */
#include "service/ops/Rows.h"

namespace nftservice::ops {

TokenRow TokenRow::From(const DbRow& r) { return {r.Int("user_id"), r.Int("expires")}; }

UserRow UserRow::From(const DbRow& r) {
  UserRow u;
  u.id = r.Int("id");
  u.gid = r.Int("gid");
  u.usingHippo = r.Int("using_hippo");
  u.adsRemoved = r.Int("ads_removed");
  u.address = r.Str("address");
  u.name = r.Str("name");
  u.email = r.Str("email");
  u.avatar = r.Str("avatar");
  u.country = r.Str("country");
  u.timezone = r.Str("timezone");
  u.keySealed = r.Str("key_sealed");
  return u;
}

HippoRow HippoRow::From(const DbRow& r) {
  HippoRow h;
  h.id = r.Int("id");
  h.level = r.Int("level");
  h.quality = r.Int("quality");
  h.category = r.Int("category");
  h.type = r.Int("type");
  h.effLo = r.Int("eff_lo");
  h.effHi = r.Int("eff_hi");
  h.healthDays = r.Int("health_days");
  h.healthStart = r.Int("health_start");
  h.staminaMax = r.Int("stamina_max");
  h.stamina = r.Int("stamina");
  h.staminaTime = r.Int("stamina_time");
  h.tokenId = r.Int("token_id");
  h.mintTime = r.Int("mint_time");
  h.createTime = r.Int("create_time");
  h.name = r.Str("name");
  h.image = r.Str("image");
  h.description = r.Str("description");
  h.avatar = r.Str("avatar");
  h.nftId = r.Int("nft_id");
  return h;
}

OrderRow OrderRow::From(const DbRow& r) {
  // The values follow the order of the struct's fields, not of the columns in the statement. Two
  // swapped numbers would still compile, so a field moved in the struct must move here too.
  return {r.Int("id"),         r.Int("user_id"),   r.Int("price"),     r.Int("time"),
          r.Str("product_id"), r.Str("currency"), r.Str("properties")};
}

CheckInRow CheckInRow::From(const DbRow& r) { return {r.Int("id"), r.Int("seq"), r.Int("time")}; }

WithdrawalRow WithdrawalRow::From(const DbRow& r) {
  return {r.Int("id"), r.Int("time"), r.Int("amount"), r.Int("fee"), r.Int("status"), r.Int("unread")};
}

LedgerRow LedgerRow::From(const DbRow& r) { return {r.Int("id"), r.Int("delta"), r.Int("time")}; }

EmailCodeRow EmailCodeRow::From(const DbRow& r) {
  return {r.Int("user_id"), r.Int("sent"), r.Int("expires"), r.Int("tries"), r.Str("code_hash")};
}

CodeLimitRow CodeLimitRow::From(const DbRow& r) {
  return {r.Int("last_sent"),  r.Int("hour_start"), r.Int("hour_count"),  r.Int("day_start"),
          r.Int("day_count"), r.Int("failures"),   r.Int("locked_until")};
}

BalanceRow BalanceRow::From(const DbRow& r) { return {r.Str("asset"), r.Int("amount")}; }

StaminaNow StaminaAt(const HippoRow& h, long long now, long long regenMs) {
  // At full, since is now: waiting at full earns nothing, and the first period starts with the
  // next spend.
  if (h.stamina >= h.staminaMax) return {h.staminaMax, now, true};
  // No gain when regenMs is 0, which would divide by zero, or when now is not past the stored
  // time.
  long long gained = regenMs > 0 && now > h.staminaTime ? (now - h.staminaTime) / regenMs : 0;
  if (h.stamina + gained >= h.staminaMax) return {h.staminaMax, now, true};
  // With 3 of 10 points at 5000, regenMs 1000 and now 7500, 2 points are gained: the result is 5
  // points since 7000, and the odd 500 ms count towards the next.
  return {h.stamina + gained, h.staminaTime + gained * regenMs, false};
}

}  // namespace nftservice::ops
