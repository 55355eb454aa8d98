/*
 * Drives the operator console over HTTP and checks what it answers, what it changes in the store
 * and what players then see. A small client plays the browser: signing in gives it a cookie and a
 * CSRF token, which its later requests carry. A new operator has to replace the printed password
 * before the rest of the console opens, so most tests begin with the helper that does both. The
 * harness's clock is moved by hand, so lockouts and session ends need no real waiting.
 */
#include <gtest/gtest.h>

#include "service/Economy.h"
#include "service/Operators.h"
#include "service/Store.h"
#include "tests/service/ServiceHarness.h"

using namespace service_test;

namespace {

// The console's API as a browser on the page uses it: the session cookie and the CSRF token.
class Console {
 public:
  explicit Console(Harness& h) : m_h(h) {}
  httplib::Result SignIn(const std::string& name, const std::string& password) {
    auto r = m_h.api().Client()->Post("/admin/signin", json{{"name", name}, {"password", password}}.dump(),
                                      "application/json");
    // Only a successful sign-in replaces the cookie and the token; after a refused one the client
    // goes on with whatever session it had.
    if (r && r->status == 200) {
      const std::string cookie = r->get_header_value("Set-Cookie");
      // Set-Cookie carries attributes after the first semicolon, as in "name=value; Secure". A
      // Cookie header takes only the pair before it.
      m_cookie = cookie.substr(0, cookie.find(';'));
      m_csrf = json::parse(r->body)["csrf"];
    }
    return r;
  }
  // A new operator, signed in, with their own password in place of the printed one.
  void SignInNew(const std::string& name) {
    // The printed password is returned only here, so it is kept for both the sign-in and the
    // change. Until the change is made, the other console calls answer 403.
    const std::string printed = nftservice::admin::AddOperator(m_h.service().store(), name, m_h.now());
    ASSERT_EQ(SignIn(name, printed)->status, 200);
    ASSERT_EQ(Post("/admin/api/password", {{"password", printed}, {"newPassword", printed + "-own"}})->status, 200);
  }
  httplib::Result Get(const std::string& path) { return m_h.api().Client()->Get(path.c_str(), Headers(false)); }
  // Passing false for `csrf` sends the cookie without the token, to show that the session alone is
  // not enough.
  httplib::Result Post(const std::string& path, const json& body, bool csrf = true) {
    return m_h.api().Client()->Post(path.c_str(), Headers(csrf), body.dump(), "application/json");
  }
  // Notes a failure without ending the test. A body that is not JSON gives a discarded value, and
  // no reply at all gives null.
  json GetJson(const std::string& path) {
    auto r = Get(path);
    EXPECT_TRUE(r && r->status == 200) << path << (r ? " " + r->body : "");
    return r ? json::parse(r->body, nullptr, false) : json();
  }
  const std::string& cookie() const { return m_cookie; }

 private:
  // Before the first sign-in both values are empty and neither header is sent.
  httplib::Headers Headers(bool csrf) const {
    httplib::Headers h;
    if (!m_cookie.empty()) h.emplace("Cookie", m_cookie);
    if (csrf && !m_csrf.empty()) h.emplace("X-CSRF-Token", m_csrf);
    return h;
  }
  Harness& m_h;
  std::string m_cookie, m_csrf;
};

}  // namespace

TEST(Console, WithoutASessionNothingUnderItsApiIsAnswered) {
  Harness h;
  Console c(h);
  // The last path names no real call and still gets 401, not 404: the session is checked before
  // the path, so a stranger cannot learn which calls exist.
  for (const char* path : {"/admin/api/players", "/admin/api/overview", "/admin/api/audit", "/admin/api/nothing/x"}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401) << path;
  }
  auto post = c.Post("/admin/api/status", {{"status", "stop"}, {"reason", "x"}});
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 401);
  // The refused request must also have changed nothing.
  EXPECT_EQ(h.Get("server:status").data()["status"], "running");
  // The page itself loads without a session, since it is where an operator signs in.
  auto page = h.Raw("/admin/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
}

