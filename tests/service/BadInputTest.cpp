/*
 * Sends junk, oversized, random and edge-case requests to a service started by the test itself,
 * and checks both the reply and that the store did not change. Each test builds its own Harness
 * and registers the players it needs. Those that must prove nothing was altered take a Snapshot
 * before the requests and compare it at the end, so everything that legitimately writes has to
 * come before the first one. Requests travel through the client helpers, as raw paths and bodies,
 * or straight into the service's in-memory answer.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "service/Economy.h"
#include "tests/service/ServiceHarness.h"

using namespace service_test;
namespace fs = std::filesystem;

namespace {

// What a bad request must leave as it was: accounts, money, hippos, orders, check-ins.
std::string Snapshot(nftservice::Store& s) {
  // The slash after each number keeps neighbours apart, so 1 and 23 do not read like 12 and 3.
  // COALESCE is needed because SUM over no rows is NULL. These are counts and sums, so a change
  // that leaves them all equal, such as a new name, does not show; money moved from one balance to
  // another is caught by the ledger count if it was recorded.
  std::string out;
  for (const char* q :
       {"SELECT COUNT(*) FROM users", "SELECT COALESCE(SUM(amount), 0) FROM balances", "SELECT COUNT(*) FROM ledger",
        "SELECT COUNT(*) FROM hippos", "SELECT COUNT(*) FROM orders", "SELECT COUNT(*) FROM checkins",
        "SELECT COUNT(*) FROM withdrawals",
        "SELECT COALESCE(SUM(health_start + stamina + using_hippo), 0) FROM hippos JOIN users ON owner = users.id",
        "SELECT COUNT(*) FROM users WHERE email IS NOT NULL"})
    out += s.Exec(q)[0].Str(0) + "/";
  return out;
}

// `fields` lists the parameters the test sends: one at a time carries the junk, and the others are
// "1".
struct Op {
  const char* word;
  bool post;
  std::vector<const char*> fields;
};
// Operations that read fields; junk in any of them is refused.
const Op kOps[] = {
    {"wallet:register", true, {"gid", "data"}},
    {"wallet:login", true, {"mnemonic"}},
    {"user:emailLogin", true, {"email", "code"}},
    {"user:bindEmail", true, {"email", "code"}},
    {"user:sendVerifyCode", false, {"email", "type"}},
    {"user:setAvatar", true, {"avatarId"}},
    {"game:vpnConfig", false, {"key"}},
    {"game:setUsingHippo", true, {"hippo"}},
    {"product:buy", false, {"productId"}},
    {"tasks:records", false, {"taskId", "pageStart", "pageSize"}},
    {"tasks:do", true, {"taskId"}},
    {"assets:exchangeRate", false, {"from", "to"}},
    {"assets:exchange", true, {"from", "amount", "to"}},
    {"withdraw:queryFee", false, {"asset", "amount"}},
    {"withdraw:apply", true, {"asset", "amount"}},
    {"withdraw:userRecords", false, {"ids"}},
    {"withdraw:updateUnread", true, {"ids"}},
};

}  // namespace

TEST(ServiceBadInput, JunkInEveryFieldIsRefusedAndChangesNothing) {
  Harness h;
  // The first player sends the junk; the second does nothing until the end, when it must still be
  // served.
  std::string token = h.NewPlayer();
  std::string other = h.NewPlayer();
  // Gives account 1 money that a badly checked exchange or withdrawal could move, so the snapshot
  // has something to lose.
  nftservice::GrantBalance(h.service().store(), 1, "spend", "USDC", 5000000, h.now());
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(1234);
  std::string random(300, '\0');
  for (auto& c : random) c = static_cast<char>(rng() % 256);
  // "\0abc" needs its length spelled out: taken as a C string it would end at its first byte and
  // be empty.
  const std::string junk[] = {
      random,
      std::string(5000, 'A'),
      "' OR '1'='1",
      "1; DROP TABLE balances; --",
      "\"); DELETE FROM ledger; --",
      "../../../../etc/passwd",
      "..%2F..%2Fca.key",
      "%00",
      std::string("\0abc", 4),
      "-1",
      "99999999999999999999999",
      "1e308",
      "NaN",
      "<script>alert(1)</script>",
      "\xff\xfe\xfd",
      "\xc0\x80",          // an overlong 0: quoted in a refusal, it made the reply fail (500)
      "\xed\xa0\x80",      // a surrogate
      "\xf4\x90\x80\x80",  // past U+10FFFF
  };
  const std::string before = Snapshot(h.service().store());
  for (const auto& op : kOps)
    for (const char* field : op.fields)
      for (const auto& bad : junk) {
        httplib::Params p;
        // Wrapping `field` in a string makes this compare the text rather than two pointers.
        for (const char* f : op.fields) p.emplace(f, f == std::string(field) ? bad : "1");
        Reply r = op.post ? h.Post(op.word, p, token) : h.Get(op.word, p, token);
        SCOPED_TRACE(std::string(op.word) + " " + field);
        ASSERT_NE(r.status, 0) << "no answer";
        EXPECT_LT(r.status, 500);
        // A refusal is either a 4xx status or a 200 whose body says success is false. A body
        // without that member counts as a success here, and so fails.
        EXPECT_TRUE(r.status >= 400 || !r.body.value("success", true)) << r.body.dump();
      }
  EXPECT_EQ(Snapshot(h.service().store()), before);
  EXPECT_EQ(nftservice::CheckLedger(h.service().store()), std::nullopt);
  // The service must still answer after all the junk, both without a login and for the player who
  // took no part.
  EXPECT_TRUE(h.Get("server:status").ok());
  EXPECT_TRUE(h.Get("user:profile", {}, other).ok());
}

TEST(ServiceBadInput, HugeBodiesRandomBytesAndTraversalGetA4xx) {
  Harness h;
  std::string token = h.NewPlayer();
  const std::string before = Snapshot(h.service().store());
  // Far over the 8 KiB allowed for form bodies, so it is turned away for its size, before the
  // phrase matters.
  auto big = h.api().RawPost("/api/v1/wallet:login", "mnemonic=" + std::string(200000, 'a'),
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  std::mt19937 rng(99);
  for (int i = 0; i < 20; ++i) {
    // At most 1999 bytes, and sometimes none: below the size limit, so these bodies reach the form
    // parser instead of being refused for length.
    std::string body(static_cast<size_t>(rng() % 2000), '\0');
    for (auto& c : body) c = static_cast<char>(rng() % 256);
    auto r = h.api().RawPost("/api/v1/wallet:register", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    // A 200 is accepted here because a refusal may sit in the body; the snapshot at the end shows
    // that nobody was registered.
    EXPECT_GE(r->status, 200);
    EXPECT_LT(r->status, 500);
  }
  // The same climb out of the folder is tried plainly, with encoded dots and with an encoded zero
  // byte that could cut off the ending ".key".
  for (const char* path : {"/api/v1/../../ca.key", "/pictures/../service.key", "/pictures/%2e%2e%2fserver.key",
                           "/pictures/avatar_1.png%00.key", "/api/v1/", "/registration.key", "/play/../ca.key"}) {
    auto r = h.Raw(path);
    ASSERT_TRUE(r) << path;
    EXPECT_GE(r->status, 400) << path;
    EXPECT_LT(r->status, 500) << path;
    // The body is searched as well, since an error reply could still quote the file.
    EXPECT_EQ(r->body.find("PRIVATE KEY"), std::string::npos) << path;
  }
  EXPECT_EQ(Snapshot(h.service().store()), before);
  EXPECT_TRUE(h.Get("user:profile", {}, token).ok());
}

TEST(ServiceLimits, APeerOverItsRateGets429) {
  nftservice::ServiceOptions o;
  o.rateLimit = 0.2;  // one request, then one every five seconds: slow machines cannot refill it
  Harness h(o);
  EXPECT_EQ(h.Get("server:status").status, 200);
  int limited = 0;
  // The comparison adds 1 for each 429. Asking for 20 of 30 leaves room for ten requests to pass,
  // which at one every five seconds allows about 50 seconds for the loop.
  for (int i = 0; i < 30; ++i) limited += h.Get("server:status").status == 429;
  EXPECT_GE(limited, 20);
}

TEST(ServiceLimits, TheWebRootServesItsFilesAndNothingOutside) {
  // The secret file is put beside the root under a name that begins with the root's own, so a
  // check that merely compares the start of the path text would let it through.
  fs::path root = TempDir("web");
  fs::create_directories(root / "sub");
  { std::ofstream(root / "index.html") << "<p>game</p>"; }
  { std::ofstream(root / "sub" / "game.js") << "run()"; }
  { std::ofstream(root.parent_path() / (root.filename().string() + "-secret.txt")) << "secret"; }
  // The link has a harmless name inside the root; its target shows only once the link is resolved.
  fs::create_symlink("/etc/passwd", root / "link");
  nftservice::ServiceOptions o;
  o.webRoot = root;
  Harness h(o);
  auto index = h.Raw("/play/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->body, "<p>game</p>");
  auto js = h.Raw("/play/sub/game.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->body, "run()");
  EXPECT_EQ(js->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  // The forbidden paths get the same 404 as a file that does not exist, so the reply does not
  // reveal what lies outside.
  for (const std::string& bad :
       std::vector<std::string>{"/play/../" + root.filename().string() + "-secret.txt", "/play/%2e%2e/ca.key",
                                "/play/link", "/play/nothing.html", "/play/sub/../../ca.key"}) {
    auto r = h.Raw(bad);
    ASSERT_TRUE(r) << bad;
    EXPECT_EQ(r->status, 404) << bad;
  }
  RemoveTree(root);
  // This file lies outside the root, so removing the tree does not take it along.
  fs::remove(root.parent_path() / (root.filename().string() + "-secret.txt"));
}

// The in-memory answer (the request fuzzer's way in) reads raw requests as the server does:
// the same paths, the query string and form bodies, the token header, httplib's refusals.
TEST(ServiceBadInput, RawRequestsAnsweredInMemoryGetTheServersReplies) {
  Harness h;
  std::string token = h.NewPlayer();
  // Stored as "vpn:main", asked for as key=main: the operation puts the prefix in front.
  nftservice::SetMeta(h.service().store(), "vpn:main", "vpn-settings");
  // The length is taken from the body, so these requests are well formed and what is judged is
  // their content.
  auto form = [&](const std::string& word, const std::string& body) {
    return "POST /api/v1/" + word + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + token +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  };
  struct Case {
    std::string request;
    const char* status;  // the reply's status line
    // An empty text is found in any reply, so such rows check the status alone.
    const char* has;     // text the reply holds
  };
  // The log-in row announces 99999 bytes but carries ten, so its 413 has to come from the header
  // and not from counting the body. Statuses and codes are separate: the encoded dots pass as a
  // key, and are refused with SD041 inside a 200.
  const Case cases[] = {
      {"GET /api/v1/server:status HTTP/1.1\r\nHost: x\r\n\r\n", "200", "\"status\":\"running\""},
      {"GET /api/v1/game:vpnConfig?key=main HTTP/1.1\r\nHost: x\r\nAuthorization: " + token + "\r\n\r\n", "200",
       "vpn-settings"},
      {"GET /api/v1/game:vpnConfig?key=main HTTP/1.1\r\nHost: x\r\n\r\n", "401", "Not logged in"},
      {"GET /api/v1/game:vpnConfig?key=%2e%2e HTTP/1.1\r\nHost: x\r\nAuthorization: " + token + "\r\n\r\n", "200",
       "SD041"},
      {form("user:modifyName", "name=Rider%20Seven"), "200", "\"success\":true"},
      {form("user:modifyName", "name=%01"), "400", "not plain text"},
      {form("server:status", ""), "405", "Wrong method"},
      {"POST /api/v1/wallet:login HTTP/1.1\r\nHost: x\r\nContent-Length: 99999\r\n\r\nmnemonic=a", "413", ""},
      {"GET /play/../ca.key HTTP/1.1\r\nHost: x\r\n\r\n", "404", "not found"},
      {"BREW /api/v1/server:status HTTP/1.1\r\n\r\n", "400", ""},
      {"GET /api/v1/server:st", "400", ""},  // cut off
      // The operations' GETs go to the route map without the regex table; its edges answer alike.
      {"HEAD /api/v1/server:status HTTP/1.1\r\nHost: x\r\n\r\n", "405", ""},
      {"GET /api/v1/no:such HTTP/1.1\r\nHost: x\r\n\r\n", "404", "Unknown operation"},
      {"GET /api/v1/ HTTP/1.1\r\nHost: x\r\n\r\n", "404", ""},
      {"GET /api/v1/server:status%0A HTTP/1.1\r\nHost: x\r\n\r\n", "404", ""},
      {"GET /api/v2/server:status HTTP/1.1\r\nHost: x\r\n\r\n", "404", ""},
      {"DELETE /api/v1/server:status HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "404", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    std::string reply = h.service().Answer(c.request);
    // "HTTP/1.1 " is nine characters and the status three, hence 12.
    EXPECT_EQ(reply.substr(0, 12), std::string("HTTP/1.1 ") + c.status);
    EXPECT_NE(reply.find(c.has), std::string::npos) << reply;
  }
  // %20 was stored as a space, and the refused rename that followed did not replace the name.
  EXPECT_EQ(h.service().store().Exec("SELECT COUNT(*) FROM users WHERE name = 'Rider Seven'")[0].Str(0), "1");
}

// Small gaps between the code and the doc, one row each: the reply the doc names.
TEST(ServiceBadInput, EachDocumentedRuleHoldsAtItsEdge) {
  nftservice::ServiceOptions o;
  Harness h(o);
  std::string words, address;
  std::string token = h.NewPlayer(&words, &address);
  std::string other = h.NewPlayer();
  // The second player binds this address for real, so that a later row can ask for one that is
  // already taken.
  ASSERT_TRUE(h.Get("user:sendVerifyCode", {{"email", "taken@example.org"}, {"type", "BindEmail"}}, other).ok());
  {
    std::ifstream in(nftservice::MailboxFile(h.dir()));
    std::string line;
    std::getline(in, line);
    // "code is " is eight characters long; the six after it are the code.
    std::string code = line.substr(line.find("code is ") + 8, 6);
    ASSERT_TRUE(h.Post("user:bindEmail", {{"email", "taken@example.org"}, {"code", code}}, other).ok());
  }
  // Without the wait the last row, which asks for the same address again, would meet the cool-down
  // instead of the rule it is about.
  h.Advance(61000);  // the address's cool-down, whoever asked
  auto reg = [&](const std::string& gid, const std::string& payload) {
    return h.Post("wallet:register", {{"gid", gid}, {"data", h.RegisterPayload(payload)}});
  };
  auto zone = [&](const char* tz) {
    return reg("1011", std::string(R"({"countryCode":"NL","timezone":")") + tz + "\"}");
  };
  // "name=Mia&pad=" is 13 characters, so the body is exactly `bytes` long; a smaller number than
  // 13 would wrap around. No reply at all gives 0.
  auto form = [&](size_t bytes) {
    auto r = h.api().RawPost("/api/v1/user:modifyName", "name=Mia&pad=" + std::string(bytes - 13, 'p'),
                             "application/x-www-form-urlencoded");
    return r ? r->status : 0;
  };
  // Most refusals come with status 200, so the code in the body decides.
  struct Row {
    const char* rule;
    std::function<Reply()> ask;
    int status;
    const char* code;  // "" for success
  };
  // The rows run in order against one service. "evil" is a literal of its own because its "e"
  // would otherwise be read as part of the hex escape before it. Zero-width joiners between
  // letters are allowed where zero-width spaces are not, and a gid must be written plainly:
  // "+1011" and "01011" are refused though both have the value 1011.
  const Row rows[] = {
      {"a name with U+0085", [&] { return h.Post("user:modifyName", {{"name", "Mia\xc2\x85"}}, token); }, 200, "SD020"},
      {"a name with U+2028", [&] { return h.Post("user:modifyName", {{"name", "a\xe2\x80\xa8z"}}, token); }, 200, "SD020"},
      {"a zero-width name", [&] { return h.Post("user:modifyName", {{"name", "\xe2\x80\x8b\xe2\x80\x8b"}}, token); }, 200,
       "SD020"},
      {"a name with a right-to-left override",
       [&] { return h.Post("user:modifyName", {{"name", "\xe2\x80\xae" "evil"}}, token); }, 200, "SD020"},
      {"a name joined by zero-width joiners",
       [&] { return h.Post("user:modifyName", {{"name", "Mia\xe2\x80\x8dZo\xc3\xab"}}, token); }, 200, ""},
      {"a phrase split by tabs and line breaks", [&] {
         std::string spaced = words;
         // The range ends just after the first space, so that one alone becomes a tab; the next
         // line turns the last space into a line break. The phrase must still log in.
         std::replace(spaced.begin(), spaced.begin() + static_cast<long>(spaced.find(' ') + 1), ' ', '\t');
         spaced.replace(spaced.rfind(' '), 1, "\r\n");
         return h.Post("wallet:login", {{"mnemonic", spaced}});
       }, 200, ""},
      {"time zone +99:99", [&] { return zone("+99:99"); }, 200, "SD002"},
      {"time zone +14:30", [&] { return zone("+14:30"); }, 200, "SD002"},
      {"time zone -12:30", [&] { return zone("-12:30"); }, 200, "SD002"},
      {"time zone +05:45", [&] { return zone("+05:45"); }, 200, ""},
      {"an empty country (the game sends none without a locale)",
       [&] { return reg("1011", R"({"countryCode":"","timezone":"+00:00"})"); }, 200, ""},
      {"gid +1011", [&] { return reg("+1011", R"({"countryCode":"NL","timezone":"+01:00"})"); }, 200, "SD001"},
      {"gid 01011", [&] { return reg("01011", R"({"countryCode":"NL","timezone":"+01:00"})"); }, 200, "SD001"},
      {"a payload that does not decrypt: the same refusal as a bad one",
       [&] { return h.Post("wallet:register", {{"gid", "1011"}, {"data", "bm90IGNpcGhlcg=="}}); }, 200, "SD002"},
      {"a log-in code for an address no wallet has: the same reply as for a bound one",
       [&] { return h.Get("user:sendVerifyCode", {{"email", "nobody@example.org"}, {"type", "Login"}}, token); }, 200,
       ""},
      {"binding an address another wallet has: the same reply, no code",
       [&] { return h.Get("user:sendVerifyCode", {{"email", "taken@example.org"}, {"type", "BindEmail"}}, token); }, 200,
       ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rule);
    Reply got = r.ask();
    EXPECT_EQ(got.status, r.status) << got.body.dump();
    // An empty code means the row expects a success.
    if (*r.code)
      EXPECT_EQ(got.body.value("code", ""), r.code) << got.body.dump();
    else
      EXPECT_TRUE(got.ok()) << got.body.dump();
  }
  // No code went to the addresses above, and the refusals at registration read alike.
  std::ifstream in(nftservice::MailboxFile(h.dir()));
  std::string mail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // If the address is not in the mail at all, the inner search gives npos and so does the outer
  // one; a code anywhere after the address fails.
  EXPECT_EQ(mail.find("code is", mail.find("nobody@example.org")), std::string::npos);
  // Three lines, as many as the sendVerifyCode calls in this test.
  EXPECT_EQ(std::count(mail.begin(), mail.end(), '\n'), 3);
  // A bad time zone in a readable payload and a payload that cannot be read give the same message,
  // so a caller cannot tell which step failed.
  EXPECT_EQ(zone("+99:99").body["msg"], h.Post("wallet:register", {{"gid", "1011"}, {"data", "AAAA"}}).body["msg"]);
  // Form bodies: 8 KiB as the doc says; HEAD runs no operation.
  EXPECT_NE(form(8000), 413);
  // 8 KiB is 8192 bytes: 8000 lies just below the limit and 8300 just above.
  EXPECT_EQ(form(8300), 413);
  // Buying is a GET, and a HEAD handled like one would place an order; the count before and after
  // shows that it did not.
  const std::string orders = h.service().store().Exec("SELECT COUNT(*) FROM orders")[0].Str(0);
  auto client = h.api().Client();
  auto head = client->Head("/api/v1/product:buy?productId=1", {{"authorization", token}});
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 405);
  EXPECT_EQ(h.service().store().Exec("SELECT COUNT(*) FROM orders")[0].Str(0), orders);
}
