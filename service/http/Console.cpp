/*
 * Serves the operators' console under /admin: its page files, the sign-in and a JSON API. Signing
 * in sets a cookie; Api finds the session from it on each request, sends a GET to Look, which
 * reads, and lets a POST through to the changing actions only with the session's CSRF token. Query
 * and Body check the fields on the way in. Handlers refuse by throwing, and Api turns what was
 * thrown into a status and a JSON error.
 */
#include "service/http/Console.h"

#include <httplib.h>

#include <fstream>

#include "service/Economy.h"
#include "service/Validation.h"
#include "service/AdminActions.h"
#include "service/http/ConsolePage.h"
#include "service/Operators.h"
#include "service/http/Observe.h"
#include "service/ops/ChainRuntime.h"
#include "service/ops/Context.h"

namespace nftservice::admin {

namespace {

using Req = const httplib::Request&;
using Res = httplib::Response&;

// CookieToken looks for the same name that SessionCookie writes.
constexpr const char* kCookie = "nft_admin";
constexpr long long kMsPerDay = 24LL * 3600 * 1000;

// Not derived from std::exception, so a catch of that type misses it; Api and SignInRequest each
// have a clause for it.
struct ApiError {
  int status;
  std::string msg;
};

// Answers carry player data and the CSRF token, hence no-store. The content policy admits scripts
// and styles only from this origin, so inline ones in a page do not run, and no site may frame the
// console.
void Headers(Res res) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("X-Frame-Options", "DENY");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Content-Security-Policy",
                 "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; form-action 'self'");
}

void Send(Res res, int status, const json& body) {
  Headers(res);
  res.status = status;
  // By default dump throws on text that is not UTF-8; with replace, a bad byte in a stored name
  // becomes a replacement character and the answer still goes out.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

// In "a=1; nft_admin=T" the first piece ends at 3 and does not match; the second starts at 5, past
// the space, and yields T. The first match wins, and no match gives an empty string.
std::string CookieToken(Req req) {
  const std::string cookies = req.get_header_value("Cookie");
  const std::string key = std::string(kCookie) + "=";
  for (size_t at = 0; at < cookies.size();) {
    size_t end = cookies.find(';', at);
    if (end == std::string::npos) end = cookies.size();
    size_t start = cookies.find_first_not_of(' ', at);
    // A blank piece puts start at or past end, so it is skipped. The key includes the equals sign,
    // so a longer cookie name with the same beginning does not match.
    if (start < end && cookies.compare(start, key.size(), key) == 0) return cookies.substr(start + key.size(), end - start - key.size());
    at = end + 1;
  }
  return {};
}

std::string Money(long long units, const std::string& asset) {
  // An asset with no known decimals is shown in its raw units instead of failing the whole answer.
  const int d = AssetDecimals(asset);
  return d < 0 ? std::to_string(units) : FormatAmount(units, d);
}
std::string SignedMoney(long long units, const std::string& asset) {
  // The sign is written here and Money gets the amount without it; zero comes out with a plus.
  return units < 0 ? "-" + Money(-units, asset) : "+" + Money(units, asset);
}

// The query's fields, each checked.
struct Query {
  // Held by reference, so a Query must not outlive its request.
  const httplib::Request& req;
  // An absent field and an empty one both give an empty string; callers read that as "not asked
  // for". The limit counts bytes.
  std::string Text(const char* key, size_t max = 200) const {
    if (!req.has_param(key)) return {};
    std::string v = req.get_param_value(key);
    if (v.size() > max || !PlainText(v)) throw ApiError{400, std::string("The field ") + key + " is not plain text"};
    return v;
  }
  long long Id(const char* key, long long fallback) const {
    std::string v = Text(key, 20);
    if (v.empty()) return fallback;
    auto d = Digits(v, 15);
    if (!d) throw ApiError{400, std::string("The field ") + key + " is not a number"};
    return *d;
  }
  // 50 when absent, otherwise forced into 1 to 200: 0 becomes 1 and 5000 becomes 200. The lists
  // rely on it being at least 1, because a page of limit rows is taken to have a last row.
  long long Limit() const { return std::clamp(Id("limit", 50), 1LL, 200LL); }
};

// A JSON body's fields.
struct Body {
  json j;
  // Unlike in Query, a missing field is an error here, so Act tests for optional fields before
  // asking.
  std::string Text(const char* key, size_t max = 500) const {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) throw ApiError{400, std::string("The field ") + key + " is missing"};
    std::string v = it->get<std::string>();
    if (v.size() > max || !PlainText(v)) throw ApiError{400, std::string("The field ") + key + " is not plain text"};
    return v;
  }
  // Takes 7 as well as "7". The number 0 or a negative one falls through to Text, which refuses it
  // because it is not a string.
  long long Id(const char* key) const {
    auto it = j.find(key);
    if (it != j.end() && it->is_number_integer() && it->get<long long>() > 0) return it->get<long long>();
    auto d = Digits(Text(key, 20), 15);
    if (!d) throw ApiError{400, std::string("The field ") + key + " is not a number"};
    return *d;
  }
};