TEST(Console, SignInIsLimitedAndASessionIsShortAndEndsOnSignOut) {
  Harness h;
  const std::string password = nftservice::admin::AddOperator(h.service().store(), "alice", h.now());
  Console c(h);
  EXPECT_EQ(c.SignIn("alice", password + "x")->status, 401);
  EXPECT_EQ(c.SignIn("nobody", password)->status, 401);
  // Starts at 1 because the wrong password tried for alice above is already one failure; together
  // they reach kSignInFailures.
  for (int i = 1; i < nftservice::admin::kSignInFailures; ++i) c.SignIn("alice", "wrong");
  EXPECT_EQ(c.SignIn("alice", password)->status, 429) << "locked even with the right password";
  // Moves the clock by exactly the length of the window, at which point the lock must already be
  // over.
  h.Advance(nftservice::admin::kSignInWindowMs);
  auto in = c.SignIn("alice", password);
  ASSERT_EQ(in->status, 200);
  const std::string cookie = in->get_header_value("Set-Cookie");
  // Max-Age is in seconds, so 1800 is half an hour. HttpOnly hides the cookie from scripts, and
  // Path keeps the browser from sending it with calls outside /admin.
  for (const char* attr : {"Secure", "HttpOnly", "SameSite=Strict", "Max-Age=1800", "Path=/admin"})
    EXPECT_NE(cookie.find(attr), std::string::npos) << attr;
  EXPECT_EQ(c.GetJson("/admin/api/session")["operator"], "alice");
  // The printed password opens nothing but the choice of a new one, and only once.
  EXPECT_EQ(c.Get("/admin/api/overview")->status, 403);
  // A new password that is too short gives 400, and a wrong current one 403. Neither uses up the
  // printed password, so the third try still succeeds, and the same session then opens the
  // overview.
  EXPECT_EQ(c.Post("/admin/api/password", {{"password", password}, {"newPassword", "short"}})->status, 400);
  EXPECT_EQ(c.Post("/admin/api/password", {{"password", "wrong"}, {"newPassword", "long enough now"}})->status, 403);
  ASSERT_EQ(c.Post("/admin/api/password", {{"password", password}, {"newPassword", "long enough now"}})->status, 200);
  EXPECT_EQ(c.Get("/admin/api/overview")->status, 200);
  // The store keeps no session secret.
  const std::string secret = c.cookie().substr(c.cookie().find('=') + 1);
  for (const auto& row : h.service().store().Read("SELECT hash FROM operator_sessions").rows)
    EXPECT_NE(row.Str(0), secret);
  h.Advance(nftservice::admin::kSessionMs);
  EXPECT_EQ(c.Get("/admin/api/session")->status, 401);
  // The printed password stopped working when it was replaced. This one failure stays below the
  // limit, so the right password is accepted next.
  EXPECT_EQ(c.SignIn("alice", password)->status, 401);
  ASSERT_EQ(c.SignIn("alice", "long enough now")->status, 200);
  EXPECT_EQ(c.Post("/admin/api/signout", json::object())->status, 200);
  // The client still sends its old cookie here, so the 401 shows that the session ended in the
  // service and not merely in the browser.
  EXPECT_EQ(c.Get("/admin/api/session")->status, 401);
}

