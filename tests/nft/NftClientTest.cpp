// The NFT client against a scripted loopback service: what goes on the wire, how replies map,
// and the login state the operations leave behind.
#include <gtest/gtest.h>
#include <openssl/rsa.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/net/CredentialStore.h"
#include "src/nft/api/Game.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTS.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/Other.h"
#include "src/nft/api/Shop.h"
#include "src/nft/api/Tasks.h"
#include "src/nft/api/User.h"
#include "src/nft/api/Utility.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/StartUp.h"
#include "tests/nft/NftFixture.h"

namespace {

using namespace NFT::API;
using engine::CredentialStore;
using engine::LogCapture;
using net_test::NetTestHost;
using net_test::StepUntil;
using nft_test::FakeService;
using testing_support::TempDir;
using Response = FakeService::Response;

// The pair is made on the first call and kept until the process ends, since generating a 2048-bit
// key for every test would be slow. All callers therefore write the same public key into their
// config and decrypt with the same private one.
const nft_test::TestKeyPair& Keys() {
  static nft_test::TestKeyPair keys;
  return keys;
}

// Sets an environment variable for one scope.
class EnvVar {
 public:
  // A null value unsets the variable instead of setting it to an empty string.
  EnvVar(const char* name, const char* value) : m_name(name) {
    // The old value is copied into a string before the change, because the pointer from getenv may
    // stop being valid once setenv or unsetenv runs.
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
    // The C library keeps its zone data from the last TZ it read, so a changed TZ is made to count
    // here and again on restore.
    tzset();
  }
  // Objects in one scope are destroyed in reverse order, so two of them for the same name would
  // still end at the value from before the first.
  ~EnvVar() {
    if (m_old)
      setenv(m_name, m_old->c_str(), 1);
    else
      unsetenv(m_name);
    tzset();
  }

 private:
  // The pointer is borrowed, so the name has to outlive the object; the tests pass string
  // literals.
  const char* m_name;
  // Empty when the variable was not set before, which the destructor must tell apart from a
  // variable set to an empty string.
  std::optional<std::string> m_old;
};

// Returns the percent-decoded value of a form field, or an empty string both for an absent field
// and for an empty one.
std::string FormValue(const std::string& body, const std::string& key) {
  // The leading "&" lets the first field match like the later ones and keeps "id" from matching
  // inside "gid". It also shifts the positions by one, so the hit is the index of the key itself
  // in the body: for "gid=1&data=X" and "data" it is 6, and the value starts at 6 + 4 + 1 = 11.
  size_t at = ("&" + body).find("&" + key + "=");
  if (at == std::string::npos) return {};
  size_t start = at + key.size() + 1;
  // For the last field there is no further "&", and the huge count that results is cut by substr
  // to the end of the body.
  std::string raw = body.substr(start, body.find('&', start) - start);
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    // An escape needs two characters after the percent sign: "%2B" becomes "+", while a percent
    // sign too near the end is copied as it is. A literal plus also stays a plus, so a client that
    // wrote spaces as "+" would be noticed.
    if (raw[i] == '%' && i + 2 < raw.size()) {
      out += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += raw[i];
    }
  }
  return out;
}

// Member order matters. The world exists before the host's initialiser creates a game object, and
// as members are destroyed in reverse, the world goes before the service and the temporary
// folders.
struct NftClientTest : ::testing::Test {
  TempDir content, data;
  FakeService service;
  engine::World world;
  NetTestHost* host = engine::GameObject::Create("Host")->AddComponent<NetTestHost>();
  NFT::NFTServer* server = nullptr;

  // The config can be written once the service has its address. The client is fetched last, when
  // the resource roots, settings and credential store all point at this test's own folders.
  void SetUp() override {
    nft_test::WriteConfig(content, service.BaseUrl(), Keys().xml());
    UseRoots({content.path(), engine::Resources::DefaultRoot()});
    engine::StoredSettings::Open(data.path());
    CredentialStore::SetBackend(CredentialStore::Backend::File);
    CredentialStore::SetDataFolder(data.path());
    server = NFT::NFTServer::Instance();
  }
  // Puts the process-wide settings back for the next test. This runs before the members are
  // destroyed, so the settings are closed while their folder still exists.
  void TearDown() override {
    engine::StoredSettings::Close();
    UseRoots({engine::Resources::DefaultRoot()});
    CredentialStore::SetBackend(CredentialStore::Backend::Auto);
  }
  // New roots alone are not enough: resources already loaded and the config already read would
  // still be used. Tests that rewrite the config file call this again for the same reason, even
  // with unchanged folders.
  static void UseRoots(std::vector<std::filesystem::path> roots) {
    engine::Resources::SetRoots(std::move(roots));
    engine::Resources::ClearCache();
    NFT::NFTConfig::Reset();
  }
  // Puts a login straight into the client without any request, so the service's request list stays
  // empty. The other login fields keep their defaults.
  void LogIn(const std::string& token = FakeService::kToken) {
    User::EmailLoginData login;
    login.token = token;
    server->SetLoginData(login);
  }
  // Starts an operation and steps frames until it calls back.
  template <class R>
  std::optional<R> Run(const std::function<void(NFT::ResultCallback<R>)>& start) {
    // Kept apart from the result, because an operation may well call back with none, and that must
    // not look like still waiting.
    bool done = false;
    std::optional<R> out;
    start([&](std::optional<R> r) {
      out = std::move(r);
      done = true;
    });
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(StepUntil(world, [&] { return done; }));
    return out;
  }
  // Reads the credential store directly and not through the client, so it shows what was really
  // kept and not what the client holds in memory.
  std::optional<std::string> StoredRecord() const { return CredentialStore::LoadNow(NFT::NFTServer::kWalletKey); }
};