// Makes a LIKE pattern for "starts with", in lower case to suit the lower() in the query. The
// wildcards and the escape character itself are escaped, so Ab_1 becomes ab\_1% and its underscore
// matches only an underscore.
std::string LikePrefix(const std::string& q) {
  std::string out;
  for (char c : q) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out + "%";
}

json PlayerLine(const DbRow& r) {
  return {{"id", r.Int("id")},       {"address", r.Str("address")}, {"name", r.Str("name")},
          {"email", r.Str("email")}, {"created", r.Int("created")}};
}

// Lists players newest first, in pages keyed by id: "before" is the last id of the page already
// seen, and 0 means the first page. Rows added meanwhile therefore do not shift later pages.
json Players(Context& ctx, const Query& q) {
  const std::string text = q.Text("q");
  const long long before = q.Id("before", 0), limit = q.Limit();
  std::string where = "($1 = 0 OR id < $1)";
  DbParams params = {before};
  if (!text.empty()) {
    // The look of the text picks the column: a leading 0x means address, an @ means email,
    // anything else name. Only these fixed words are joined into the SQL; the text itself goes in
    // as a parameter.
    const char* column = text.rfind("0x", 0) == 0 ? "address" : text.find('@') != std::string::npos ? "email" : "name";
    where += std::string(" AND lower(") + column + ") LIKE $2 ESCAPE '\\'";
    params.emplace_back(LikePrefix(text));
  }
  // The limit goes in last, so its number is the count of parameters: $2 without a search text, $3
  // with one.
  params.emplace_back(limit);
  DbResult r = ctx.db->Read("SELECT id, address, name, email, created FROM users WHERE " + where +
                                " ORDER BY id DESC LIMIT $" + std::to_string(params.size()),
                            params);
  json list = json::array();
  for (const DbRow& row : r.rows) list.push_back(PlayerLine(row));
  json out = {{"players", list}, {"next", nullptr}};
  // A full page may have more behind it. When it was exactly the last, the next request returns an
  // empty list and a null next.
  if (static_cast<long long>(r.rows.size()) == limit) out["next"] = r.rows.back().Int("id");
  return out;
}

// The same codes as in the Withdrawals filter; an unknown one is shown as its number.
std::string WithdrawalState(long long status) {
  return status == 1 ? "pending" : status == 2 ? "done" : status == 3 ? "failed" : std::to_string(status);
}