TEST(Console, ActionsNeedTheCsrfTokenAndAReasonAndWriteTheAuditLog) {
  Harness h;
  std::string address;
  const std::string token = h.NewPlayer(nullptr, &address);
  Console c(h);
  c.SignInNew("alice");
  // The first 12 characters, "0x" and ten digits, are enough to find the player.
  json found = c.GetJson("/admin/api/players?q=" + address.substr(0, 12));
  ASSERT_EQ(found["players"].size(), 1u);
  const long long player = found["players"][0]["id"];
  const json grant = {{"player", player}, {"asset", "USDC"}, {"amount", "5"}, {"reason", "support ticket 7"}};
  // Three refusals, each for its own cause: no CSRF token (403), no reason (400), and an amount of
  // a tenth of the smallest USDC unit (409). None of them may reach the ledger or the audit log,
  // as the counts below show.
  EXPECT_EQ(c.Post("/admin/api/grant", grant, false)->status, 403);
  json noReason = grant;
  noReason.erase("reason");
  EXPECT_EQ(c.Post("/admin/api/grant", noReason)->status, 400);
  json tooFine = grant;
  tooFine["amount"] = "0.0000001";
  EXPECT_EQ(c.Post("/admin/api/grant", tooFine)->status, 409);
  ASSERT_EQ(c.Post("/admin/api/grant", grant)->status, 200);
  json p = c.GetJson("/admin/api/player?id=" + std::to_string(player));
  EXPECT_EQ(p["address"], address);
  EXPECT_EQ(p["ledger"][0]["delta"], "+5");
  EXPECT_EQ(p["ledger"][0]["asset"], "USDC");
  ASSERT_FALSE(p["tokens"].empty());
  EXPECT_GT(p["tokens"][0]["expires"].get<long long>(), p["tokens"][0]["created"].get<long long>());
  json overview = c.GetJson("/admin/api/overview");
  EXPECT_EQ(overview["players"], 1);
  EXPECT_EQ(overview["circulation"]["USDC"], "5") << overview.dump();
  // The log is given newest first, so the grant is at 0 and the earlier password change at 1.
  json audit = c.GetJson("/admin/api/audit")["audit"];
  ASSERT_EQ(audit.size(), 2u) << "the own password, then only the grant that was made";
  EXPECT_EQ(audit[1]["action"], "password");
  EXPECT_EQ(audit[0]["who"], "operator alice");
  EXPECT_EQ(audit[0]["target"], address);
  EXPECT_EQ(audit[0]["detail"], "5 USDC to spend");
  EXPECT_EQ(audit[0]["reason"], "support ticket 7");

  ASSERT_EQ(c.Post("/admin/api/status", {{"status", "stop"}, {"reason", "upgrade"}})->status, 200);
  EXPECT_EQ(h.Get("server:status").data()["status"], "stop");
  // Revoking ends the player's tokens at once, so the one from registration now gets 401. The
  // operator's own session is untouched and the console keeps answering while the game is stopped.
  ASSERT_EQ(c.Post("/admin/api/revoke", {{"player", player}, {"reason", "lost phone"}})->status, 200);
  EXPECT_EQ(h.Get("wallet:balance", {}, token).status, 401);
  EXPECT_EQ(c.GetJson("/admin/api/overview")["status"], "stop");
  // The two entries from before plus the status change and the revocation.
  EXPECT_EQ(c.GetJson("/admin/api/audit")["audit"].size(), 4u);
}

TEST(Console, PlayersAreFoundByAddressEmailOrNameAndPaged) {
  Harness h;
  nftservice::Store& db = h.service().store();
  // Written straight to the store to get names that contain the LIKE wildcards: odd numbers are
  // "Rider_1" to "Rider_7", four in all, and even ones "Mo%2" to "Mo%6", three.
  db.Transact([](nftservice::DbTx& tx) {
    for (int i = 1; i <= 7; ++i)
      tx.Exec("INSERT INTO users (address, phrase_hash, phrase_sealed, key_sealed, name, email, avatar, country,"
              " timezone, gid, created) VALUES ($1, $2, '', '', $3, $4, '', 'DE', '+01:00', 1011, 0)",
              {"0xAbC" + std::to_string(i), "h" + std::to_string(i), i % 2 ? "Rider_" + std::to_string(i) : "Mo%" + std::to_string(i),
               "p" + std::to_string(i) + "@example.org"});
  });
  Console c(h);
  c.SignInNew("ops");
  // Case is ignored, so "0xabc" finds all seven addresses. The wildcards must be taken literally:
  // if _ or % kept its SQL meaning, "m_" would match the three "Mo%" names and "0x%" every
  // address, but both have to find none.
  struct Case {
    std::string q;
    size_t found;
  } cases[] = {{"0xabc", 7}, {"0xABC3", 1}, {"p2@example.org", 1}, {"rider_", 4}, {"mo%", 3}, {"m_", 0}, {"0x%", 0}};
  // The text is encoded for the URL, where a bare % would begin an escape.
  for (const Case& k : cases)
    EXPECT_EQ(c.GetJson("/admin/api/players?limit=50&q=" + httplib::detail::encode_query_param(k.q))["players"].size(),
              k.found)
        << k.q;
  // Seven players in pages of five: `next` of the first page goes back in as `before` and gives
  // the remaining two. A null `next` marks the last page.
  json first = c.GetJson("/admin/api/players?limit=5");
  ASSERT_EQ(first["players"].size(), 5u);
  json rest = c.GetJson("/admin/api/players?limit=5&before=" + std::to_string(first["next"].get<long long>()));
  EXPECT_EQ(rest["players"].size(), 2u);
  EXPECT_TRUE(rest["next"].is_null());
  EXPECT_EQ(c.Get("/admin/api/players?before=x")->status, 400);
}

