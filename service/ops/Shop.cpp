/*
 * Sells potions for the hippo in use and runs the seven-day check-in with its rewards. ProductBuy
 * and TaskDo follow one pattern inside a transaction: lock the player's row, test the waiting time
 * against the newest stored row, then write the new row and move the money. No timer or day
 * counter is stored; cooldowns, the check-in day and the round shown are worked out from the
 * orders and checkins tables, so those rows are the state to protect.
 */
#include <algorithm>

#include "service/ops/Operations.h"
#include "service/ops/Rows.h"

namespace nftservice::ops {
namespace {

long long CoolDownLeft(DbTx& tx, long long user, const Product& p, long long now) {
  DbResult r = tx.Exec("SELECT MAX(time) AS latest FROM orders WHERE user_id = $1 AND product_id = $2",
                       {user, std::string(p.id)});
  // MAX over no orders still returns one row, with a null in it, so the null test is what catches
  // a first purchase.
  if (r.empty() || r[0].IsNull("latest")) return 0;
  // An order at 10000 with a cooldown of 60000 leaves 40000 at time 30000; once the time is past,
  // the negative difference becomes 0.
  return std::max(0LL, r[0].Int("latest") + p.coolDownMs - now);
}

json ProductJson(const Product& p, long long coolDownLeft) {
  // Rounded up, so 1500 ms shows as 2 and a potion still cooling down does not show 0.
  json cd = coolDownLeft > 0 ? json{{"unit", "second"}, {"duration", (coolDownLeft + 999) / 1000}}
                             : json{{"unit", ""}, {"duration", 0}};
  // The id must be numeric text, as stoll throws on anything else. A product counts as a stamina
  // potion when p.stamina is set and as a health potion otherwise, the same choice ApplyPotion
  // makes.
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

json OrderJson(const OrderRow& o) {
  // An order is complete when it is written, so its status is fixed and both times are the same. A
  // negative decimals count for the stored currency is taken as 0.
  return {{"orderId", std::to_string(o.id)},
          {"createTime", o.time},
          {"productId", o.productId},
          {"userId", o.userId},
          {"transactionData", ""},
          {"status", 1},
          {"updateTime", o.time},
          {"price", FormatAmount(o.price, std::max(0, AssetDecimals(o.currency)))},
          {"currency", o.currency},
          {"quantity", 1},
          {"properties", o.properties},
          {"fee", "0"}};
}

// The potion's effect on the hippo in use, in the caller's transaction; what the order records.
json ApplyPotion(DbTx& tx, const Product& p, long long user, long long now, long long regenMs) {
  // The join also asks for ownership, so a hippo still marked as in use but held by another player
  // counts as none.
  auto h = FirstOf<HippoRow>(tx.Exec(
      "SELECT h.id, h.stamina_max, h.stamina, h.stamina_time FROM users u JOIN hippos h ON h.id = u.using_hippo AND"
      " h.owner = u.id WHERE u.id = $1",
      {user}));
  if (!h) throw Refusal{"SD071", "No hippo is in use"};
  if (p.stamina) {
    if (StaminaAt(*h, now, regenMs).full)
      throw Refusal{"SD053", "The hippo in use already has full stamina: the potion was not used"};
    // The time is set along with the points, because StaminaAt counts regained points from
    // stamina_time.
    tx.Exec("UPDATE hippos SET stamina = stamina_max, stamina_time = $1 WHERE id = $2", {now, h->id});
    return {{"hippo", h->id}, {"stamina", h->staminaMax}};
  }
  tx.Exec("UPDATE hippos SET health_start = $1 WHERE id = $2", {now, h->id});
  return {{"hippo", h->id}, {"healthStart", now}};
}

long long TaskIdField(const Call& c) {
  std::string t = c.Text("taskId", 20);
  // Compared as text, so another spelling of the number, such as one with a leading zero, is
  // refused too.
  if (t != std::to_string(kCheckInTaskId)) throw Refusal{"SD080", "Unknown task"};
  return kCheckInTaskId;
}

struct CheckInCount {
  long long count = 0, last = 0;
};
CheckInCount CountCheckIns(DbTx& tx, long long user, long long task) {
  DbResult r = tx.Exec("SELECT COUNT(*) AS n, MAX(time) AS latest FROM checkins WHERE user_id = $1 AND task_id = $2",
                       {user, task});
  // The aggregates give one row even without check-ins, so r[0] exists; last means something just
  // when count is above 0, which callers test first.
  return {r[0].Int("n"), r[0].Int("latest")};
}

// The round of seven days shown: a finished round stays shown until the next day is due.
long long CurrentRound(const Context& ctx, DbTx& tx, long long user, long long now) {
  CheckInCount n = CountCheckIns(tx, user, kCheckInTaskId);
  // With seven days to a round, 7 check-ins show round 0 until checkInGapMs has passed since the
  // last, then the empty round 1; 10 check-ins show round 1 at once.
  if (n.count > 0 && n.count % kCheckInDays == 0 && now - n.last < ctx.opt.rules.checkInGapMs)
    return n.count / kCheckInDays - 1;
  return n.count / kCheckInDays;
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
    // Uses the same CoolDownLeft as ProductBuy, so the time listed and the refusal agree.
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
    // Read after the row lock above; read before it, two parallel purchases could both find the
    // cooldown over.
    long long left = CoolDownLeft(tx, c.user, *p, c.now);
    if (left > 0)
      throw Refusal{"SD052", "This potion is cooling down: " + std::to_string((left + 999) / 1000) + " s left"};
    // Effect, order and payment share this transaction, so a refusal at any step, such as full
    // stamina, leaves none of them behind.
    json props = ApplyPotion(tx, *p, c.user, c.now, c.ctx.opt.rules.staminaRegenMs);
    // The id is 0 until the INSERT returns the real one, which the payment's note and the reply
    // both need.
    OrderRow o{0, c.user, p->price, c.now, p->id, p->currency, props.dump()};
    o.id = tx.Exec(
                 "INSERT INTO orders (user_id, product_id, price, currency, properties, time) VALUES"
                 " ($1, $2, $3, $4, $5, $6) RETURNING id",
                 {o.userId, o.productId, o.price, o.currency, o.properties, o.time})[0]
               .Int("id");
    MoveMoney(tx, c.user, "spend", p->currency, -p->price, "buy", "order " + std::to_string(o.id), c.now);
    order = OrderJson(o);
  });
  return order;
}

json MyOrders(Call& c) {
  json list = json::array();
  // Newest first and cut at 200 orders; the columns are those OrderJson reads.
  for (const auto& o : RowsOf<OrderRow>(c.ctx.db->Read("SELECT id, product_id, price, currency, properties, time,"
                                                      " user_id FROM orders WHERE user_id = $1 ORDER BY id DESC"
                                                      " LIMIT 200",
                                                      {c.user})))
    list.push_back(OrderJson(o));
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
    // A missing field takes the fallback and a large one is cut to max, not refused: a pageSize of
    // 900 becomes 500.
    return std::min(c.OptionalId(key, {"SD081", "Bad page"}, 12).value_or(fallback), max);
  };
  long long start = number("pageStart", 0, 1000000), size = number("pageSize", 500, 500);
  json list = json::array();
  long long count = 0;
  c.ctx.db->Transact([&](DbTx& tx) {
    long long round = CurrentRound(c.ctx, tx, c.user, c.now);
    // The range is half open: with seven days to a round, round 1 covers seq 7 to 13.
    auto rows = RowsOf<CheckInRow>(tx.Exec(
        "SELECT id, seq, time FROM checkins WHERE user_id = $1 AND task_id = $2 AND seq >= $3 AND"
        " seq < $4 ORDER BY seq",
        {c.user, task, round * kCheckInDays, (round + 1) * kCheckInDays}));
    count = static_cast<long long>(rows.size());
    // pageStart is a row index, not a page number: start 2 with size 3 gives rows 2 to 4. A start
    // past the end gives an empty list, while count still tells the whole round.
    for (long long i = start; i < count && i < start + size; ++i) {
      const CheckInRow& row = rows[static_cast<size_t>(i)];
      list.push_back({{"recordId", std::to_string(row.id)},
                      {"userId", c.user},
                      {"taskId", task},
                      {"subId", row.seq % kCheckInDays},
                      {"progress", 1},
                      {"updateTime", row.time},
                      {"status", 1}});
    }
  });
  return {{"count", count}, {"list", list}};
}