// Reads the columns of kWithdrawalSelect by name, so the two must change together. A null
// settlement means the join found none.
json WithdrawalLine(const DbRow& w) {
  return {{"id", w.Int("id")},
          {"player", w.Int("user_id")},
          {"address", w.Str("address")},
          {"asset", w.Str("asset")},
          {"amount", Money(w.Int("amount"), w.Str("asset"))},
          {"fee", Money(w.Int("fee"), w.Str("asset"))},
          {"time", w.Int("time")},
          {"state", WithdrawalState(w.Int("status"))},
          {"settlement", w.IsNull("sid") ? json(nullptr) : json(w.Int("sid"))},
          {"settlementState", w.Str("sstatus")},
          {"txHash", w.Str("tx_hash")}};
}

const char* kWithdrawalSelect =
    "SELECT w.id, w.user_id, u.address, w.asset, w.amount, w.fee, w.time, w.status, s.id AS sid, s.status AS sstatus,"
    " s.tx_hash FROM withdrawals w JOIN users u ON u.id = w.user_id"
    " LEFT JOIN settlements s ON s.kind = 'withdraw' AND s.ref_id = w.id";

// Gathers one player's whole page, a query per section. Only the ledger can be paged; withdrawals
// stop at the latest 100, tokens and check-ins at 50, while balances and hippos come complete.
json Player(Context& ctx, const Query& q) {
  const long long id = q.Id("id", 0);
  Store& db = *ctx.db;
  DbResult u = db.Read("SELECT id, address, name, email, created, country, timezone, ads_removed FROM users WHERE id = $1",
                       {id});
  if (u.empty()) throw ApiError{404, "No such player"};
  json out = PlayerLine(u[0]);
  out["country"] = u[0].Str("country");
  out["timezone"] = u[0].Str("timezone");
  out["adsRemoved"] = u[0].Int("ads_removed") != 0;
  json balances = json::array();
  for (const DbRow& b : db.Read("SELECT account, asset, amount FROM balances WHERE user_id = $1 ORDER BY asset, account",
                                {id})
                            .rows)
    balances.push_back(
        {{"account", b.Str("account")}, {"asset", b.Str("asset")}, {"amount", Money(b.Int("amount"), b.Str("asset"))}});
  out["balances"] = balances;
  // The paging fields apply to the ledger alone; asking for an older ledger page returns the other
  // sections again.
  const long long before = q.Id("ledgerBefore", 0), limit = q.Limit();
  json ledger = json::array();
  DbResult l = db.Read("SELECT id, account, asset, delta, reason, ref, time FROM ledger WHERE user_id = $1"
                       " AND ($2 = 0 OR id < $2) ORDER BY id DESC LIMIT $3",
                       {id, before, limit});
  for (const DbRow& r : l.rows)
    ledger.push_back({{"id", r.Int("id")}, {"account", r.Str("account")}, {"asset", r.Str("asset")},
                      {"delta", SignedMoney(r.Int("delta"), r.Str("asset"))}, {"reason", r.Str("reason")},
                      {"ref", r.Str("ref")}, {"time", r.Int("time")}});
  out["ledger"] = ledger;
  out["ledgerNext"] = static_cast<long long>(l.rows.size()) == limit ? json(l.rows.back().Int("id")) : json(nullptr);
  json hippos = json::array();
  for (const DbRow& h : db.Read("SELECT id, name, level, quality, type, nft_id, token_id FROM hippos WHERE owner = $1"
                                " ORDER BY id",
                                {id})
                            .rows)
    hippos.push_back({{"id", h.Int("id")}, {"name", h.Str("name")}, {"level", h.Int("level")},
                      {"quality", h.Int("quality")}, {"type", h.Int("type")}, {"nftId", h.Int("nft_id")},
                      {"tokenId", h.Int("token_id")}});
  out["hippos"] = hippos;
  json withdrawals = json::array();
  for (const DbRow& w : db.Read(std::string(kWithdrawalSelect) + " WHERE w.user_id = $1 ORDER BY w.id DESC LIMIT 100",
                                {id})
                            .rows)
    withdrawals.push_back(WithdrawalLine(w));
  out["withdrawals"] = withdrawals;
  json tokens = json::array();
  // Selects only the times, so the tokens themselves do not reach the console.
  for (const DbRow& t :
       db.Read("SELECT created, expires FROM tokens WHERE user_id = $1 ORDER BY created DESC LIMIT 50", {id}).rows)
    tokens.push_back({{"created", t.Int("created")}, {"expires", t.Int("expires")}});
  out["tokens"] = tokens;
  json checkins = json::array();
  for (const DbRow& c :
       db.Read("SELECT task_id, seq, time FROM checkins WHERE user_id = $1 ORDER BY time DESC LIMIT 50", {id}).rows)
    checkins.push_back({{"task", c.Int("task_id")}, {"seq", c.Int("seq")}, {"time", c.Int("time")}});
  out["checkins"] = checkins;
  return out;
}