// The login comes first because operations that need one send nothing without it. Words with no
// scripted reply are answered with a 404, which is enough here: the callback still comes, and what
// counts is the request.
TEST_F(NftClientTest, QueriesAndFormsGoOutAsBuilt) {
  LogIn();
  struct Case {
    const char* name;
    std::function<void(std::function<void()>)> start;
    const char* method;
    const char* target;
    const char* body;
  } cases[] = {
      {"plus in a query is percent-encoded",
       [](auto done) { User::Instance().User_SendVerifyCode("a+b c@x.io", "BindEmail", [done](auto) { done(); }); },
       "GET", "/api/v1/user:sendVerifyCode?email=a%2Bb%20c%40x.io&type=BindEmail", ""},
      {"no fields, no question mark", [](auto done) { User::Instance().User_AvatarList([done](auto) { done(); }); },
       "GET", "/api/v1/user:avatarList", ""},
      {"empty form", [](auto done) { Game::Instance().Game_EarnedCalculation([done](auto) { done(); }); }, "POST",
       "/api/v1/game:earnedCalculation", ""},
      {"the hippo of ad removal is not sent",
       [](auto done) { Game::Instance().Game_RemoveAds("h1", [done](auto) { done(); }); }, "POST",
       "/api/v1/game:removeAds", ""},
      {"ids joined with commas",
       [](auto done) {
         // The second argument, "9", must not show up in the expected target, and the same holds
         // for the unread update below.
         Withdraw::Instance().Withdraw_UserRecords({"a", "b", "c"}, "9", [done](auto) { done(); });
       },
       "GET", "/api/v1/withdraw:userRecords?ids=a%2Cb%2Cc", ""},
      {"no ids: an empty ids field",
       [](auto done) { Withdraw::Instance().Withdraw_UpdateUnread({}, "9", [done](auto) { done(); }); }, "POST",
       "/api/v1/withdraw:updateUnread", "ids="},
      {"a purchase is a GET of the product id only",
       [](auto done) { Shop::Instance().Shop_ProductBuy("p-1", [done](auto) { done(); }); }, "GET",
       "/api/v1/product:buy?productId=p-1", ""},
      {"task records in order",
       [](auto done) { Tasks::Instance().Tasks_Records("9", "0", "500", [done](auto) { done(); }); }, "GET",
       "/api/v1/tasks:records?taskId=9&pageStart=0&pageSize=500", ""},
      {"the phrase only in the form",
       [](auto done) { Wallet::Instance().Wallet_Login("w1 w2", [done](auto) { done(); }); }, "POST",
       "/api/v1/wallet:login", "mnemonic=w1%20w2"},
      {"a path word with a slash", [](auto done) { Shop::Instance().Shop_trading_ordersMy([done](auto) { done(); }); },
       "GET", "/api/v1/trading/orders:my", ""},
      {"exchange fields in order",
       [](auto done) { Withdraw::Instance().Withdraw_AssetsExchange("VXT", "1.5", "USDC", [done](auto) { done(); }); },
       "POST", "/api/v1/assets:exchange", "from=VXT&amount=1.5&to=USDC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The service keeps its requests over the whole test, so each case counts from where the one
    // before it ended.
    size_t before = service.requests().size();
    bool done = false;
    c.start([&] { done = true; });
    ASSERT_TRUE(StepUntil(world, [&] { return done; }));
    auto all = service.requests();
    // Exactly one more request: an operation that sent a second one along the way would fail here,
    // even if the last one looked right.
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_EQ(all.back().method, c.method);
    EXPECT_EQ(all.back().target, c.target);
    EXPECT_EQ(all.back().body, c.body);
  }
}

// The login is present for the open operations too, so a missing header there shows that the token
// is held back and not that there was none to send.
TEST_F(NftClientTest, TheBareTokenGoesWithAuthenticatedOperationsAndNoneWithTheFourOpenOnes) {
  LogIn("bare-token");
  struct Case {
    const char* word;
    std::function<void(std::function<void()>)> start;
    bool token;
  } cases[] = {
      {"server:status", [](auto done) { Other::Instance().Server_Status([done](auto) { done(); }); }, false},
      {"wallet:register", [](auto done) { Wallet::Instance().Wallet_Register(1011, [done](auto) { done(); }); }, false},
      {"wallet:login", [](auto done) { Wallet::Instance().Wallet_Login("w", [done](auto) { done(); }); }, false},
      {"user:emailLogin", [](auto done) { User::Instance().User_EmailLogin("e@x.io", "1", [done](auto) { done(); }); },
       false},
      {"user:profile", [](auto done) { User::Instance().User_Profile([done](auto) { done(); }); }, true},
      {"assets:balance", [](auto done) { Withdraw::Instance().Withdraw_AssetsBalance([done](auto) { done(); }); }, true},
      {"wallet:exportKey", [](auto done) { Wallet::Instance().Wallet_ExportKey([done](auto) { done(); }); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    LogIn("bare-token");  // the logins above replace it
    bool done = false;
    c.start([&] { done = true; });
    ASSERT_TRUE(StepUntil(world, [&] { return done; }));
    // Each word occurs in one row of the table, so one request in total is expected for it,
    // whatever the other rows sent.
    auto sent = service.requests(c.word);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Has("authorization"), c.token);
    // The header value is the token itself, with no scheme word such as "Bearer" in front.
    if (c.token) {
      EXPECT_EQ(sent[0].headers.at("authorization"), "bare-token");
    }
  }
}

// Both callbacks are checked before a single frame is stepped, which shows that they ran inside
// the calls.
TEST_F(NftClientTest, AnAuthenticatedOperationWithoutLoginCallsBackAtOnceAndSendsNothing) {
  int calls = 0;
  bool none = false;
  Wallet::Instance().Wallet_ExportKey([&](auto r) {
    ++calls;
    none = !r;
  });
  Game::Instance().Game_Stamina([&](auto r) {
    ++calls;
    // Stays true only if both operations gave none.
    none = none && !r;
  });
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(none);
  // A request queued by mistake would go out during these frames, so the empty list is checked
  // after them.
  world.StepFrames(5, 1 / 60.f);
  EXPECT_TRUE(service.requests().empty());
}

// A reply counts as mapped when the status, the envelope and each entry fit. The first row has a
// perfectly good body and fails on its status alone, and a single bad list entry makes the whole
// reply none instead of being skipped.
TEST_F(NftClientTest, RepliesOfTheWrongShapeGiveNoneAndAbsentFieldsKeepTheirDefaults) {
  LogIn();
  struct Case {
    const char* name;
    Response reply;
    bool mapped;
  } cases[] = {
      {"HTTP 500 with a JSON body", Response{500, R"({"success":true,"data":[]})"}, false},
      {"an empty body", Response{200, ""}, false},
      {"not JSON", Response{200, "<html>"}, false},
      {"a list where the envelope is expected", Response{200, "[]"}, false},
      {"success of the wrong type", Response{200, R"({"success":"yes"})"}, false},
      {"a list entry of the wrong shape", Response{200, R"({"success":true,"data":[7]})"}, false},
      {"fields absent", Response{200, R"({"success":true,"data":[{"assetsType":"VXT"}]})"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the reply of the previous case, so one operation can be run against all the shapes
    // in turn.
    service.Reply("assets:balance", c.reply);
    auto r = Run<Withdraw::WithdrawAssetsBalanceResult>(
        [](auto cb) { Withdraw::Instance().Withdraw_AssetsBalance(std::move(cb)); });
    ASSERT_EQ(r.has_value(), c.mapped);
    // The rows that give none have no data to look at; the defaults below are checked for the last
    // row.
    if (!c.mapped) continue;
    const auto& entry = r->data->at(0);
    EXPECT_EQ(entry.assetsType, "VXT");
    EXPECT_EQ(entry.balance, "");
    EXPECT_EQ(entry.free, "");
    EXPECT_EQ(entry.freeze, "");
    EXPECT_EQ(entry.toUsd, "");
    EXPECT_EQ(entry.order, 0);
    // The envelope's own absent fields behave like those of the entries.
    EXPECT_EQ(r->code, "");
  }
}

// The balance kept by the client must survive a failed refresh, so a screen can go on showing the
// last known amount.
TEST_F(NftClientTest, OnlyASuccessfulBalanceReplyReplacesTheBalanceData) {
  LogIn();
  service.Reply("assets:balance", FakeService::Ok(R"([{"assetsType":"VXT","balance":"12000"}])"));
  Run<Withdraw::WithdrawAssetsBalanceResult>([](auto cb) { Withdraw::Instance().Withdraw_AssetsBalance(std::move(cb)); });
  ASSERT_TRUE(server->BlanceData());
  EXPECT_EQ(server->BlanceData()->data->at(0).balance, "12000");
  // These fail in different ways: the first is a readable reply with HTTP 200 and success false,
  // the second an HTTP error. After each, the 12000 from the first reply must still be there.
  for (Response r : {FakeService::Failed("busy"), Response{503, "{}"}}) {
    service.Reply("assets:balance", r);
    Run<Withdraw::WithdrawAssetsBalanceResult>(
        [](auto cb) { Withdraw::Instance().Withdraw_AssetsBalance(std::move(cb)); });
    ASSERT_TRUE(server->BlanceData());
    EXPECT_EQ(server->BlanceData()->data->at(0).balance, "12000");
  }
}

// Fixes the padding the service has to decrypt with. The locale and zone are pinned, so the plain
// text can be compared character by character.
TEST_F(NftClientTest, TheRegistrationPayloadDecryptsExactlyUnderPkcs1AndNotAsOaep) {
  // LC_ALL and LC_MESSAGES rank above LANG in the usual locale order, so they are cleared to let
  // the region AT come from LANG on whatever machine runs this.
  EnvVar lcAll("LC_ALL", nullptr), lcMessages("LC_MESSAGES", nullptr), lang("LANG", "de_AT.UTF-8");
  // A zone with a half-hour offset and no summer time, so the expected text holds all year and
  // also checks the minutes.
  EnvVar tz("TZ", "Asia/Kolkata");
  auto r = Run<Wallet::WalletRegisterResult>([](auto cb) { Wallet::Instance().Wallet_Register(1011, std::move(cb)); });
  ASSERT_TRUE(r && r->success);
  auto sent = service.requests("wallet:register");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(FormValue(sent[0].body, "gid"), "1011");
  // rfind with position 0 tests for a prefix, so this fixes the order of the fields as well as the
  // plain gid.
  EXPECT_EQ(sent[0].body.rfind("gid=1011&data=", 0), 0u);
  std::string cipher = FormValue(sent[0].body, "data");
  // A 2048-bit key gives a 256-byte cipher text, which is 86 groups of three bytes when rounded
  // up, at four characters each.
  EXPECT_EQ(cipher.size(), 344u);  // Base64 of 256 bytes
  EXPECT_EQ(Keys().Decrypt(cipher, RSA_PKCS1_PADDING), R"({"countryCode":"AT","timezone":"+05:30"})");
  // Under the other padding the decryption itself must fail, which gives no value at all instead
  // of wrong text.
  EXPECT_EQ(Keys().Decrypt(cipher, RSA_PKCS1_OAEP_PADDING), std::nullopt);
  // The registration keeps the reply as the wallet record.
  ASSERT_TRUE(server->WalletData());
  EXPECT_EQ(server->WalletData()->data->words, FakeService::kWords);
  auto stored = StoredRecord();
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->find(FakeService::kAddress), std::string::npos);
}

// The modulus is not Base64 and there is no exponent, so nothing can be encrypted. Registration
// must then stop before the network instead of sending the payload in some other form.
TEST_F(NftClientTest, AKeyThatCannotBeReadSendsNothingAndCallsBackWithNone) {
  // Overwrites the config from SetUp; the UseRoots call after it makes the client read the new
  // file.
  nft_test::WriteConfig(content, service.BaseUrl(), "<RSAKeyValue><Modulus>@@</Modulus></RSAKeyValue>");
  UseRoots({content.path(), engine::Resources::DefaultRoot()});
  LogCapture log;
  int calls = 0;
  Wallet::Instance().Wallet_Register(1011, [&](auto r) {
    ++calls;
    EXPECT_FALSE(r);
  });
  // Checked before any frame is stepped, so the callback has to come from within the call.
  EXPECT_EQ(calls, 1);
  world.StepFrames(5, 1 / 60.f);
  EXPECT_TRUE(service.requests().empty());
  // A registration that failed must not leave a wallet record behind for the next start.
  EXPECT_FALSE(StoredRecord());
}

// The guide's links are pages of the service the client is set up for, whatever its address.
TEST_F(NftClientTest, ALinkThatStartsWithASlashGoesToTheConfiguredServiceAndOthersStayAsTheyAre) {
  struct Case {
    const char* base;
    const char* link;
    const char* opened;
  } cases[] = {
      {"https://127.0.0.1:4433/api/v1/", "/guide/wallet", "https://127.0.0.1:4433/guide/wallet"},
      {"https://nft.example.org/api/v1/", "/guide/phrase", "https://nft.example.org/guide/phrase"},
      {"https://[::1]:8443/api/v1/", "/guide/", "https://[::1]:8443/guide/"},
      {"https://nft.example.org", "/guide/hippos", "https://nft.example.org/guide/hippos"},
      {"https://127.0.0.1:4433/api/v1/", "https://t.me/chaserun", "https://t.me/chaserun"},
      // Not a page of the service: left for the opener, which refuses what is not a web address.
      {"https://127.0.0.1:4433/api/v1/", "//elsewhere.example/x", "//elsewhere.example/x"},
      {"https://127.0.0.1:4433/api/v1/", "guide/wallet", "guide/wallet"},
      {"", "/guide/wallet", "/guide/wallet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " " + c.link);
    // Each case needs its own base address in the config, so the file is rewritten and read again
    // every time round.
    nft_test::WriteConfig(content, c.base, Keys().xml());
    UseRoots({content.path(), engine::Resources::DefaultRoot()});
    EXPECT_EQ(NFT::NFTConfig::ServiceLink(c.link), c.opened);
  }
}

// The expected texts are fixed, so the result may not depend on the day the test runs: Berlin is
// "+01:00" in July too. Adelaide has its summer time around January, so taking the January offset
// as the standard one would fail there. St John's checks that a negative half hour gives "-03:30"
// and not "-04:30".
TEST(NftTimezoneTest, TheOffsetIsTheZonesStandardTime) {
  struct Case {
    const char* zone;
    const char* text;
  } cases[] = {
      {"Asia/Kolkata", "+05:30"},  {"America/St_Johns", "-03:30"}, {"UTC", "+00:00"},
      {"Europe/Berlin", "+01:00"}, {"America/New_York", "-05:00"}, {"Australia/Adelaide", "+09:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    // Made afresh for each row, so the zone is set before the offset is taken and restored before
    // the next row begins.
    EnvVar tz("TZ", c.zone);
    EXPECT_EQ(Wallet::TimezoneText(Wallet::StandardOffsetSeconds()), c.text);
  }
  // An unknown country is sent as an empty string; the field is not left out.
  EXPECT_EQ(Wallet::RegisterPayloadJson("", "+00:00"), R"({"countryCode":"","timezone":"+00:00"})");
}

// The region is what follows the underscore, up to a dot or an "@", in capitals: "en_us" gives
// "US" and "pt_BR@euro" gives "BR". A locale without an underscore, such as "C" or "fr", has no
// region and gives an empty string.
TEST(NftUtilityTest, CountryCodesComeFromTheLocalesRegion) {
  struct Case {
    const char* locale;
    const char* country;
  } cases[] = {{"de_AT.UTF-8", "AT"}, {"en_us", "US"}, {"C", ""}, {"fr", ""}, {"pt_BR@euro", "BR"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(NFT::Utility::CountryCodeOf(c.locale), c.country);
  }
  // GetCountryCode reads the environment, so the variables that rank above LANG are cleared first.
  EnvVar lcAll("LC_ALL", nullptr), lcMessages("LC_MESSAGES", nullptr), lang("LANG", "es_MX.UTF-8");
  EXPECT_EQ(NFT::Utility::GetCountryCode(), "MX");
}

// The first argument is in whole seconds and the second in finer ticks; 9999 ticks fall short of a
// millisecond and are dropped, not rounded up.
TEST(NftUtilityTest, MillisecondsCountFromTheUnixEpoch) {
  EXPECT_EQ(NFT::Utility::MillisecondsOf(1), 1000);
  EXPECT_EQ(NFT::Utility::MillisecondsOf(0, 9999), 0);  // integer division of the ticks
  // Taken before the call, so the client's reading cannot be smaller while the clock runs forward.
  // The upper limit of five seconds leaves room for a slow machine.
  int64_t before =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  int64_t now = NFT::Utility::MillisecondNow();
  EXPECT_GE(now, before);
  EXPECT_LT(now - before, 5000);
}

// Logging in with the phrase already stored must leave the record untouched, while a different
// phrase or an empty device gets a new record built from the phrase and the login reply.
TEST_F(NftClientTest, APhraseLoginKeepsTheRecordOfItsOwnPhraseAndOtherwiseReplacesOrMakesOne) {
  const std::string existing =
      R"({"code":"0","msg":"","success":true,"data":{"walletAddress":"0xOLD","words":"old words","token":"t0"}})";
  struct Case {
    const char* name;
    bool deviceHasRecord;
    const char* words;
    bool kept;  // the stored record stays as it was
  } cases[] = {{"the stored wallet's own phrase", true, "old words", true},
               {"another wallet over a stored one", true, "new words", false},
               {"a fresh device", false, "new words", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the login and the wallet record of the previous case, so the fresh-device row really
    // starts without one.
    server->Clear();
    if (c.deviceHasRecord) {
      ASSERT_TRUE(NFT::NFTServer::StoreWalletRecord(existing));
    }
    auto r = Run<Wallet::WalletLoginResult>([&](auto cb) { Wallet::Instance().Wallet_Login(c.words, std::move(cb)); });
    ASSERT_TRUE(r && r->success);
    ASSERT_TRUE(server->LoginData());
    EXPECT_EQ(server->LoginData()->token, FakeService::kToken);
    auto stored = StoredRecord();
    ASSERT_TRUE(stored);
    if (c.kept) {
      // Compared as text: the address "0xOLD" and the token "t0" stay in the record although the
      // login reply carried others. The new token is found in the login data alone.
      EXPECT_EQ(*stored, existing);
      continue;
    }
    // This record is not a registration reply, so success, code and msg keep their defaults. Code
    // that reads a stored record must therefore not take success false to mean that there is no
    // wallet. The words come from the request, as the scripted login reply has none.
    auto record = engine::JsonMap::Read<Wallet::WalletRegisterResult>(*stored);
    ASSERT_TRUE(record && record->data);
    EXPECT_FALSE(record->success);
    EXPECT_EQ(record->code, "");
    EXPECT_EQ(record->msg, "");
    EXPECT_EQ(record->data->words, c.words);
    EXPECT_EQ(record->data->walletAddress, FakeService::kAddress);
    EXPECT_EQ(record->data->token, FakeService::kToken);
    // Every screen reads the same wallet as the next start-up will.
    ASSERT_TRUE(server->WalletData() && server->WalletData()->data);
    EXPECT_EQ(server->WalletData()->data->words, c.words);
  }
}

// KeepLoggedIn picks the cheapest step that leaves a login: nothing for a current token, a refresh
// for an old one, and a phrase login when just the wallet is left. The rows that hold a login keep
// a wallet as well, which shows that the login is looked at first.
TEST_F(NftClientTest, AtALevelStartAnOldTokenIsRenewedAndAKeptWalletWithoutALoginLogsInAgain) {
  const long long now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The record holds the phrase the new login needs and no token, so a token held afterwards
  // cannot have come from here.
  const std::string kept =
      std::string(R"({"code":"0","msg":"","success":true,"data":{"walletAddress":"0xOLD","words":")") +
      FakeService::kWords + R"("}})";
  service.Reply("wallet:refreshToken", FakeService::Ok(R"({"token":"tok-new","refreshTime":1})"));
  struct Case {
    const char* name;
    long long refreshTime;  // of the login held; 0: none held
    bool walletKept;
    const char* sent;   // the one request made, "" for none
    const char* token;  // held afterwards, "" for none
  } cases[] = {
      {"a login before its refresh time", now + 3600 * 1000, true, "", "tok-old"},
      {"a login past its refresh time", now - 1000, true, "wallet:refreshToken", "tok-new"},
      {"a kept wallet whose start-up login failed", 0, true, "wallet:login", FakeService::kToken},
      {"no wallet kept", 0, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->Clear();
    if (c.walletKept) {
      ASSERT_TRUE(NFT::NFTServer::StoreWalletRecord(kept));
    }
    // Times are in milliseconds since the epoch: one row lies an hour ahead of now, the other one
    // second behind it.
    if (c.refreshTime) {
      User::EmailLoginData login;
      login.token = "tok-old";
      login.refreshTime = c.refreshTime;
      server->SetLoginData(login);
    }
    // Requests from the earlier rows stay in the list, so the ones belonging to this row start at
    // this index.
    const size_t before = service.requests().size();
    bool done = false, held = false;
    NFT::start_up::KeepLoggedIn([&](bool ok) {
      done = true;
      held = ok;
    });
    ASSERT_TRUE(StepUntil(world, [&] { return done; }));
    std::vector<std::string> sent;
    auto all = service.requests();
    for (size_t i = before; i < all.size(); ++i) sent.push_back(FakeService::WordOf(all[i].target));
    // Compares the full list of words, so a login sent in addition to a refresh would fail, as
    // would a request where none is due.
    EXPECT_EQ(sent, *c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
    // The answer given to the callback must agree with the state: true exactly when a token is
    // expected to be held.
    EXPECT_EQ(held, *c.token != 0);
    EXPECT_EQ(server->LoginData() ? server->LoginData()->token : "", c.token);
  }
}

// One reply names another address and one names none; in both cases the address the player typed
// is the one kept.
TEST_F(NftClientTest, AnEmailLoginTakesTheEmailFromTheRequest) {
  for (const char* data : {R"({"token":"t","email":"other@x.io"})", R"({"token":"t"})"}) {
    SCOPED_TRACE(data);
    service.Reply("user:emailLogin", FakeService::Ok(data));
    auto r = Run<User::EmailLoginResult>(
        [](auto cb) { User::Instance().User_EmailLogin("me@x.io", "123456", std::move(cb)); });
    ASSERT_TRUE(r && r->success);
    ASSERT_TRUE(server->LoginData());
    EXPECT_EQ(server->LoginData()->email, "me@x.io");
  }
}

// The move happens on the first read of the wallet. The text must arrive unchanged and the plain
// copy must be gone, or the phrase would stay readable in the settings.
TEST_F(NftClientTest, AWalletRecordInPlainSettingsMovesToTheProtectedStore) {
  const std::string text = R"({"success":true,"data":{"walletAddress":"0xA","words":"one two"}})";
  // Written directly to the settings, past the client, to set up the state before the move.
  engine::StoredSettings::SetString(NFT::NFTServer::kWalletKey, text);
  ASSERT_TRUE(server->WalletData());
  EXPECT_EQ(server->WalletData()->data->words, "one two");
  EXPECT_FALSE(engine::StoredSettings::HasKey(NFT::NFTServer::kWalletKey));
  EXPECT_EQ(StoredRecord(), text);
}

TEST_F(NftClientTest, AClearedWalletIsGoneAlsoAfterARestart) {
  ASSERT_TRUE(NFT::NFTServer::StoreWalletRecord(R"({"data":{"words":"a b"}})"));
  // Reading it once makes the client hold the record in memory, so Clear has to drop that copy as
  // well as the stored one.
  ASSERT_TRUE(server->WalletData());
  LogIn();
  server->Clear();
  EXPECT_FALSE(server->WalletData());
  EXPECT_FALSE(server->LoginData());
  EXPECT_FALSE(server->BlanceData());
  // A new process: a new client reads the store again.
  engine::DestroyImmediate(&server->gameObject());
  // From here on the fixture's server pointer refers to a destroyed component, so the client is
  // fetched through Instance again.
  EXPECT_FALSE(NFT::NFTServer::Instance()->WalletData());
  EXPECT_FALSE(StoredRecord());
}

// The host passed with a request decides whether its callback may still run, so a screen that has
// been closed is not called with an answer that comes late.
TEST_F(NftClientTest, ARequestWhoseHostIsGoneNeverCallsBack) {
  LogIn();
  NetTestHost* screen = engine::GameObject::Create("Screen")->AddComponent<NetTestHost>();
  int calls = 0;
  User::Instance().User_Profile([&](auto) { ++calls; }, screen);
  engine::Destroy(&screen->gameObject());
  // A second request on the client itself marks when the first would have been answered.
  bool second = false;
  // Sent without a host argument, so the destroyed screen has no bearing on it.
  User::Instance().User_Profile([&](auto) { second = true; });
  ASSERT_TRUE(StepUntil(world, [&] { return second; }));
  // Ten more frames catch a first answer that arrives after the second one.
  world.StepFrames(10, 1 / 60.f);
  EXPECT_EQ(calls, 0);
}

// A retry tapped while a level start's login is out sends nothing more and hears that login's
// answer, instead of being told at once that there is no login.
TEST_F(NftClientTest, ASecondLoginAskedForWhileOneIsOutWaitsForItsAnswer) {
  const std::string kept =
      std::string(R"({"code":"0","msg":"","success":true,"data":{"walletAddress":"0xOLD","words":")") +
      FakeService::kWords + R"("}})";
  for (bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "accepted" : "refused");
    // The accepted round leaves a login behind, and with that still held the refused round would
    // have no reason to send anything.
    server->Clear();
    ASSERT_TRUE(NFT::NFTServer::StoreWalletRecord(kept));
    service.Reply("wallet:login", accepted ? FakeService::Ok(std::string(R"({"token":")") + FakeService::kToken + R"("})")
                                           : FakeService::Failed("busy"));
    // The service takes the request but keeps the answer back, which holds the login open for as
    // long as the test needs.
    service.Hold("wallet:login");
    const int before = service.count("wallet:login");
    std::vector<bool> heard;
    NFT::start_up::KeepLoggedIn([&](bool ok) { heard.push_back(ok); });
    // Comes before any frame is stepped, so the first login cannot have been answered yet.
    NFT::start_up::KeepLoggedIn([&](bool ok) { heard.push_back(ok); });
    // The count rises when the request reaches the service, even though its answer is still held.
    ASSERT_TRUE(StepUntil(world, [&] { return service.count("wallet:login") == before + 1; }));
    world.StepFrames(5, 1 / 60.f);
    // An early answer to the second caller, good or bad, would show up here.
    EXPECT_TRUE(heard.empty());
    service.Release("wallet:login");
    ASSERT_TRUE(StepUntil(world, [&] { return heard.size() == 2; }));
    // A refusal must reach both callers too, so that neither is left waiting.
    EXPECT_EQ(heard, (std::vector<bool>{accepted, accepted}));
    EXPECT_EQ(service.count("wallet:login"), before + 1);
  }
}

// The default root is left out as well, so no NFT_Config can be found anywhere.
TEST_F(NftClientTest, AMissingSettingsResourceLogsOneErrorAndTheCheckSaysFalse) {
  TempDir empty;
  UseRoots({empty.path()});
  LogCapture log;
  // Starts empty, so a check that did not call back is told apart from one that said false: an
  // empty optional does not equal false.
  std::optional<bool> result;
  NFT::start_up::Check([&](bool ok) { result = ok; });
  EXPECT_EQ(result, false);
  int errors = 0;
  // Counts errors alone. The single one must name the resource, so a reader of the log can tell
  // which file to supply.
  for (const auto& l : log.lines())
    if (l.level == engine::LogLevel::Error) {
      ++errors;
      EXPECT_NE(l.text.find("NFT_Config"), std::string::npos);
    }
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(service.requests().empty());
}

// No frame is stepped, so a callback put off to a later frame would fail here; a caller may go on
// straight after the call.
TEST_F(NftClientTest, GameResultWithoutLoginCallsBackBeforeItReturns) {
  bool called = false;
  NFT::start_up::GameResult([&] { called = true; });
  EXPECT_TRUE(called);
}

// Qualities outside 0 to 6 give "?" instead of failing, which covers both the default of -1 and
// values a newer service might send.
TEST(NftRecordsTest, HippoNamesAndIds) {
  struct Case {
    int64_t quality;
    const char* name;
  } qualities[] = {{0, "free"}, {1, "common"}, {5, "legend"}, {6, "mythology"}, {7, "?"}, {-1, "?"}};
  for (const Case& c : qualities) {
    NFTS::NFTSData h;
    h.quality = c.quality;
    EXPECT_EQ(h.QualityName(), c.name) << c.quality;
  }
  EXPECT_EQ(NFTS::NFTSData{}.QualityName(), "?");  // the default quality

  // The displayed number is the first usable one of the personalised token id, the token number
  // and the record's id. Zero counts as not set, so with both token numbers at 0 the name falls
  // back to "#42", and text that cannot be parsed is treated like no personalisation.
  struct IdCase {
    const char* name;
    int nftId;
    std::optional<std::string> personalized;
    const char* idName;
  } ids[] = {
      {"no token: the id", 0, std::nullopt, "#42"},
      {"a token number", 7, std::nullopt, "#7"},
      {"a personalised token id wins", 7, R"({"tokenId":1001})", "#1001"},
      {"a personalised token id of 0 does not", 0, R"({"tokenId":0})", "#42"},
      {"unreadable personalisation", 7, "{oops", "#7"},
  };
  for (const IdCase& c : ids) {
    SCOPED_TRACE(c.name);
    NFTS::NFTSData h;
    h.id = 42;
    h.nftId = c.nftId;
    h.personalized = c.personalized;
    EXPECT_EQ(h.IDName(), c.idName);
  }

  // Unlike IDName, ID goes by presence: a token address replaces the id as soon as it is set, and
  // an empty one gives an empty result and no fallback to 42.
  NFTS::NFTSData h;
  h.id = 42;
  EXPECT_EQ(h.ID(), "42");
  h.tokenAddress = "";
  EXPECT_EQ(h.ID(), "");  // present, even when empty
  h.tokenAddress = "0xT";
  EXPECT_EQ(h.ID(), "0xT");
}

// The properties arrive as a JSON text inside a JSON string, hence the escaped quotes, and are
// parsed when HipposProperties is asked for them. Both levels fill absent fields with defaults.
TEST(NftRecordsTest, HippoRecordsMapWithTheirDefaultsAndWriteBackTheirPersonalisation) {
  auto list = engine::JsonMap::Read<NFTS::NFTSMyHipposResult>(
      R"({"success":true,"data":[{"id":3,"properties":"{\"efficiency\":[1,5],\"health\":30}"}]})");
  // The size is checked before at(0) is used below.
  ASSERT_TRUE(list && list->data && list->data->size() == 1);
  NFTS::NFTSData h = list->data->at(0);
  EXPECT_EQ(h.quality, -1);
  EXPECT_EQ(h.type, -1);
  EXPECT_EQ(h.createTime, -1);
  EXPECT_FALSE(h.name);
  ASSERT_TRUE(h.HipposProperties());
  EXPECT_EQ(h.HipposProperties()->efficiency, (std::vector<int64_t>{1, 5}));
  EXPECT_EQ(h.HipposProperties()->healthStart, -1);
  EXPECT_FALSE(h.HipposPersonalized());
  NFTS::HipposPersonalized p;
  p.avatar = "a1";
  p.tokenId = 9;
  // Stores the personalisation back in the record itself, so it has to survive being written as
  // JSON and read again.
  h.SetHipposPersonalized(p);
  auto again = engine::JsonMap::Read<NFTS::NFTSData>(engine::JsonMap::Write(h));
  ASSERT_TRUE(again);
  ASSERT_TRUE(again->HipposPersonalized());
  EXPECT_EQ(again->HipposPersonalized()->tokenId, 9);
  // The new token id wins over the record's own id of 3.
  EXPECT_EQ(again->IDName(), "#9");
}

// Separators go by position and not by whether anything has been written yet, so two empty ids
// still give one comma. No ids give an empty string, which leads to the bare "ids=" in the form
// test above.
TEST(NftRecordsTest, IdsJoinWithCommasBetweenThem) {
  EXPECT_EQ(Withdraw::JoinIds({}), "");
  EXPECT_EQ(Withdraw::JoinIds({"a"}), "a");
  EXPECT_EQ(Withdraw::JoinIds({"a", "b", "c"}), "a,b,c");
  EXPECT_EQ(Withdraw::JoinIds({"", ""}), ",");
}

}  // namespace