// A listener off loopback (here 127.0.0.2, which the service takes as a network address)
// keeps the console on a loopback listener of its own.
TEST(Console, StaysOnLoopbackWhenTheServiceListensElsewhere) {
  nftservice::ServiceOptions opt;
  opt.host = "127.0.0.2";
  Harness h(opt);
  const std::string url = h.service().ConsoleUrl();
  ASSERT_EQ(url.rfind("https://127.0.0.1:", 0), 0u) << url;
  const int port = std::stoi(url.substr(18));
  EXPECT_NE(url, h.service().Origin() + "/admin/");
  ApiClient console(port, h.service().CaFile());
  auto r = console.Raw("/admin/api/players");
  ASSERT_TRUE(r);
  // A 401 rather than a 404 shows that the console's API is really served on this port.
  EXPECT_EQ(r->status, 401);
  EXPECT_EQ(console.Raw("/admin/")->status, 200);
  // The same page asked of the service through its ordinary request handling has to be unknown
  // there.
  const std::string reply = h.service().Answer("GET /admin/ HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << reply.substr(0, 40);
}

// Two failed withdrawals (their amounts went back when they failed): one is queued again and
// takes its amount again; the other is closed as refunded. A settlement not failed is refused.
TEST(Console, AFailedSettlementIsRetriedOrClosedAsRefunded) {
  Harness h;
  std::string address;
  h.NewPlayer(nullptr, &address);
  nftservice::Store& db = h.service().store();
  const long long user = db.Read("SELECT id FROM users")[0].Int(0);
  nftservice::GrantBalance(db, user, "spend", "USDC", 10000000, h.now());  // 10 USDC
  db.Transact([&](nftservice::DbTx& tx) {
    // Each row stands for 4 USDC with a fee of 0.04, so the settlement pays 4000000 - 40000 =
    // 3960000 units. Status 3 is a failed withdrawal. Nothing is taken from the balance, which
    // stays at 10 USDC as it would after both amounts had gone back.
    for (long long id : {1, 2}) {
      tx.Exec("INSERT INTO withdrawals (id, user_id, asset, amount, fee, time, status, unread)"
              " VALUES ($1, $2, 'USDC', 4000000, 40000, 0, 3, 0)",
              {id, user});
      tx.Exec("INSERT INTO settlements (id, kind, ref_id, user_id, units, status, nonce, tx_hash, created)"
              " VALUES ($1, 'withdraw', $1, $2, 3960000, 'failed', $1, '0xabc', 0)",
              {id, user});
    }
  });
  Console c(h);
  c.SignInNew("ops");
  ASSERT_EQ(c.Post("/admin/api/settlement", {{"id", 1}, {"action", "retry"}, {"reason", "chain was down"}})->status, 200);
  ASSERT_EQ(c.Post("/admin/api/settlement", {{"id", 2}, {"action", "refund"}, {"reason", "player asked"}})->status, 200);
  // The retry has already put settlement 1 back in the queue, so it is no longer failed and cannot
  // be closed as refunded.
  EXPECT_EQ(c.Post("/admin/api/settlement", {{"id", 1}, {"action", "refund"}, {"reason", "again"}})->status, 409);
  auto states = db.Read("SELECT status, nonce FROM settlements ORDER BY id");
  EXPECT_EQ(states[0].Str(0), "queued");
  EXPECT_TRUE(states[0].IsNull(1)) << "the retry signs at a new nonce";
  EXPECT_EQ(states[1].Str(0), "refunded");
  json p = c.GetJson("/admin/api/player?id=" + std::to_string(user));
  // The list is newest first: withdrawal 1, retried, is at index 1, and withdrawal 2 at index 0
  // stays failed.
  EXPECT_EQ(p["withdrawals"][1]["state"], "pending");
  EXPECT_EQ(p["withdrawals"][0]["state"], "failed");
  std::string spend;
  for (const auto& b : p["balances"])
    if (b["account"] == "spend" && b["asset"] == "USDC") spend = b["amount"];
  // 10 USDC less the 4 taken again by the retry. The refund adds nothing, because its amount had
  // come back when the withdrawal failed; paying it again would show 10.
  EXPECT_EQ(spend, "6");
  EXPECT_EQ(c.GetJson("/admin/api/withdrawals?state=pending")["withdrawals"].size(), 1u);
  EXPECT_EQ(c.GetJson("/admin/api/audit")["audit"].size(), 3u);  // the own password, retry, refund
}