json Overview(Context& ctx) {
  Store& db = *ctx.db;
  // Drops the part of the day already gone: 172805000 becomes 172800000. "Today" thus turns at
  // midnight UTC on an epoch clock, whatever the operator's time zone.
  const long long now = ctx.Now(), day = now - now % kMsPerDay;
  json out;
  out["players"] = db.Read("SELECT COUNT(*) AS n FROM users")[0].Int("n");
  out["newToday"] = db.Read("SELECT COUNT(*) AS n FROM users WHERE created >= $1", {day})[0].Int("n");
  // Counts players who were given a token today; one still playing on yesterday's token is not
  // among them.
  out["activeToday"] =
      db.Read("SELECT COUNT(DISTINCT user_id) AS n FROM tokens WHERE created >= $1", {day})[0].Int("n");
  json circulation = json::object();
  // Both assets start at zero so that they appear even when no balance row exists; the query then
  // overwrites them and may add others.
  for (const char* asset : {"VXT", "USDC"}) circulation[asset] = Money(0, asset);
  for (const DbRow& r : db.Read("SELECT asset, SUM(amount) AS total FROM balances GROUP BY asset").rows)
    circulation[r.Str("asset")] = Money(r.Int("total"), r.Str("asset"));
  out["circulation"] = circulation;
  // SUM over no rows is NULL in SQL; COALESCE makes it 0 on a day without payouts.
  DbResult paid = db.Read(
      "SELECT COUNT(*) AS n, COALESCE(SUM(delta), 0) AS total FROM ledger WHERE reason = 'earn' AND time >= $1", {day});
  out["payoutsToday"] = {{"count", paid[0].Int("n")}, {"VXT", Money(paid[0].Int("total"), "VXT")}};
  // Grouping returns no row for a status nobody has, so the known ones are preset to 0.
  json settlements = {{"queued", 0}, {"signed", 0}, {"failed", 0}, {"done", 0}};
  for (const DbRow& r : db.Read("SELECT status, COUNT(*) AS n FROM settlements GROUP BY status").rows)
    settlements[r.Str("status")] = r.Int("n");
  out["settlements"] = settlements;
  // Stays null without a chain or when the holdings cannot be had, so that unknown does not look
  // like zero.
  out["treasuryUsdc"] = nullptr;
  if (ctx.chain)
    if (auto held = ctx.chain->HoldingsOf(ctx.chain->Setup().treasury)) out["treasuryUsdc"] = Money(held->usdc, "USDC");
  out["status"] = GetMeta(db, "status", "running");
  out["minVersion"] = GetMeta(db, "min_version", "0");
  return out;
}