json TaskDo(Call& c) {
  long long task = TaskIdField(c);
  json out = json::array();
  c.ctx.db->Transact([&](DbTx& tx) {
    // Changes nothing but locks the player's row, so two check-ins at once cannot both read the
    // same count and both be paid.
    tx.Exec("UPDATE users SET last_earn = last_earn WHERE id = $1", {c.user});
    CheckInCount n = CountCheckIns(tx, c.user, task);
    if (n.count > 0 && c.now - n.last < c.ctx.opt.rules.checkInGapMs)
      throw Refusal{"SD082", "You checked in less than 24 hours ago"};
    // After 9 check-ins, 9 % 7 is 2, the third day's reward. Just the number of check-ins matters,
    // so a missed day does not restart the round.
    const long long day = n.count % kCheckInDays, reward = kCheckInRewards[day];
    // seq is the count before this check-in, so it runs 0, 1, 2 and on; TaskRecords relies on that
    // to cut the rows into rounds.
    DbResult ins = tx.Exec("INSERT INTO checkins (user_id, task_id, seq, time) VALUES ($1, $2, $3, $4) RETURNING id",
                           {c.user, task, n.count, c.now});
    MoveMoney(tx, c.user, "spend", "VXT", reward, "check-in", "day " + std::to_string(day + 1), c.now);
    out.push_back(RewardJson(ins[0].Str("id"), c.user, c.now, "CheckIn", reward));
  });
  return out;
}

}  // namespace nftservice::ops
