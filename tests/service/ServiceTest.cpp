/*
 * Checks the service's HTTP operations and their effect on accounts, balances, pictures and files.
 * Each test builds its own Harness, most take a token from NewPlayer, and replies are judged by
 * HTTP status, by the success flag or code in the body, and by reading the state back with further
 * requests. Time moves through h.Advance instead of waiting, so the order of requests and clock
 * steps is part of what is tested. Some tests write to the store directly to grant money or force
 * a state; the ledger must still agree with the balances afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "service/Crypto.h"
#include "service/Economy.h"
#include "service/HippoLayers.h"
#include "service/Pictures.h"
#include "service/Wallet.h"
#include "tests/service/ServiceHarness.h"

using namespace service_test;
namespace fs = std::filesystem;

namespace {

// One row of the table below: post chooses between POST and GET, and open marks an operation that
// is answered without a token, for which the 401 checks are skipped.
struct Word {
  const char* word;
  bool post, open;
};
// Every operation the game's client sends, with its method and whether it needs a token.
const Word kWords[] = {
    {"server:status", false, true},
    {"wallet:register", true, true},
    {"wallet:login", true, true},
    {"user:emailLogin", true, true},
    {"user:modifyName", true, false},
    {"user:bindEmail", true, false},
    {"user:sendVerifyCode", false, false},
    {"user:setAvatar", true, false},
    {"user:avatarList", false, false},
    {"user:profile", false, false},
    {"wallet:create", true, false},
    {"wallet:refreshToken", true, false},
    {"wallet:balance", false, false},
    {"wallet:exportKey", false, false},
    {"sys:resourcesUrls", false, false},
    {"game:vpnConfig", false, false},
    {"nfts:myHippos", false, false},
    {"game:getUsingHippo", false, false},
    {"game:setUsingHippo", true, false},
    {"game:earnedCalculation", true, false},
    {"game:stamina", false, false},
    {"game:removeAds", true, false},
    {"game:buyRemoveAds", true, false},
    {"product:list", false, false},
    {"product:buy", false, false},
    {"trading/orders:my", false, false},
    {"tasks:list", false, false},
    {"tasks:records", false, false},
    {"tasks:do", true, false},
    {"assets:balance", false, false},
    {"assets:exchangeRate", false, false},
    {"assets:exchange", true, false},
    {"withdraw:queryFee", false, false},
    {"withdraw:apply", true, false},
    {"withdraw:userRecords", false, false},
    {"withdraw:updateUnread", true, false},
};

// Tests each key with contains before reading it, since indexing a const json object with a
// missing key is undefined. The data field may hold any type, null included, because refusals use
// the same envelope.
bool IsEnvelope(const json& b) {
  return b.is_object() && b.contains("code") && b["code"].is_string() && b.contains("data") && b.contains("msg") &&
         b["msg"].is_string() && b.contains("success") && b["success"].is_boolean();
}

// Tests that turn the clock by weeks keep one login.
nftservice::ServiceOptions LongTokens() {
  nftservice::ServiceOptions o;
  // A year outlasts the longest jump made with these options, 31 days; the token of a default
  // Harness is already refused after eight.
  o.rules.tokenSeconds = 365LL * 24 * 3600;
  return o;
}

// Returns the balance as the service prints it, decimal text such as "4.95", so callers compare
// strings. An asset that is not listed gives "?", which equals no amount and makes std::stoll
// throw instead of passing for zero. The two balance operations name the asset field differently,
// hence the choice of key inside the loop.
std::string Balance(Harness& h, const std::string& token, const std::string& asset, const char* word = "assets:balance") {
  Reply r = h.Get(word, {}, token);
  for (const auto& row : r.data())
    if (row.value(std::string(word) == "assets:balance" ? "assetsType" : "asset", "") == asset) return row["balance"];
  return "?";
}

}  // namespace

// Walks the whole table with four kinds of call: no token, a made-up token, a real one, and the
// wrong method. Parameters are left out throughout, so an operation may well refuse the request;
// what matters is that the refusal is an envelope and is not 401 once the token is good.
TEST(ServiceApi, EveryPathWordAnswersAnEnvelopeAndTokenedOnesRefuseWithout401) {
  Harness h;
  std::string token = h.NewPlayer();
  ASSERT_FALSE(token.empty());
  for (const auto& w : kWords) {
    SCOPED_TRACE(w.word);
    Reply anon = w.post ? h.Post(w.word) : h.Get(w.word);
    ASSERT_TRUE(IsEnvelope(anon.body)) << anon.status;
    if (!w.open) {
      EXPECT_EQ(anon.status, 401);
      EXPECT_EQ((w.post ? h.Post(w.word, {}, "not-a-token") : h.Get(w.word, {}, "not-a-token")).status, 401);
      Reply with = w.post ? h.Post(w.word, {}, token) : h.Get(w.word, {}, token);
      EXPECT_NE(with.status, 401);
      EXPECT_TRUE(IsEnvelope(with.body));
      // The refresh ends the token it was called with, so the rows after this one would all get
      // 401 if the loop kept the old one.
      if (std::string(w.word) == "wallet:refreshToken") token = with.data()["token"];
    }
    // Sent with a valid token, so the method is the only thing wrong with the request.
    Reply wrongMethod = w.post ? h.Get(w.word, {}, token) : h.Post(w.word, {}, token);
    EXPECT_EQ(wrongMethod.status, 405);
  }
  EXPECT_EQ(h.Get("no:such").status, 404);
}

TEST(ServiceApi, StatusAndMinimumVersionFollowTheOperator) {
  Harness h;
  Reply s = h.Get("server:status");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.data()["status"], "running");
  EXPECT_EQ(s.data()["forceUpdateMinVersion"], 0);
  // Written to the store while the service is running: the next request must show the change
  // without a restart. The version is stored as text and answered as a number.
  nftservice::SetMeta(h.service().store(), "status", "stop");
  nftservice::SetMeta(h.service().store(), "min_version", "7");
  s = h.Get("server:status");
  EXPECT_EQ(s.data()["status"], "stop");
  EXPECT_EQ(s.data()["forceUpdateMinVersion"], 7);
}

// The phrase is the only thing that carries a wallet from one service to another, so the address
// is derived from it here and compared with what registration, login and an import elsewhere
// report.
TEST(ServiceApi, RegistrationGivesAPhraseWhoseAddressTheLoginAndAFreshImportAgreeOn) {
  Harness h;
  Reply reg = h.Post("wallet:register",
                     {{"gid", "1011"}, {"data", h.RegisterPayload(R"({"countryCode":"JP","timezone":"+09:00"})")}});
  ASSERT_TRUE(reg.ok()) << reg.body.dump();
  const json& d = reg.data();
  std::string words = d["words"], address = d["walletAddress"];
  EXPECT_TRUE(nftservice::EntropyFromMnemonic(words, nullptr));
  // Eleven single spaces separate twelve words.
  EXPECT_EQ(std::count(words.begin(), words.end(), ' '), 11);
  EXPECT_TRUE(std::regex_match(address, std::regex("^0x[0-9a-fA-F]{40}$")));
  // Compared as text, so the upper and lower case of the hex digits must match as well.
  EXPECT_EQ(address, nftservice::EthereumAccountFromSeed(nftservice::SeedFromMnemonic(words)).address);
  for (const char* f : {"loginTime", "refreshTime", "expiresIn", "token", "userId", "userName"})
    EXPECT_TRUE(d.contains(f)) << f;

  Reply login = h.Post("wallet:login", {{"mnemonic", words}});
  ASSERT_TRUE(login.ok());
  EXPECT_EQ(login.data()["walletAddress"], address);
  EXPECT_EQ(login.data()["userId"], d["userId"]);
  EXPECT_EQ(login.data()["email"], "");

  // The same phrase on a fresh data folder: a new service, the same wallet.
  Harness fresh;
  // This service has never seen the phrase, so the login has to create the wallet from it. The
  // added spaces check that a pasted phrase is trimmed before it is used.
  Reply imported = fresh.Post("wallet:login", {{"mnemonic", "  " + words + " "}});
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(imported.data()["walletAddress"], address);
  // The exported key is a bare string in data, 0x and then hex, and must be the one derived from
  // the phrase.
  Reply key = fresh.Get("wallet:exportKey", {}, imported.data()["token"]);
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(key.data().get<std::string>(),
            "0x" + nftservice::Hex(nftservice::EthereumAccountFromSeed(nftservice::SeedFromMnemonic(words)).privateKey));
}

// The first case has a good payload and only its gid is wrong; the others use an accepted gid and
// break the payload at successive stages: text that RegisterPayload did not produce, content that
// is not JSON, JSON without a timezone, and a timezone that is not an offset.
TEST(ServiceApi, RegistrationRefusesUnknownGamesAndPayloadsThatDoNotDecryptOrParse) {
  Harness h;
  struct Case {
    std::string gid, data;
  } cases[] = {
      {"999", h.RegisterPayload(R"({"countryCode":"NL","timezone":"+01:00"})")},
      {"1011", "bm90IGNpcGhlcg=="},
      {"1011", "%%%"},
      {"1011", h.RegisterPayload("not json")},
      {"1011", h.RegisterPayload(R"({"countryCode":"NL"})")},
      {"1011", h.RegisterPayload(R"({"countryCode":"NL","timezone":"'; DROP TABLE users; --"})")},
  };
  for (const auto& c : cases) {
    Reply r = h.Post("wallet:register", {{"gid", c.gid}, {"data", c.data}});
    // The default of true makes a reply without a success field fail the check instead of counting
    // as a refusal.
    EXPECT_FALSE(r.body.value("success", true)) << c.gid << " " << c.data;
  }
  // A refusal must come before anything is stored, so none of the cases may leave a wallet behind.
  EXPECT_TRUE(nftservice::ListWallets(h.service().store()).empty());
  // Together with the 1011 used above, these are the gids the test expects to be accepted.
  for (const char* gid : {"1001", "1002"})
    EXPECT_TRUE(h.Post("wallet:register",
                       {{"gid", gid}, {"data", h.RegisterPayload(R"({"countryCode":"US","timezone":"-05:00"})")}})
                    .ok());
}

TEST(ServiceApi, LoginRefusesBadPhrasesWithAPlainMessage) {
  Harness h;
  // Twelve times "abandon" uses real list words but has a wrong checksum, while the last phrase
  // contains words that are not on the list, so the two fail at different steps.
  for (const char* phrase :
       {"", "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon",
        "hello world this is not a phrase at all really no no"}) {
    Reply r = h.Post("wallet:login", {{"mnemonic", phrase}});
    // A wrong phrase is an answer, not a transport error: the status stays 200 and the refusal is
    // in the body.
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.body.value("success", true));
    EXPECT_FALSE(r.body.value("msg", "").empty());
  }
  EXPECT_TRUE(nftservice::ListWallets(h.service().store()).empty());
}

// The old token has to fail right after the refresh, long before its own lifetime is over, so the
// service must end it explicitly and not leave it to expire.
TEST(ServiceApi, RefreshTokenEndsTheOldToken) {
  Harness h;
  std::string token = h.NewPlayer();
  Reply r = h.Post("wallet:refreshToken", {}, token);
  ASSERT_TRUE(r.ok());
  std::string fresh = r.data()["token"];
  EXPECT_NE(fresh, token);
  EXPECT_EQ(h.Get("user:profile", {}, token).status, 401);
  EXPECT_TRUE(h.Get("user:profile", {}, fresh).ok());
  h.Advance(8LL * 24 * 3600 * 1000);  // past the token's lifetime
  EXPECT_EQ(h.Get("user:profile", {}, fresh).status, 401);
}

TEST(ServiceApi, NewWalletHasAWelcomeHippoInUseWithPropertiesAndLayers) {
  Harness h;
  std::string token = h.NewPlayer();
  Reply hippos = h.Get("nfts:myHippos", {}, token);
  ASSERT_TRUE(hippos.ok());
  ASSERT_EQ(hippos.data().size(), 1u);
  const json& hippo = hippos.data()[0];
  // The properties field is a string that holds JSON, so it needs a second parse after the reply's
  // own.
  json props = json::parse(hippo["properties"].get<std::string>());
  EXPECT_GE(props["efficiency"].size(), 2u);
  EXPECT_LE(props["efficiency"][0], props["efficiency"][1]);
  EXPECT_GT(props["health"], 0);
  EXPECT_GT(props["stamina"], 0);
  EXPECT_EQ(props["healthStart"], h.now());
  std::string avatar = hippo["avatar"];
  // Two hex digits for each layer make 26 characters for 13 layers; the comparison with
  // HippoLayers below keeps the code and the layer table in step.
  ASSERT_EQ(avatar.size(), 26u);
  // Every layer value names a sprite the game ships.
  const auto& layers = nftservice::HippoLayers();
  ASSERT_EQ(avatar.size(), 2 * layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    // The code is hexadecimal but sprite files are named in decimal: "0a" becomes 10 and asks for
    // 10.png. The path is relative, so the tests must run from the folder that contains resources.
    int v = std::stoi(avatar.substr(i * 2, 2), nullptr, 16);
    EXPECT_GE(v, layers[i].first);
    EXPECT_LE(v, layers[i].last);
    EXPECT_TRUE(fs::exists("resources/HIPPO/" + std::to_string(layers[i].layer) + "/" + std::to_string(v) + ".png"))
        << "layer " << layers[i].layer << " value " << v;
  }
  // The list gives the id as a number and this operation gives it as text, so one side is
  // converted.
  EXPECT_EQ(h.Get("game:getUsingHippo", {}, token).data(), std::to_string(hippo["id"].get<long long>()));
  EXPECT_EQ(Balance(h, token, "VXT"), "1000");
}

// Plays until stamina is gone and keeps its own total from the 1000 welcome VXT, so a payout that
// was credited twice or not at all shows up in the final balance.
TEST(ServiceEconomy, EarningsPayInTheBoundsOncePerLevelAndCostStamina) {
  Harness h;
  std::string token = h.NewPlayer();
  json props = json::parse(h.Get("nfts:myHippos", {}, token).data()[0]["properties"].get<std::string>());
  long long lo = props["efficiency"][0], hi = props["efficiency"][1], stamina = props["stamina"];
  long long total = 1000;
  for (long long i = 0; i < stamina; ++i) {
    Reply e = h.Post("game:earnedCalculation", {}, token);
    ASSERT_TRUE(e.ok()) << e.body.dump();
    long long got = e.data();
    EXPECT_GE(got, lo);
    EXPECT_LE(got, hi);
    total += got;
    // A burst of calls inside one level earns once.
    Reply again = h.Post("game:earnedCalculation", {}, token);
    EXPECT_FALSE(again.body.value("success", true));
    EXPECT_EQ(h.Get("game:stamina", {}, token).data(), stamina - i - 1);
    // One second more than the 20-second level. Even ten rounds take only 210 seconds, far less
    // than the two hours after which a point of stamina returns, so the count falls by exactly one
    // each round.
    h.Advance(21000);
  }
  EXPECT_EQ(Balance(h, token, "VXT"), std::to_string(total));
  Reply tired = h.Post("game:earnedCalculation", {}, token);
  // The clock has already moved past the last level, so this refusal is about stamina and not
  // about the payout limit.
  EXPECT_EQ(tired.body["code"], "SD072");
  EXPECT_EQ(Balance(h, token, "VXT"), std::to_string(total));
  h.Advance(2LL * 3600 * 1000);  // one point of stamina comes back
  EXPECT_EQ(h.Get("game:stamina", {}, token).data(), 1);
  EXPECT_TRUE(h.Post("game:earnedCalculation", {}, token).ok());
}

// Counting hours from the first payout, stamina goes 10 to 9 at 0, 9 to 8 at 1.5, back to 9 at 2,
// to 8 at 3.5 and back to 9 at 4. If each payout restarted the wait, the check at hour 2 would
// still read 8, because the point would only be due at 3.5.
TEST(ServiceEconomy, StaminaComesBackEveryTwoHoursFromTheLastPointRegainedAcrossPayouts) {
  Harness h(LongTokens());
  std::string token = h.NewPlayer();
  const long long hour = 3600 * 1000;
  ASSERT_TRUE(h.Post("game:earnedCalculation", {}, token).ok());  // 10 -> 9: the count starts here
  h.Advance(hour + hour / 2);
  ASSERT_TRUE(h.Post("game:earnedCalculation", {}, token).ok());  // 9 -> 8, the count goes on
  h.Advance(hour / 2);
  EXPECT_EQ(h.Get("game:stamina", {}, token).data(), 9);  // two hours after the first payout
  h.Advance(hour + hour / 2);
  ASSERT_TRUE(h.Post("game:earnedCalculation", {}, token).ok());  // 9 -> 8 with half a period waited
  h.Advance(hour / 2);
  EXPECT_EQ(h.Get("game:stamina", {}, token).data(), 9);
  // The one-payout-per-level refusal says so and changes nothing.
  std::string before = Balance(h, token, "VXT");
  ASSERT_TRUE(h.Post("game:earnedCalculation", {}, token).ok());
  Reply again = h.Post("game:earnedCalculation", {}, token);
  EXPECT_EQ(again.body["code"], "SD073");
  EXPECT_NE(again.body.value("msg", "").find("One payout per 20 s"), std::string::npos) << again.body.dump();
  // Down by one from 9: the accepted payout took a point and the refused one did not.
  EXPECT_EQ(h.Get("game:stamina", {}, token).data(), 8);
}

// The refusal must leave all three traces of a purchase untouched: the balance, the order list and
// the potion's cool-down.
TEST(ServiceEconomy, AStaminaPotionAtFullStaminaIsRefusedAndTakesNothing) {
  Harness h;
  std::string token = h.NewPlayer();
  Reply full = h.Get("product:buy", {{"productId", "1"}}, token);
  EXPECT_EQ(full.body["code"], "SD053");
  EXPECT_NE(full.body.value("msg", "").find("full stamina"), std::string::npos) << full.body.dump();
  EXPECT_EQ(Balance(h, token, "VXT"), "1000");
  EXPECT_TRUE(h.Get("trading/orders:my", {}, token).data().empty());
  Reply products = h.Get("product:list", {}, token);  // kept: the loop reads its body
  // A zero wait shows that the refused purchase did not start the cool-down, which the real
  // purchase below depends on.
  for (const auto& p : products.data()) EXPECT_EQ(p["coolDownTime"]["duration"], 0);
  // One point spent: the potion is sold and refills.
  ASSERT_TRUE(h.Post("game:earnedCalculation", {}, token).ok());
  EXPECT_TRUE(h.Get("product:buy", {{"productId", "1"}}, token).ok());
  EXPECT_EQ(h.Get("game:stamina", {}, token).data(), 10);
}

// Goes through both causes of SD071, a hippo whose health has run out and an account with no hippo
// in use, with the health potion as the cure for the first.
TEST(ServiceEconomy, AHippoWithoutHealthOrNoHippoGetsSD071AndAHealthPotionHeals) {
  Harness h(LongTokens());
  std::string token = h.NewPlayer();
  h.Advance(31LL * 24 * 3600 * 1000);  // past the welcome hippo's 30 days
  Reply e = h.Post("game:earnedCalculation", {}, token);
  EXPECT_EQ(e.body["code"], "SD071");
  EXPECT_EQ(Balance(h, token, "VXT"), "1000");
  EXPECT_FALSE(h.Get("product:buy", {{"productId", "2"}}, token).ok());  // 2000 VXT, 1000 held
  EXPECT_EQ(Balance(h, token, "VXT"), "1000");
  // User 1 is the first player registered in this fresh store. The grant brings 1000 to 6000, and
  // the potion's price of 2000 leaves the 4000 checked below.
  nftservice::GrantBalance(h.service().store(), 1, "spend", "VXT", 5000, h.now());
  Reply buy = h.Get("product:buy", {{"productId", "2"}}, token);
  ASSERT_TRUE(buy.ok()) << buy.body.dump();
  EXPECT_EQ(Balance(h, token, "VXT"), "4000");
  EXPECT_TRUE(h.Post("game:earnedCalculation", {}, token).ok());
  // Someone else's hippo cannot be put in use, and no hippo in use is SD071 as well.
  std::string other = h.NewPlayer();
  std::string theirs = h.Get("game:getUsingHippo", {}, other).data();
  EXPECT_FALSE(h.Post("game:setUsingHippo", {{"hippo", theirs}}, token).ok());
  // Written straight to the store to bring about a state with no hippo in use; the owner is looked
  // up through the hippo because the test holds only that player's token.
  h.service().store().Exec("UPDATE users SET using_hippo = 0 WHERE id = (SELECT owner FROM hippos WHERE id = $1)",
                           {std::stoll(theirs)});
  h.Advance(21000);
  EXPECT_EQ(h.Post("game:earnedCalculation", {}, other).body["code"], "SD071");
}

TEST(ServiceEconomy, PotionsCostTheirPriceHaveACoolDownAndARefusedPurchaseChangesNothing) {
  Harness h;
  std::string token = h.NewPlayer();
  Reply list = h.Get("product:list", {}, token);
  ASSERT_TRUE(list.ok());
  json stamina;
  for (const auto& p : list.data())
    if (p["productName"] == "Potion Of Stamina") stamina = p;
  // A default json is null, so this stops the test when no product carried the expected name.
  ASSERT_FALSE(stamina.is_null());
  EXPECT_EQ(stamina["coolDownTime"]["unit"], "");
  EXPECT_EQ(stamina["price"], "500");
  // One point must be spent first, since the potion is refused at full stamina.
  h.Post("game:earnedCalculation", {}, token);
  std::string before = Balance(h, token, "VXT");
  Reply buy = h.Get("product:buy", {{"productId", stamina["productId"]}}, token);
  ASSERT_TRUE(buy.ok()) << buy.body.dump();
  // Compared with the balance just before the purchase, because the payout above added an amount
  // that varies.
  EXPECT_EQ(std::stoll(Balance(h, token, "VXT")), std::stoll(before) - 500);
  EXPECT_EQ(h.Get("game:stamina", {}, token).data(), 10);
  // Cooling down: listed with a waiting time, refused, nothing moves.
  Reply cooling = h.Get("product:list", {}, token);
  for (const auto& p : cooling.data())
    if (p["productName"] == "Potion Of Stamina") {
      EXPECT_EQ(p["coolDownTime"]["unit"], "second");
      EXPECT_GE(p["coolDownTime"]["duration"], 1);
    }
  std::string after = Balance(h, token, "VXT");
  Reply again = h.Get("product:buy", {{"productId", stamina["productId"]}}, token);
  EXPECT_FALSE(again.body.value("success", true));
  EXPECT_EQ(Balance(h, token, "VXT"), after);
  // Not enough VXT: refused, every balance as it was, no order.
  h.Advance(3600 * 1000);
  // The balance is forced to 100 behind the service's back, so the ledger needs a row for the
  // difference or its check at the end would fail. If the deltas add up to 520, for example, the
  // row holds 100 - 520 = -420.
  auto& store = h.service().store();
  store.Exec("UPDATE balances SET amount = 100 WHERE account = 'spend' AND asset = 'VXT'");
  store.Exec(
      "INSERT INTO ledger (user_id, account, asset, delta, reason, ref, time) SELECT user_id, account, asset,"
      " 100 - (SELECT SUM(delta) FROM ledger l WHERE l.user_id = b.user_id AND l.account = 'spend' AND l.asset ="
      " 'VXT'), 'test', '', 0 FROM balances b WHERE account = 'spend' AND asset = 'VXT'");
  size_t orders = h.Get("trading/orders:my", {}, token).data().size();
  // Product 2 costs 2000 and only 100 are held, so money is what this purchase lacks.
  Reply poor = h.Get("product:buy", {{"productId", "2"}}, token);
  EXPECT_FALSE(poor.body.value("success", true));
  EXPECT_FALSE(poor.body.value("msg", "").empty());
  EXPECT_EQ(Balance(h, token, "VXT"), "100");
  EXPECT_EQ(h.Get("trading/orders:my", {}, token).data().size(), orders);
  // CheckLedger gives a value only when it has something to report, so an empty result means the
  // books agree.
  EXPECT_FALSE(nftservice::CheckLedger(store).has_value());
}

// Each round of the loop is one day: check in, be refused straight away, be refused again at 23
// hours, then move one more hour so that the next check-in comes exactly 24 hours after the last.
TEST(ServiceEconomy, CheckInOncePer24HoursThroughSevenDays) {
  Harness h(LongTokens());
  std::string token = h.NewPlayer();
  Reply tasks = h.Get("tasks:list", {}, token);
  ASSERT_TRUE(tasks.ok());
  json task;
  for (const auto& t : tasks.data())
    if (t["name"] == "CheckIn7Days") task = t;
  ASSERT_EQ(task["subTasks"].size(), 7u);
  std::string id = std::to_string(task["id"].get<long long>());
  long long expected = 1000;
  for (int day = 0; day < 7; ++day) {
    Reply done = h.Post("tasks:do", {{"taskId", id}}, token);
    ASSERT_TRUE(done.ok()) << day << done.body.dump();
    // Rewards are listed for each day as text, so the expected total follows whatever the task
    // list promises instead of fixed numbers.
    expected += std::stoll(task["subTasks"][day]["rewards"][0]["amount"].get<std::string>());
    EXPECT_FALSE(h.Post("tasks:do", {{"taskId", id}}, token).ok());  // the same day again
    Reply records = h.Get("tasks:records", {{"taskId", id}, {"pageStart", "0"}, {"pageSize", "500"}}, token);
    // Records grow by one a day and stay in order, so the entry at index day is the one just made,
    // and its subId counts from zero.
    ASSERT_EQ(records.data()["list"].size(), static_cast<size_t>(day + 1));
    EXPECT_EQ(records.data()["list"][day]["subId"], day);
    EXPECT_EQ(records.data()["list"][day]["updateTime"], h.now());
    h.Advance(23LL * 3600 * 1000);
    EXPECT_FALSE(h.Post("tasks:do", {{"taskId", id}}, token).ok());
    h.Advance(3600 * 1000);
  }
  // Read before the eighth check-in, so the total holds the welcome VXT and exactly seven rewards.
  EXPECT_EQ(Balance(h, token, "VXT"), std::to_string(expected));
  // After the seventh day a new round starts: its records begin empty again.
  EXPECT_TRUE(h.Post("tasks:do", {{"taskId", id}}, token).ok());
  // One record and not eight: the list covers the current round only.
  EXPECT_EQ(
      h.Get("tasks:records", {{"taskId", id}, {"pageStart", "0"}, {"pageSize", "500"}}, token).data()["list"].size(), 1u);
}

TEST(ServiceEconomy, ExchangeAtTenThousandVxtADollarAndWithdrawalsMoveUsdcToTheWallet) {
  Harness h;
  std::string token = h.NewPlayer();
  EXPECT_EQ(h.Get("assets:exchangeRate", {{"from", "VXT"}, {"to", "USDC"}}, token).data(), "0.0001");
  // Amounts must be plain whole numbers: a sign, a fraction, letters and an exponent are refused,
  // and so are zero and 1001, one more than the player holds.
  for (const char* bad : {"", "-5", "abc", "1.5", "1001", "1e3", "0"}) {
    Reply r = h.Post("assets:exchange", {{"from", "VXT"}, {"amount", bad}, {"to", "USDC"}}, token);
    EXPECT_FALSE(r.body.value("success", true)) << bad;
    EXPECT_FALSE(r.body.value("msg", "").empty());
  }
  EXPECT_EQ(Balance(h, token, "VXT"), "1000");
  // The welcome VXT stay behind: only granted, earned or checked-in VXT are exchanged.
  nftservice::GrantBalance(h.service().store(), 1, "spend", "VXT", 100000, h.now());
  // At 0.0001 USDC for each VXT, 100000 VXT become 10 USDC. The whole grant goes and the 1000
  // welcome VXT remain.
  Reply ex = h.Post("assets:exchange", {{"from", "VXT"}, {"amount", "100000"}, {"to", "USDC"}}, token);
  ASSERT_TRUE(ex.ok()) << ex.body.dump();
  EXPECT_EQ(Balance(h, token, "VXT"), "1000");
  EXPECT_EQ(Balance(h, token, "USDC"), "10");
  Reply fee = h.Get("withdraw:queryFee", {{"asset", "USDC"}, {"amount", "5"}}, token);
  ASSERT_TRUE(fee.ok());
  EXPECT_EQ(fee.data()["amount"], "0.05");
  // Eleven is more than the 10 USDC held, and a negative amount would otherwise add money instead
  // of taking it.
  EXPECT_FALSE(h.Post("withdraw:apply", {{"asset", "USDC"}, {"amount", "11"}}, token).ok());
  EXPECT_FALSE(h.Post("withdraw:apply", {{"asset", "USDC"}, {"amount", "-1"}}, token).ok());
  Reply w = h.Post("withdraw:apply", {{"asset", "USDC"}, {"amount", "5"}}, token);
  ASSERT_TRUE(w.ok()) << w.body.dump();
  // The fee comes out of the amount and not on top of it: the player's balance falls by the full
  // 5, and 5 - 0.05 = 4.95 arrive in the wallet.
  EXPECT_EQ(Balance(h, token, "USDC"), "5");
  EXPECT_EQ(Balance(h, token, "USDC", "wallet:balance"), "4.95");
  std::string wid = w.data()["withdrawId"];
  Reply recs = h.Get("withdraw:userRecords", {{"ids", wid}}, token);
  ASSERT_EQ(recs.data()["list"].size(), 1u);
  EXPECT_EQ(recs.data()["list"][0]["unread"], 1);
  // The answer is the number of records changed, so an id that matches none of the player's
  // withdrawals is passed over and the result is 1.
  EXPECT_EQ(h.Post("withdraw:updateUnread", {{"ids", wid + ",99999"}}, token).data(), 1);
  EXPECT_EQ(h.Get("withdraw:userRecords", {{"ids", ""}}, token).data()["list"][0]["unread"], 0);
  EXPECT_FALSE(nftservice::CheckLedger(h.service().store()).has_value());
}

// Welcome VXT buy potions and remove-ads but are never exchanged (so never withdrawn); VXT
// earned by play can be. New accounts per address are counted while the rate limit is on.
TEST(ServiceEconomy, WelcomeVxtAreForTheShopAndNewAccountsPerAddressAreLimited) {
  nftservice::ServiceOptions o;
  // Any limit turns on the counting of new accounts; a million is far above what this test sends,
  // so ordinary requests are not held back by it.
  o.rateLimit = 1e6;
  // Without a level time there is no wait between payouts.
  o.rules.levelMs = 0;
  Harness h(o);
  std::string token = h.NewPlayer();
  auto exchange = [&](const char* vxt) {
    return h.Post("assets:exchange", {{"from", "VXT"}, {"amount", vxt}, {"to", "USDC"}}, token);
  };
  // Even one VXT is refused while the player holds 1000, because all of them are welcome VXT.
  EXPECT_EQ(exchange("1").body.value("code", ""), "SD067");
  Reply earned = h.Post("game:earnedCalculation", {}, token);
  ASSERT_TRUE(earned.ok()) << earned.body.dump();
  const long long got = earned.data();
  // Finds the exact edge: after a payout of 20, for example, 21 is refused and 20 goes through.
  EXPECT_EQ(exchange(std::to_string(got + 1).c_str()).body.value("code", ""), "SD067");
  EXPECT_TRUE(exchange(std::to_string(got).c_str()).ok());
  // A purchase spends the welcome VXT first; what is left of them still stays.
  ASSERT_TRUE(h.Get("product:buy", {{"productId", "1"}}, token).ok());
  // The exchange took the earned part and left 1000, and the potion cost 500. The remainder is
  // still welcome VXT, so the next exchange fails too.
  EXPECT_EQ(Balance(h, token, "VXT"), "500");
  EXPECT_EQ(exchange("1").body.value("code", ""), "SD067");
  EXPECT_TRUE(nftservice::CheckLedger(h.service().store()) == std::nullopt);
  // Starts at 1 for the player made at the top. Of the 25 further attempts 19 succeed and the rest
  // return an empty token, which gives 20 accounts for the address.
  int made = 1;
  for (int i = 0; i < 25; ++i) made += !h.NewPlayer().empty();
  EXPECT_EQ(made, 20);
  // Registers directly instead of through NewPlayer, because the refusal's code is needed here and
  // NewPlayer returns only a token.
  Reply refused = h.Post("wallet:register", {{"gid", "1011"}, {"data", h.RegisterPayload(R"({"countryCode":"NL","timezone":"+01:00"})")}});
  EXPECT_EQ(refused.body.value("code", ""), "SD004") << refused.body.dump();
  // The limit covers a span of time: an hour later the same address may open accounts again.
  h.Advance(nftservice::kMsPerHour);
  EXPECT_FALSE(h.NewPlayer().empty());
}

// Follows one address through the life of its codes: a code spent by wrong tries, one that
// expires, one that binds, and one that logs in.
TEST(ServiceAccount, EmailCodesBindWithCooldownLifetimeAndFiveTries) {
  Harness h;
  std::string token = h.NewPlayer();
  // Mail goes to a file with one JSON object on each line, so the last line is the newest message,
  // and the first run of six digits in its body is the code.
  auto lastCode = [&] {
    std::ifstream in(nftservice::MailboxFile(h.dir()));
    std::string line, last;
    while (std::getline(in, line)) last = line;
    std::smatch m;
    std::string body = json::parse(last)["body"];
    EXPECT_TRUE(std::regex_search(body, m, std::regex("([0-9]{6})")));
    return m[1].str();
  };
  Reply sent = h.Get("user:sendVerifyCode", {{"email", "Player+1@example.com"}, {"type", "BindEmail"}}, token);
  ASSERT_TRUE(sent.ok()) << sent.body.dump();
  EXPECT_EQ(sent.data()["cooldown"], 60);
  EXPECT_EQ(sent.data()["status"], "true");
  // Still within the 60 seconds, and spelling the address in lower case does not get round the
  // wait.
  EXPECT_FALSE(h.Get("user:sendVerifyCode", {{"email", "player+1@example.com"}, {"type", "BindEmail"}}, token).ok());
  std::string code = lastCode();
  // Chosen to differ from the real code even if that happens to be 000000.
  std::string wrong = code == "000000" ? "000001" : "000000";
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(h.Post("user:bindEmail", {{"email", "player+1@example.com"}, {"code", wrong}}, token).ok());
  // After five wrong tries the right code is refused as well, so guessing cannot go on until it
  // hits.
  EXPECT_FALSE(h.Post("user:bindEmail", {{"email", "player+1@example.com"}, {"code", code}}, token).ok());  // used up
  h.Advance(61000);
  ASSERT_TRUE(h.Get("user:sendVerifyCode", {{"email", "player+1@example.com"}, {"type", "BindEmail"}}, token).ok());
  code = lastCode();
  // Eleven minutes outlast the code and also the cool-down, so the next code can be requested
  // without another step of the clock.
  h.Advance(11 * 60 * 1000);
  EXPECT_FALSE(h.Post("user:bindEmail", {{"email", "player+1@example.com"}, {"code", code}}, token).ok());  // expired
  ASSERT_TRUE(h.Get("user:sendVerifyCode", {{"email", "player+1@example.com"}, {"type", "BindEmail"}}, token).ok());
  code = lastCode();
  ASSERT_TRUE(h.Post("user:bindEmail", {{"email", "player+1@example.com"}, {"code", code}}, token).ok());
  // The bound address logs in by code, without a phrase.
  h.Advance(61000);
  ASSERT_TRUE(h.Get("user:sendVerifyCode", {{"email", "player+1@example.com"}, {"type", "Login"}}, token).ok());
  // Sent without a token: the code alone proves who is logging in.
  Reply login = h.Post("user:emailLogin", {{"email", "player+1@example.com"}, {"code", lastCode()}});
  ASSERT_TRUE(login.ok());
  EXPECT_EQ(login.data()["email"], "player+1@example.com");
  EXPECT_FALSE(h.Get("user:sendVerifyCode", {{"email", "not an address"}, {"type", "BindEmail"}}, token).ok());
}

TEST(ServiceAccount, ProfileNameAndAvatarPictures) {
  Harness h;
  std::string token = h.NewPlayer();
  EXPECT_TRUE(h.Post("user:modifyName", {{"name", "Mia"}}, token).ok());
  EXPECT_FALSE(h.Post("user:modifyName", {{"name", ""}}, token).ok());
  Reply avatars = h.Get("user:avatarList", {}, token);
  ASSERT_TRUE(avatars.ok());
  ASSERT_GE(avatars.data().size(), 2u);
  std::string pick = avatars.data()[1]["avatar"];
  ASSERT_TRUE(h.Post("user:setAvatar", {{"avatarId", pick}}, token).ok());
  EXPECT_EQ(h.Get("user:profile", {}, token).data()["avatar"], pick);
  // The id must be one the service offers, so a path to another file in the data folder is not
  // taken for a picture.
  EXPECT_FALSE(h.Post("user:setAvatar", {{"avatarId", "../ca.key"}}, token).ok());

  std::string base = h.Get("sys:resourcesUrls", {}, token).data()["images"]["hippo"];
  // A search with rfind from position 0 is a prefix test. Raw takes a path, so the origin has to
  // be cut off before the picture is requested.
  ASSERT_EQ(base.rfind(h.service().Origin(), 0), 0u);
  std::string path = base.substr(h.service().Origin().size());
  auto pic = h.Raw(path + "/" + pick);
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->status, 200);
  // Bytes 1 to 3 of the PNG signature spell its name; byte 0 is not a letter.
  EXPECT_EQ(pic->body.substr(1, 3), "PNG");
  Reply hippos = h.Get("nfts:myHippos", {}, token);
  auto drawn = h.Raw(path + "/" + hippos.data()[0]["image"].get<std::string>());
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->status, 200);
  // Names that climb out of the picture folder, written plainly or percent-encoded, get the same
  // 404 as pictures that do not exist, and the body must not contain any text from a key file.
  for (const char* bad : {"/hippo_999.png", "/../ca.key", "/%2e%2e/ca.key", "/..%2Fservice.key", "/ca.key", "/x.png"}) {
    auto r = h.Raw(path + bad);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << bad;
    EXPECT_EQ(r->body.find("PRIVATE"), std::string::npos);
  }
}

// A data folder that kept hippo pictures of an older version, drawn by id and unlike the
// game's cards, shows each hippo from its layer code after the update.
TEST(ServicePictures, AHippoPictureKeptByAnOlderVersionGivesWayToTheOneOfItsLayerCode) {
  fs::path dir = TempDir("old-pictures");
  fs::create_directories(dir / "pictures");
  // Must be in place before the Harness starts the service, because the check right after it
  // expects startup to have removed the file.
  std::ofstream(dir / "pictures" / "hippo_1.png", std::ios::binary) << "\x89PNG old picture drawn by id";
  nftservice::ServiceOptions o;
  o.dataDir = dir;
  Harness h(o);
  EXPECT_FALSE(fs::exists(dir / "pictures" / "hippo_1.png"));
  std::string token = h.NewPlayer();
  const json hippo = h.Get("nfts:myHippos", {}, token).data()[0];
  // The planted file is named after id 1, so the test only means something if the first player's
  // hippo gets that id.
  ASSERT_EQ(hippo["id"], 1);
  const std::string code = hippo["avatar"];
  auto r = h.Raw("/pictures/hippo_1.png");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // Compared byte for byte, so drawing the same layer code twice has to give identical output.
  EXPECT_EQ(r->body, nftservice::DrawHippoPng(code));
  // An old file put back is not what the name answers.
  std::ofstream(dir / "pictures" / "hippo_1.png", std::ios::binary) << "\x89PNG old picture drawn by id";
  // The planted bytes are on disk again under the requested name, yet the answer is still the
  // drawing made from the layer code.
  EXPECT_EQ(h.Raw("/pictures/hippo_1.png")->body, nftservice::DrawHippoPng(code));
}

TEST(ServiceSetup, DataFolderHoldsKeysInPrivateFilesAndAnOverlayForTheGame) {
  Harness h;
  for (const char* f : {"ca.key", "server.key", "registration.key", "service.key", "nft.sqlite"}) {
    auto perms = fs::status(h.dir() / f).permissions();
    // Keeps only the group and other bits, so one of them being set is enough to fail: mode 0600
    // passes and 0640 does not.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << f;
  }
  std::ifstream in(h.dir() / "client" / "NFT_Config.json");
  ASSERT_TRUE(in);
  json cfg = json::parse(in);
  for (const char* f : {"Android_id", "Android_RSAKey", "IOS_id", "IOS_RSAKey", "linktree", "telegram", "twitter",
                        "discord", "Version", "ProductionUrl", "TestUrl", "TestRSAKey", "TrustedCertificate"})
    EXPECT_TRUE(cfg.contains(f)) << f;
  // Both addresses point at this service, so the game reaches it whichever of the two it uses.
  EXPECT_EQ(cfg["TestUrl"], h.service().BaseUrl());
  EXPECT_EQ(cfg["ProductionUrl"], h.service().BaseUrl());
  // The key is XML text. The 256 bytes of the modulus take 344 base64 characters, the exponent
  // takes 4 and the tags 67, which add up to the 415 checked below.
  EXPECT_EQ(cfg["TestRSAKey"], h.service().RegistrationPublicXml());
  EXPECT_EQ(cfg["Android_RSAKey"], cfg["TestRSAKey"]);
  // A 2048-bit modulus and the usual exponent give the 415-character key of the game's settings.
  EXPECT_EQ(cfg["TestRSAKey"].get<std::string>().size(), 415u);
  EXPECT_NE(cfg["TrustedCertificate"].get<std::string>().find("BEGIN CERTIFICATE"), std::string::npos);
}