json Withdrawals(Context& ctx, const Query& q) {
  const std::string state = q.Text("state");
  // Code 0 stands for "no filter", but a misspelt state gives 0 too. The next line tells them
  // apart by the text, and refuses the misspelt one instead of listing everything.
  const long long code = state == "pending" ? 1 : state == "done" ? 2 : state == "failed" ? 3 : 0;
  if (!state.empty() && !code) throw ApiError{400, "The state is pending, done or failed"};
  const long long before = q.Id("before", 0), limit = q.Limit();
  DbResult r = ctx.db->Read(std::string(kWithdrawalSelect) +
                                " WHERE ($1 = 0 OR w.status = $1) AND ($2 = 0 OR w.id < $2) ORDER BY w.id DESC LIMIT $3",
                            {code, before, limit});
  json list = json::array();
  for (const DbRow& w : r.rows) list.push_back(WithdrawalLine(w));
  return {{"withdrawals", list},
          {"next", static_cast<long long>(r.rows.size()) == limit ? json(r.rows.back().Int("id")) : json(nullptr)}};
}

// Pages by id in the same way as Players.
json Audits(Context& ctx, const Query& q) {
  const long long before = q.Id("before", 0), limit = q.Limit();
  DbResult r = ctx.db->Read("SELECT id, time, who, action, target, detail, reason FROM audit_log"
                            " WHERE ($1 = 0 OR id < $1) ORDER BY id DESC LIMIT $2",
                            {before, limit});
  json list = json::array();
  for (const DbRow& a : r.rows)
    list.push_back({{"id", a.Int("id")}, {"time", a.Int("time")}, {"who", a.Str("who")}, {"action", a.Str("action")},
                    {"target", a.Str("target")}, {"detail", a.Str("detail")}, {"reason", a.Str("reason")}});
  return {{"audit", list},
          {"next", static_cast<long long>(r.rows.size()) == limit ? json(r.rows.back().Int("id")) : json(nullptr)}};
}

// Reads the whole file, then walks it from the last line back, so the latest written come first. A
// file that cannot be opened gives an empty list.
json Mailbox(Context& ctx, const Query& q) {
  std::ifstream in(MailboxFile(ctx.opt.dataDir));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const size_t limit = static_cast<size_t>(q.Limit());
  json list = json::array();
  // Counting i down to 1 and reading at i - 1 keeps the unsigned index from wrapping, also when
  // there are no lines.
  for (size_t i = lines.size(); i > 0 && list.size() < limit; --i) {
    auto j = json::parse(lines[i - 1], nullptr, false);
    // A line that does not parse to an object is skipped and does not use up the limit.
    if (j.is_object()) list.push_back(j);
  }
  return {{"messages", list}};
}

json Act(Context& ctx, const Session& s, const std::string& what, const Body& b) {
  // Built before the action is looked at, so every action needs a reason, and even an unknown one
  // without it gets 400, not 404.
  Actor by{"operator " + s.name, b.Text("reason"), ctx.Now()};
  Store& db = *ctx.db;
  if (what == "grant") {
    // Only an absent account means "spend"; one that is present but not text is refused by Text.
    const std::string account = b.j.contains("account") ? b.Text("account", 10) : "spend";
    GrantMoney(db, by, b.Id("player"), account, b.Text("asset", 10), b.Text("amount", 40));
    return {{"done", true}};
  }
  if (what == "grant-hippo") {
    long long quality = b.j.contains("quality") ? b.Id("quality") : 2;
    return {{"hippo", GrantHippoTo(db, by, b.Id("player"), quality)}};
  }
  if (what == "revoke") return {{"ended", RevokeTokens(db, by, b.Id("player"))}};
  if (what == "status") {
    SetServiceStatus(db, by, b.Text("status", 10));
    // Answers with the stored value read back, not with an echo of the request.
    return {{"status", GetMeta(db, "status", "running")}};
  }
  if (what == "min-version") {
    SetMinimumVersion(db, by, b.Text("version", 20));
    return {{"minVersion", GetMeta(db, "min_version", "0")}};
  }
  if (what == "settlement") {
    const std::string action = b.Text("action", 10);
    if (action == "retry")
      RetrySettlement(db, by, b.Id("id"));
    else if (action == "refund")
      CloseRefundedSettlement(db, by, b.Id("id"));
    else
      throw ApiError{400, "The action is retry or refund"};
    return {{"done", true}};
  }
  throw ApiError{404, "Unknown action"};
}

