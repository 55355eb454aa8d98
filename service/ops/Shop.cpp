#include <algorithm>

#include "service/ops/Operations.h"

namespace nftservice::ops {
namespace {

long long CoolDownLeft(DbTx& tx, long long user, const Product& p, long long now) {
  DbResult r = tx.Exec("SELECT MAX(time) FROM orders WHERE user_id = $1 AND product_id = $2", {user, std::string(p.id)});
  if (r.empty() || r[0].IsNull(0)) return 0;
  return std::max(0LL, r[0].Int(0) + p.coolDownMs - now);
}

json ProductJson(const Product& p, long long coolDownLeft) {
  json cd = coolDownLeft > 0 ? json{{"unit", "second"}, {"duration", (coolDownLeft + 999) / 1000}}
                             : json{{"unit", ""}, {"duration", 0}};
  return {{"productId", p.id},
          {"productName", p.name},
          {"category", 1},
          {"image", p.image},
          {"price", FormatAmount(p.price, AssetDecimals(p.currency))},
          {"currency", p.currency},
          {"sku", p.sku},
          {"coolDownTime", cd},
          {"properties",
           {{"propsId", std::stoll(p.id)},
            {"efficiency", json::array()},
            {"health", p.stamina ? 0 : 1},
            {"stamina", p.stamina ? 1 : 0},
            {"avatar", ""},
            {"tokenId", 0}}},
          {"fee", {{"amount", "0"}, {"asset", p.currency}, {"credit", false}}}};
}

json OrderJson(const DbRow& o) {
  return {{"orderId", o.Str(0)},    {"createTime", o.Int(5)},
          {"productId", o.Str(1)},  {"userId", o.Int(6)},
          {"transactionData", ""},  {"status", 1},
          {"updateTime", o.Int(5)}, {"price", FormatAmount(o.Int(2), std::max(0, AssetDecimals(o.Str(3))))},
          {"currency", o.Str(3)},   {"quantity", 1},
          {"properties", o.Str(4)}, {"fee", "0"}};
}

// The potion's effect on the hippo in use, in the caller's transaction; what the order records.
json ApplyPotion(DbTx& tx, const Product& p, long long user, long long now) {
  DbResult h = tx.Exec(
      "SELECT h.id, h.stamina_max FROM users u JOIN hippos h ON h.id = u.using_hippo AND"
      " h.owner = u.id WHERE u.id = $1",
      {user});
  if (h.empty()) throw Refusal{"SD071", "No hippo is in use"};
  if (p.stamina) {
    tx.Exec("UPDATE hippos SET stamina = stamina_max, stamina_time = $1 WHERE id = $2", {now, h[0].Int(0)});
    return {{"hippo", h[0].Int(0)}, {"stamina", h[0].Int(1)}};
  }
  tx.Exec("UPDATE hippos SET health_start = $1 WHERE id = $2", {now, h[0].Int(0)});
  return {{"hippo", h[0].Int(0)}, {"healthStart", now}};
}

long long TaskIdField(const Call& c) {
  std::string t = c.Text("taskId", 20);
  if (t != std::to_string(kCheckInTaskId)) throw Refusal{"SD080", "Unknown task"};
  return kCheckInTaskId;
}

// The round of seven days shown: a finished round stays shown until the next day is due.
long long CurrentRound(const Context& ctx, DbTx& tx, long long user, long long now) {
  DbResult r =
      tx.Exec("SELECT COUNT(*), MAX(time) FROM checkins WHERE user_id = $1 AND task_id = $2", {user, kCheckInTaskId});
  long long count = r[0].Int(0);
  if (count > 0 && count % 7 == 0 && now - r[0].Int(1) < ctx.opt.rules.checkInGapMs) return count / 7 - 1;
  return count / 7;
}

json CheckInDayJson(int d) {
  return {{"id", 100 + d + 1},
          {"name", "Day" + std::to_string(d + 1)},
          {"type", "CheckIn"},
          {"title", {{"en", "Day " + std::to_string(d + 1)}}},
          {"description", {{"en", "Check in on day " + std::to_string(d + 1)}}},
          {"rewards", json::array({{{"type", "token"}, {"asset", "VXT"}, {"amount", std::to_string(kCheckInRewards[d])}}})},
          {"subTasks", json::array()}};
}

}  // namespace

json ProductList(Call& c) {
  json list = json::array();
  c.ctx.db->Transact([&](DbTx& tx) {
    for (const auto& p : kProducts) list.push_back(ProductJson(p, CoolDownLeft(tx, c.user, p, c.now)));
  });
  return list;
}

json ProductBuy(Call& c) {
  std::string id = c.Text("productId", 32);
  const Product* p = nullptr;
  for (const auto& candidate : kProducts)
    if (id == candidate.id) p = &candidate;
  if (!p) throw Refusal{"SD051", "Unknown product"};
  json order;
  c.ctx.db->Transact([&](DbTx& tx) {
    tx.Exec("UPDATE users SET last_earn = last_earn WHERE id = $1", {c.user});  // one purchase at a time per player
    long long left = CoolDownLeft(tx, c.user, *p, c.now);
    if (left > 0)
      throw Refusal{"SD052", "This potion is cooling down: " + std::to_string((left + 999) / 1000) + " s left"};
    json props = ApplyPotion(tx, *p, c.user, c.now);
    DbResult o = tx.Exec(
        "INSERT INTO orders (user_id, product_id, price, currency, properties, time) VALUES"
        " ($1, $2, $3, $4, $5, $6) RETURNING id",
        {c.user, std::string(p->id), p->price, std::string(p->currency), props.dump(), c.now});
    MoveMoney(tx, c.user, "spend", p->currency, -p->price, "buy", "order " + o[0].Str(0), c.now);
    DbRow row;
    row.cells = {o[0].Str(0),  std::string(p->id),    std::to_string(p->price), std::string(p->currency),
                 props.dump(), std::to_string(c.now), std::to_string(c.user)};
    order = OrderJson(row);
  });
  return order;
}

json MyOrders(Call& c) {
  json list = json::array();
  for (const auto& row : c.ctx.db->Exec("SELECT id, product_id, price, currency, properties, time, user_id FROM orders"
                                        " WHERE user_id = $1 ORDER BY id DESC LIMIT 200",
                                        {c.user})
                             .rows)
    list.push_back(OrderJson(row));
  return list;
}

json TaskList(Call&) {
  json subs = json::array();
  long long total = 0;
  for (int d = 0; d < kCheckInDays; ++d) {
    total += kCheckInRewards[d];
    subs.push_back(CheckInDayJson(d));
  }
  return json::array(
      {{{"id", kCheckInTaskId},
        {"name", "CheckIn7Days"},
        {"type", "CheckIn"},
        {"title", {{"en", "Seven-day check-in"}}},
        {"description", {{"en", "Check in once a day for seven days"}}},
        {"rewards", json::array({{{"type", "token"}, {"asset", "VXT"}, {"amount", std::to_string(total)}}})},
        {"subTasks", subs}}});
}

json TaskRecords(Call& c) {
  long long task = TaskIdField(c);
  auto number = [&](const char* key, long long fallback, long long max) {
    return std::min(c.OptionalId(key, {"SD081", "Bad page"}, 12).value_or(fallback), max);
  };
  long long start = number("pageStart", 0, 1000000), size = number("pageSize", 500, 500);
  json list = json::array();
  long long count = 0;
  c.ctx.db->Transact([&](DbTx& tx) {
    long long round = CurrentRound(c.ctx, tx, c.user, c.now);
    DbResult r = tx.Exec(
        "SELECT id, seq, time FROM checkins WHERE user_id = $1 AND task_id = $2 AND seq >= $3 AND"
        " seq < $4 ORDER BY seq",
        {c.user, task, round * 7, round * 7 + 7});
    count = static_cast<long long>(r.rows.size());
    for (long long i = start; i < count && i < start + size; ++i) {
      const DbRow& row = r.rows[static_cast<size_t>(i)];
      list.push_back({{"recordId", row.Str(0)},
                      {"userId", c.user},
                      {"taskId", task},
                      {"subId", row.Int(1) % 7},
                      {"progress", 1},
                      {"updateTime", row.Int(2)},
                      {"status", 1}});
    }
  });
  return {{"count", count}, {"list", list}};
}

json TaskDo(Call& c) {
  long long task = TaskIdField(c);
  json out = json::array();
  c.ctx.db->Transact([&](DbTx& tx) {
    tx.Exec("UPDATE users SET last_earn = last_earn WHERE id = $1", {c.user});
    DbResult r = tx.Exec("SELECT COUNT(*), MAX(time) FROM checkins WHERE user_id = $1 AND task_id = $2", {c.user, task});
    long long count = r[0].Int(0);
    if (count > 0 && c.now - r[0].Int(1) < c.ctx.opt.rules.checkInGapMs)
      throw Refusal{"SD082", "You checked in less than 24 hours ago"};
    long long reward = kCheckInRewards[count % 7];
    DbResult ins = tx.Exec("INSERT INTO checkins (user_id, task_id, seq, time) VALUES ($1, $2, $3, $4) RETURNING id",
                           {c.user, task, count, c.now});
    MoveMoney(tx, c.user, "spend", "VXT", reward, "check-in", "day " + std::to_string(count % 7 + 1), c.now);
    out.push_back({{"rewardId", ins[0].Str(0)},
                   {"userId", c.user},
                   {"rewardTime", c.now},
                   {"recordType", "CheckIn"},
                   {"assetsType", "VXT"},
                   {"amount", std::to_string(reward)}});
  });
  return out;
}

}  // namespace nftservice::ops
