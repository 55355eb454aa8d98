#pragma once
// The rows the operations read, by name: each struct takes the columns its statement names
// (a column the statement leaves out stays at its default), never a position.
#include <optional>
#include <string>
#include <vector>

#include "service/Store.h"

namespace nftservice::ops {

struct TokenRow {
  long long userId = 0, expires = 0;
  static TokenRow From(const DbRow& r);
};

struct UserRow {
  long long id = 0, gid = 0, usingHippo = 0, adsRemoved = 0;
  std::string address, name, email, avatar, country, timezone, keySealed;
  static UserRow From(const DbRow& r);
};

struct HippoRow {
  long long id = 0, level = 0, quality = 0, category = 0, type = 0, effLo = 0, effHi = 0, healthDays = 0,
            healthStart = 0, staminaMax = 0, stamina = 0, staminaTime = 0, tokenId = 0, mintTime = 0, createTime = 0,
            nftId = 0;
  std::string name, image, description, avatar;
  static HippoRow From(const DbRow& r);
};

// A hippo's stamina at `now`: points regained every `regenMs` from `since`, the time of the
// last point regained (or of the spend from full), so a spend or a potion never loses the
// part of a period already waited.
struct StaminaNow {
  long long points = 0, since = 0;
  bool full = false;
};
StaminaNow StaminaAt(const HippoRow& h, long long now, long long regenMs);

struct OrderRow {
  long long id = 0, userId = 0, price = 0, time = 0;
  std::string productId, currency, properties;
  static OrderRow From(const DbRow& r);
};

struct CheckInRow {
  long long id = 0, seq = 0, time = 0;
  static CheckInRow From(const DbRow& r);
};

struct WithdrawalRow {
  long long id = 0, time = 0, amount = 0, fee = 0, status = 0, unread = 0;
  static WithdrawalRow From(const DbRow& r);
};

struct LedgerRow {
  long long id = 0, delta = 0, time = 0;
  static LedgerRow From(const DbRow& r);
};

struct EmailCodeRow {
  long long userId = 0, sent = 0, expires = 0, tries = 0;
  std::string codeHash;
  static EmailCodeRow From(const DbRow& r);
};

// An address's e-mail code counters.
struct CodeLimitRow {
  long long lastSent = 0, hourStart = 0, hourCount = 0, dayStart = 0, dayCount = 0, failures = 0, lockedUntil = 0;
  static CodeLimitRow From(const DbRow& r);
};

struct BalanceRow {
  std::string asset;
  long long amount = 0;
  static BalanceRow From(const DbRow& r);
};

template <typename Row>
std::vector<Row> RowsOf(const DbResult& r) {
  std::vector<Row> out;
  out.reserve(r.rows.size());
  for (const auto& row : r.rows) out.push_back(Row::From(row));
  return out;
}

template <typename Row>
std::optional<Row> FirstOf(const DbResult& r) {
  if (r.empty()) return std::nullopt;
  return Row::From(r[0]);
}

}  // namespace nftservice::ops