// Setting and clearing both go through here because a browser replaces a cookie only when name and
// path agree; an age of 0 deletes it. HttpOnly keeps the token from page scripts, and
// SameSite=Strict keeps it off requests that other sites start.
std::string SessionCookie(const std::string& token, long long maxAgeSeconds) {
  return std::string(kCookie) + "=" + token + "; Path=/admin; Max-Age=" + std::to_string(maxAgeSeconds) +
         "; Secure; HttpOnly; SameSite=Strict";
}

// A request's body, which must be a JSON object.
Body JsonObjectBody(Req req) {
  // A prefix test, so "application/json; charset=utf-8" passes. An HTML form cannot send this
  // type, which matters for sign-in, where there is no session's token to check yet.
  if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) throw ApiError{415, "The body is JSON"};
  Body body{json::parse(req.body, nullptr, false)};
  // Catches broken JSON as well, since the parse above returns a discarded value instead of
  // throwing.
  if (!body.j.is_object()) throw ApiError{400, "The body is not a JSON object"};
  return body;
}

// What a GET reads.
json Look(Context& ctx, const Session& session, const std::string& what, const Query& q) {
  // Hands out the CSRF token again because a reloaded page has lost it and cannot read the
  // HttpOnly cookie.
  if (what == "session") return {{"operator", session.name}, {"csrf", session.csrf}, {"mustChange", session.mustChange}};
  if (what == "overview") return Overview(ctx);
  if (what == "players") return Players(ctx, q);
  if (what == "player") return Player(ctx, q);
  if (what == "withdrawals") return Withdrawals(ctx, q);
  if (what == "mailbox") return Mailbox(ctx, q);
  if (what == "audit") return Audits(ctx, q);
  throw ApiError{404, "Unknown path"};
}

json ChangeOwnPassword(Context& ctx, const Session& session, const Body& body) {
  try {
    // A false result is a wrong current password and gives 403; invalid_argument gives 400 with
    // its own text shown to the operator. The ApiError thrown here passes the catch below, being
    // of another type.
    if (!ChangePassword(*ctx.db, session.operatorId, body.Text("password", 200), body.Text("newPassword", 200)))
      throw ApiError{403, "The current password is wrong"};
  } catch (const std::invalid_argument& e) {
    throw ApiError{400, e.what()};
  }
  // Reached only after the change has succeeded, so a refused try writes no audit row here.
  ctx.db->Transact([&](DbTx& tx) {
    Audit(tx, "operator " + session.name, "password", session.name, "changed", "the operator's own", ctx.Now());
  });
  return {{"mustChange", false}};
}

// The order of checks matters: session first, then the forced password change, then the CSRF
// token, and only after that is a body parsed or anything changed.
void Api(Context& ctx, Req req, Res res, bool post) {
  try {
    const std::string token = CookieToken(req);
    auto session = token.empty() ? std::nullopt : FindSession(*ctx.db, token, ctx.Now());
    if (!session) throw ApiError{401, "Sign in first"};
    const std::string what = req.matches[1];
    // An operator who must change the password can still read the session, which carries the CSRF
    // token the change needs, and can sign out.
    if (session->mustChange && what != "session" && what != "password" && what != "signout")
      throw ApiError{403, "Choose your own password first"};
    // A GET needs no CSRF token because Look only reads; an action that changes something belongs
    // in the POST branch.
    if (!post) return Send(res, 200, Look(ctx, *session, what, Query{req}));
    // The browser adds the cookie by itself, so it does not prove that the console's page sent the
    // request; the header does, as another site cannot read the token.
    if (!SameSecret(req.get_header_value("X-CSRF-Token"), session->csrf))
      throw ApiError{403, "The request lacks the session's CSRF token"};
    if (what == "password") return Send(res, 200, ChangeOwnPassword(ctx, *session, JsonObjectBody(req)));
    if (what == "signout") {
      // Clearing the cookie alone would leave the token good for anyone who kept a copy, so the
      // session is ended in the store too.
      EndSession(*ctx.db, token);
      res.set_header("Set-Cookie", SessionCookie("", 0));
      return Send(res, 200, {{"signedOut", true}});
    }
    Send(res, 200, Act(ctx, *session, what, JsonObjectBody(req)));
  } catch (const ApiError& e) {
    Send(res, e.status, {{"error", e.msg}});
  } catch (const ActionRefused& e) {
    // An action the service's rules turned down, told apart from a malformed request by 409.
    Send(res, 409, {{"error", e.msg}});
  } catch (const std::exception& e) {
    // The details go to the log only; the operator sees a fixed text.
    ctx.Log(std::string("error in the console: ") + e.what());
    Send(res, 500, {{"error", "Internal error"}});
  }
}

void SignInRequest(Context& ctx, Req req, Res res) {
  try {
    const Body body = JsonObjectBody(req);
    const std::string name = body.Text("name", 64), password = body.Text("password", 200);
    std::string token;
    switch (SignInOperator(*ctx.db, name, password, req.remote_addr, ctx.Now(), token)) {
      case SignIn::Locked:
        throw ApiError{429, "Too many failed sign-ins: try again later"};
      case SignIn::Wrong:
        // Does not say which of the two was wrong, so the answer does not reveal whether a name
        // exists.
        throw ApiError{401, "Wrong name or password"};
      case SignIn::Ok:
        break;
    }
    // The lifetime is kept in milliseconds, but Max-Age counts seconds.
    res.set_header("Set-Cookie", SessionCookie(token, kSessionMs / 1000));
    // Looked up again only to learn whether the password must be changed; the page gets that and
    // the CSRF token at once, without a second request.
    auto session = FindSession(*ctx.db, token, ctx.Now());
    Send(res, 200, {{"operator", name}, {"csrf", CsrfFor(token)}, {"mustChange", session && session->mustChange}});
  } catch (const ApiError& e) {
    Send(res, e.status, {{"error", e.msg}});
  }
}

}  // namespace

// The handlers keep a reference to ctx, so it must outlive the server.
void InstallConsole(Context& ctx, httplib::Server& server) {
  // With the slash at the end, relative links in the page resolve under /admin/ and not under the
  // root.
  server.Get("/admin", [](Req, Res res) { res.set_redirect("/admin/"); });
  server.Get(R"(/admin/api/(.*))",
             [&ctx](Req q, Res r) { Observed(ctx, "admin_api", r, [&] { Api(ctx, q, r, false); }); });
  server.Post(R"(/admin/api/(.*))",
              [&ctx](Req q, Res r) { Observed(ctx, "admin_api", r, [&] { Api(ctx, q, r, true); }); });
  server.Post("/admin/signin", [&ctx](Req q, Res r) { Observed(ctx, "admin_api", r, [&] { SignInRequest(ctx, q, r); }); });
  // Matches one name with at most one extension: app.js fits, while app.min.js and anything with a
  // further slash do not, so API paths cannot land here. Group 1 is the whole name, extension
  // included, and is empty for /admin/ itself.
  server.Get(R"(/admin/([a-z0-9-]*(\.[a-z]+)?))", [&ctx](Req q, Res r) {
    Observed(ctx, "admin", r, [&] {
      std::string name = q.matches[1];
      if (name.empty()) name = "index.html";
      const PageFile* f = FindPageFile(name);
      // Set before the lookup is judged, so the 404 carries them too.
      Headers(r);
      if (!f) {
        r.status = 404;
        r.set_content("not found", "text/plain");
        return;
      }
      r.set_content(f->body.data(), f->body.size(), std::string(f->type));
    });
  });
}

}  // namespace nftservice::admin
