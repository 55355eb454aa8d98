// The game's NFT client (src/nft/api) against the real service on 127.0.0.1 (SQLite, a fresh
// data folder): every path word the client sends, with the texts its screens produce, each
// reply read into the client's record and compared with what the service stored. The field
// names are written once on each side (the client's Map functions, the service's operations);
// this is where they meet, so a field renamed on either side fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/net/CredentialStore.h"
#include "engine/net/JsonMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "service/Crypto.h"
#include "service/Economy.h"
#include "service/Pictures.h"
#include "service/chain/Contracts.h"
#include "service/chain/DevChain.h"
#include "service/ops/Routes.h"
#include "src/core/UIRoot.h"
#include "src/nft/api/Config.h"
#include "src/nft/api/Game.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTS.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/Other.h"
#include "src/nft/api/Shop.h"
#include "src/nft/api/Tasks.h"
#include "src/nft/api/User.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_Transfer.h"
#include "src/nft/screens/NFT_TransferConfirm.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/net/LoopbackServer.h"
#include "tests/service/ServiceHarness.h"

namespace {

using namespace NFT::API;
using nftservice::FormatAmount;
using nftservice::kUsdcDecimals;
using service_test::Harness;

// Path words the service answers that the client has no operation for.
const std::set<std::string> kNotSentByTheClient = {"game:rewardRecords"};

// The fixture starts the service with these rules, and ExpectLogin and the e-mail steps call
// Options() again to work out the times they expect. A rule changed for one fixture alone would
// therefore make those expectations disagree with the running service.
nftservice::ServiceOptions Options() {
  nftservice::ServiceOptions o;
  // 400 days are 34,560,000 seconds. In milliseconds, the unit of the token rows, that is
  // 34,560,000,000, which no longer fits 32 bits.
  o.rules.tokenSeconds = 400LL * 24 * 3600;  // the test turns the clock by days
  return o;
}

// Members are destroyed in reverse order: the world goes first, then the temporary folder, then
// the service. TearDown has run before that, so the settings file is closed by the time its folder
// is removed.
struct Contract : ::testing::Test {
  explicit Contract(nftservice::ServiceOptions o = Options()) : h(std::move(o)) {}
  Harness h;
  testing_support::TempDir data;
  engine::World world;
  // The player whose rows the queries look up. It stays 0 until the wallet:register step or a
  // transfer case sets it, and Balance reads it on each call.
  long long user = 0;
  // The words that registration returned, kept because wallet:login sends them back to reach the
  // same player.
  std::string words;

  // The roots come first, so that whatever reads a resource or the configuration afterwards sees
  // the service's overlay. Settings and credentials both go to this test's own folder.
  void SetUp() override {
    // The client reads the overlay the service wrote: its address, registration key and authority.
    UseRoots({h.dir() / "client", engine::Resources::DefaultRoot()});
    engine::StoredSettings::Open(data.path());
    engine::CredentialStore::SetBackend(engine::CredentialStore::Backend::File);
    engine::CredentialStore::SetDataFolder(data.path());
    UIRoot::Instance();
  }
  // Roots, settings and the credential backend are shared by the whole process, so each is put
  // back for the next test. GoogleTest calls this after a fatal failure too.
  void TearDown() override {
    engine::StoredSettings::Close();
    UseRoots({engine::Resources::DefaultRoot()});
    engine::CredentialStore::SetBackend(engine::CredentialStore::Backend::Auto);
  }
  // The three calls belong together: the resource cache and NFTConfig may still hold what was read
  // from the former roots, and without the clear and the reset the client could go on talking to
  // an earlier test's service.
  static void UseRoots(std::vector<std::filesystem::path> roots) {
    engine::Resources::SetRoots(std::move(roots));
    engine::Resources::ClearCache();
    NFT::NFTConfig::Reset();
  }
  // The limit is counted in frames at 60 a second, so the default 10 seconds allow 600 frames. The
  // result is false when the limit passes first, and callers have to check it.
  bool StepUntil(const std::function<bool()>& done, float seconds = 10) {
    return net_test::StepUntil(world, done, static_cast<int>(seconds * 60));
  }
  // Starts a client operation and steps frames until it calls back.
  template <class R>
  R Run(const std::function<void(NFT::ResultCallback<R>)>& start) {
    // Kept apart from `out` because an unreadable reply calls back with an empty optional: only
    // the flag tells "answered, but unreadable" from "not answered yet".
    bool done = false;
    std::optional<R> out;
    start([&](std::optional<R> r) {
      out = std::move(r);
      done = true;
    });
    // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and this
    // function has to return an R. After a timeout or an unreadable reply the caller gets a
    // default-built R and goes on.
    EXPECT_TRUE(StepUntil([&] { return done; }));
    EXPECT_TRUE(out.has_value()) << "no readable reply";
    return out.value_or(R{});
  }
  // Gives the first row only, so a query that can match several rows has to order them itself.
  // With no row the test is marked failed and an empty row comes back, which keeps the caller's
  // field comparisons from indexing into nothing.
  nftservice::DbRow Stored(const std::string& sql, const nftservice::DbParams& params = {}) {
    // Asks the service's store directly instead of going through the network, so the expected
    // value does not pass through the code that writes or reads replies.
    nftservice::DbResult r = h.service().store().Exec(sql, params);
    EXPECT_FALSE(r.empty()) << sql;
    return r.empty() ? nftservice::DbRow{} : r[0];
  }
  // Formats the current player's stored amount as the client shows it: 2500000 millionths of USDC
  // read "2.5". A missing row counts as 0, so an account that was never credited reads "0".
  std::string Balance(const std::string& account, const std::string& asset) {
    nftservice::DbResult r = h.service().store().Exec(
        "SELECT amount FROM balances WHERE user_id = $1 AND account = $2 AND asset = $3", {user, account, asset});
    return FormatAmount(r.empty() ? 0 : r[0].Int("amount"), nftservice::AssetDecimals(asset));
  }
  // The mailbox file holds one JSON object per line and the newest mail is last. A code must have
  // been sent before this is called: with no line to read, the JSON parser throws.
  std::string LastMailedCode() {
    std::ifstream in(nftservice::MailboxFile(h.dir()));
    std::string line, last;
    while (std::getline(in, line)) last = line;
    // The match keeps iterators into `body`, so `body` is a named string that lives until the code
    // has been copied out.
    std::smatch m;
    std::string body = nlohmann::json::parse(last)["body"];
    // Takes the first six digits in a row. Without a match the test fails here and the returned
    // code is empty.
    EXPECT_TRUE(std::regex_search(body, m, std::regex("([0-9]{6})")));
    return m[1].str();
  }
  // The login record the client holds matches the token row and the player's row.
  template <class D>
  void ExpectLogin(const D& d) {
    // The token table is searched by the SHA-256 of the token, so the token from the reply is
    // hashed before the lookup.
    nftservice::DbRow t = Stored("SELECT user_id, created, expires FROM tokens WHERE hash = $1",
                                 {nftservice::DbBytes{nftservice::Sha256(d.token)}});
    EXPECT_EQ(d.userId, t.Int("user_id"));
    EXPECT_EQ(d.loginTime, t.Int("created"));
    // Both parts are in milliseconds, so the rule is added to the creation time as it is.
    EXPECT_EQ(d.refreshTime, t.Int("created") + Options().rules.refreshAfterMs);
    // The reply counts seconds while the row holds milliseconds: 34,560,000 seconds times 1000
    // must equal the 34,560,000,000 between created and expires.
    EXPECT_EQ(d.expiresIn * 1000, t.Int("expires") - t.Int("created"));
    // Looks the player up by the id in the reply, not by the fixture's `user`. That lets the check
    // serve registration, where `user` is not set yet, and wallet:create, which makes a second
    // player.
    nftservice::DbRow u = Stored("SELECT address, name FROM users WHERE id = $1", {d.userId});
    EXPECT_EQ(d.walletAddress, u.Str("address"));
    EXPECT_EQ(d.userName, u.Str("name"));
  }
};

// Returns a reference into the result, so the caller must keep the result in a named variable for
// as long as it uses the reference. When the reply has no data the function-local static stands
// in, one for each T, because a reference to an ordinary local would dangle.
template <class T>
const T& Data(const NFT::ServiceResult<T>& r) {
  EXPECT_TRUE(r.success) << r.code << " " << r.msg;
  static const T none{};
  return r.data ? *r.data : none;
}

// The steps form one long session and their order matters. Registration supplies the player and
// the words, the mailed code serves the binding, the exchange pays for the withdrawals, and the
// withdrawal ids feed the last two withdraw steps. A new step has to go where the state it needs
// already exists and where it does not upset the exact balances checked later.
TEST_F(Contract, EveryPathWordTheClientSendsReadsIntoItsRecordWithTheValuesTheServiceStored) {
  // Ids returned by the buying and withdrawing steps, which later steps use to ask for or
  // recognise the same records.
  std::vector<std::string> orderIds, withdrawIds;
  std::string hippoId, secondHippo;
  // `word` must be spelled exactly as in the service's route table, since the end of the test
  // compares the two sets. `check` returns nothing, which is what allows ASSERT macros inside the
  // lambdas.
  struct Step {
    const char* word;
    std::function<void()> check;
  };
  const std::vector<Step> steps = {
      {"server:status",
       [&] {
         auto r = Run<Other::ServerStatusResult>([](auto cb) { Other::Instance().Server_Status(cb); });
         EXPECT_EQ(Data(r).status, "running");
         EXPECT_EQ(Data(r).version, 1);
         EXPECT_EQ(Data(r).forceUpdateMinVersion, 0);
       }},
      {"wallet:register",
       [&] {
         auto r = Run<Wallet::WalletRegisterResult>(
             [](auto cb) { Wallet::Instance().Wallet_Register(NFT::NFTConfig::Id(), cb); });
         const auto& d = Data(r);
         ExpectLogin(d);
         user = d.userId;
         words = d.words.value_or("");
         // Eleven spaces between words make twelve words.
         EXPECT_EQ(std::count(words.begin(), words.end(), ' '), 11);
         // The id sent at registration has to come back out of the player's own row.
         EXPECT_EQ(Stored("SELECT gid FROM users WHERE id = $1", {user}).Int("gid"), NFT::NFTConfig::Id());
       }},
      {"wallet:login",
       [&] {
         auto r = Run<Wallet::WalletLoginResult>([&](auto cb) { Wallet::Instance().Wallet_Login(words, cb); });
         ExpectLogin(Data(r));
         // The same words must lead to the player who registered, not to a new one.
         EXPECT_EQ(Data(r).userId, user);
         // The client has to keep the login it was given. This is an ASSERT because the next line
         // dereferences it.
         ASSERT_TRUE(NFT::NFTServer::Instance()->LoginData());
         EXPECT_EQ(NFT::NFTServer::Instance()->LoginData()->token, Data(r).token);
       }},
      {"wallet:refreshToken",
       [&] {
         // Copied before the call, because the refresh replaces the login record that this string
         // is read from.
         std::string old = NFT::NFTServer::Instance()->LoginData()->token;
         // Moves the service's clock on by one minute, so that a reply which merely repeated the
         // first token's times would not match the new row.
         h.Advance(60000);
         auto r = Run<Wallet::WalletRefreshTokenResult>([](auto cb) { Wallet::Instance().Wallet_RefreshToken(cb); });
         ExpectLogin(Data(r));
         EXPECT_NE(Data(r).token, old);
         EXPECT_EQ(NFT::NFTServer::Instance()->LoginData()->token, Data(r).token);
         // A refresh replaces the token instead of adding one: the old token's row must be gone.
         EXPECT_TRUE(h.service()
                         .store()
                         .Exec("SELECT user_id FROM tokens WHERE hash = $1", {nftservice::DbBytes{nftservice::Sha256(old)}})
                         .empty());
       }},
      {"user:profile",
       [&] {
         auto r = Run<User::UserProfileResult>([](auto cb) { User::Instance().User_Profile(cb); });
         EXPECT_EQ(Data(r).avatar, Stored("SELECT avatar FROM users WHERE id = $1", {user}).Str("avatar"));
       }},
      {"user:modifyName",
       [&] {
         // The accent, spaces, ampersand and plus are characters that a form or URL encoding has
         // to escape. A slip on either side would store a shortened name, or a space in place of
         // the plus.
         const std::string name = "Ana María & Co+1";  // as typed on the profile screen
         auto r = Run<User::ModifyNameResult>([&](auto cb) { User::Instance().User_ModifyName(name, cb); });
         EXPECT_EQ(Data(r), 1);
         EXPECT_EQ(Stored("SELECT name FROM users WHERE id = $1", {user}).Str("name"), name);
       }},
      {"user:avatarList",
       [&] {
         auto r = Run<User::UserAvatarListResult>([](auto cb) { User::Instance().User_AvatarList(cb); });
         // An ASSERT, because the lines below index the list. Position 2 counts from zero and
         // holds the avatar with id "3", the one user:setAvatar picks next.
         ASSERT_EQ(Data(r).size(), static_cast<size_t>(nftservice::kAvatarCount));
         EXPECT_EQ(Data(r)[2].id, "3");
         EXPECT_EQ(Data(r)[2].avatar, "avatar_3.png");
       }},
      {"user:setAvatar",
       [&] {
         auto r = Run<User::UserSetAvatarResult>([](auto cb) { User::Instance().User_SetAvatar("3", cb); });
         // Compared with the row and with the fixed file name, so a wrong value that was both
         // stored and returned would still be noticed.
         EXPECT_EQ(Data(r), Stored("SELECT avatar FROM users WHERE id = $1", {user}).Str("avatar"));
         EXPECT_EQ(Data(r), "avatar_3.png");
       }},
      {"user:sendVerifyCode",
       [&] {
         // The capitals and the plus are there for the next step, which expects the stored address
         // in lower case with its plus intact.
         auto r = Run<User::SendVerifyCodeResult>(
             [](auto cb) { User::Instance().User_SendVerifyCode("Player+1@Example.com", "BindEmail", cb); });
         // The reply gives the cooldown in seconds, the rule in milliseconds.
         EXPECT_EQ(Data(r).cooldown * 1000, Options().rules.codeCooldownMs);
         EXPECT_EQ(Data(r).status, "true");
       }},
      {"user:bindEmail",
       [&] {
         // Read from the mailbox file as a player would read the mail; the reply to
         // user:sendVerifyCode is not asked for it.
         std::string code = LastMailedCode();
         auto r = Run<User::BindEmailResult>(
             [&](auto cb) { User::Instance().User_BindEmail("Player+1@Example.com", code, cb); });
         EXPECT_EQ(Data(r), 1);
         EXPECT_EQ(Stored("SELECT email FROM users WHERE id = $1", {user}).Str("email"), "player+1@example.com");
       }},
      {"user:emailLogin",
       [&] {
         // This address has already been sent a code, so the clock goes one second past the
         // cooldown before another is requested.
         h.Advance(Options().rules.codeCooldownMs + 1000);
         Run<User::SendVerifyCodeResult>(
             [](auto cb) { User::Instance().User_SendVerifyCode("player+1@example.com", "Login", cb); });
         // Must be read after the second send, because the newest line of the mailbox wins.
         std::string code = LastMailedCode();
         auto r = Run<User::EmailLoginResult>(
             [&](auto cb) { User::Instance().User_EmailLogin("player+1@example.com", code, cb); });
         ExpectLogin(Data(r));
         // Logging in by e-mail has to find the player who bound the address, although the binding
         // was typed with capitals.
         EXPECT_EQ(Data(r).userId, user);
         EXPECT_EQ(Data(r).email, "player+1@example.com");
       }},
      {"wallet:balance",
       [&] {
         // 2,500,000 millionths are 2.5 USDC. The reply is compared both with the formatted row
         // and with that literal, so an error in the shared formatting would show as well.
         nftservice::GrantBalance(h.service().store(), user, "wallet", "USDC", 2500000, h.now());
         auto r = Run<Wallet::WalletBlanceResult>([](auto cb) { Wallet::Instance().Wallet_Balance(cb); });
         // Without this flag a reply that had no USDC row would pass, since the loop would have
         // nothing to compare.
         bool usdc = false;
         for (const auto& b : Data(r))
           if (b.asset == "USDC") {
             usdc = true;
             EXPECT_EQ(b.balance, Balance("wallet", "USDC"));
             EXPECT_EQ(b.balance, "2.5");
           }
         EXPECT_TRUE(usdc);
         // Without a chain there is no native coin to show.
         EXPECT_TRUE(std::none_of(Data(r).begin(), Data(r).end(), [](const auto& b) { return b.native; }));
       }},
      {"wallet:exportKey",
       [&] {
         auto r = Run<Wallet::WalletExportKeyResult>([](auto cb) { Wallet::Instance().Wallet_ExportKey(cb); });
         // The pattern is "0x" and 64 lower-case hex digits, 66 characters in all. A failure
         // prints only the length, which keeps the key out of the test output.
         EXPECT_TRUE(std::regex_match(Data(r), std::regex("0x[0-9a-f]{64}"))) << Data(r).size();
       }},
      {"sys:resourcesUrls",
       [&] {
         auto r = Run<Config::ConfigSysResourcesResult>([](auto cb) { Config::Instance().Config_SysResources(cb); });
         EXPECT_EQ(Data(r).images.hippo, h.service().Origin() + "/pictures");
         EXPECT_EQ(Data(r).images.props, h.service().Origin() + "/pictures");
       }},
      {"game:vpnConfig",
       [&] {
         // Written straight into the table. The client asks for "eu" alone, and the service has to
         // find the row under the prefixed key.
         h.service().store().Exec("INSERT INTO meta (key, value) VALUES ('vpn:eu', 'on')");
         auto r =
             Run<Config::ConfigGameVpnConfigResult>([](auto cb) { Config::Instance().Config_GameVpnConfig("eu", cb); });
         EXPECT_EQ(Data(r), "on");
       }},
      {"nfts:myHippos",
       [&] {
         // With this grant the player owns two hippos, so the list reply is tested with more than
         // one entry. The new one becomes the hippo in use further down.
         secondHippo = std::to_string(nftservice::GrantHippo(h.service().store(), user, 3, h.now()));
         auto r = Run<NFTS::NFTSMyHipposResult>([](auto cb) { NFTS::Instance().NFTS_MyHippos(cb); });
         ASSERT_EQ(Data(r).size(), 2u);
         for (auto hippo : Data(r)) {
           SCOPED_TRACE(hippo.id);
           // The owner is part of the condition, so a hippo that belongs to someone else finds no
           // row and fails.
           nftservice::DbRow s = Stored(
               "SELECT name, level, quality, type, image, avatar, eff_lo, eff_hi, health_days, health_start,"
               " stamina_max, create_time, token_id FROM hippos WHERE id = $1 AND owner = $2",
               {hippo.id, user});
           // A name missing from the reply counts as an empty one, so it matches a row whose name
           // is empty. The image and the avatar are treated the same way.
           EXPECT_EQ(hippo.name.value_or(""), s.Str("name"));
           EXPECT_EQ(hippo.level, s.Int("level"));
           EXPECT_EQ(hippo.quality, s.Int("quality"));
           EXPECT_EQ(hippo.type, s.Int("type"));
           EXPECT_EQ(hippo.image.value_or(""), s.Str("image"));
           EXPECT_EQ(hippo.avatar.value_or(""), s.Str("avatar"));
           EXPECT_EQ(hippo.createTime, s.Int("create_time"));
           const auto& p = hippo.HipposProperties();
           ASSERT_TRUE(p);
           // One pair in the reply stands for two columns, the lower bound first; swapped bounds
           // would fail.
           EXPECT_EQ(p->efficiency, (std::vector<int64_t>{s.Int("eff_lo"), s.Int("eff_hi")}));
           EXPECT_EQ(p->health, s.Int("health_days"));
           EXPECT_EQ(p->stamina, s.Int("stamina_max"));
           EXPECT_EQ(p->healthStart, s.Int("health_start"));
           const auto& personal = hippo.HipposPersonalized();
           // A hippo with no personalised record must have 0 as its token id in the row.
           EXPECT_EQ(personal ? personal->tokenId : 0, s.Int("token_id"));
         }
       }},
      {"game:getUsingHippo",
       [&] {
         auto r = Run<Game::GameGetUsingHippoResult>([](auto cb) { Game::Instance().Game_GetUsingHippo(cb); });
         hippoId = Data(r);
         EXPECT_EQ(hippoId, Stored("SELECT using_hippo FROM users WHERE id = $1", {user}).Str("using_hippo"));
       }},
      {"game:setUsingHippo",
       [&] {
         // From here on the second hippo is the one in use, and game:stamina and game:removeAds
         // look at it.
         auto r = Run<Game::GameSetUsingHippoResult>(
             [&](auto cb) { Game::Instance().Game_SetUsingHippo(secondHippo, cb); });
         EXPECT_EQ(Data(r), secondHippo);
         EXPECT_EQ(Stored("SELECT using_hippo FROM users WHERE id = $1", {user}).Str("using_hippo"), secondHippo);
       }},
      {"game:earnedCalculation",
       [&] {
         // Taken before the call, so the final check measures only what this one earning added.
         std::string before = Balance("spend", "VXT");
         auto r = Run<Game::GameEarnedCalculationResult>([](auto cb) { Game::Instance().Game_EarnedCalculation(cb); });
         // The newest "earn" entry comes first and Stored takes the first row. Reply, ledger entry
         // and change of balance must all give the same number.
         nftservice::DbRow e =
             Stored("SELECT delta FROM ledger WHERE user_id = $1 AND reason = 'earn' ORDER BY id DESC", {user});
         EXPECT_EQ(Data(r), e.Int("delta"));
         EXPECT_EQ(std::stoll(Balance("spend", "VXT")), std::stoll(before) + Data(r));
       }},
      {"game:stamina",
       [&] {
         auto r = Run<Game::GameStaminaResult>([](auto cb) { Game::Instance().Game_Stamina(cb); });
         EXPECT_EQ(Data(r), Stored("SELECT stamina FROM hippos WHERE id = $1", {secondHippo}).Int("stamina"));
       }},
      {"game:removeAds",
       [&] {
         auto r = Run<Game::GameRemoveAdsResult>([&](auto cb) { Game::Instance().Game_RemoveAds(secondHippo, cb); });
         EXPECT_EQ(Data(r), Stored("SELECT ads_removed FROM users WHERE id = $1", {user}).Int("ads_removed"));
       }},
      {"game:buyRemoveAds",
       [&] {
         // Grants the full price, so the purchase does not depend on how much the earlier steps
         // happened to earn.
         nftservice::GrantBalance(h.service().store(), user, "spend", "VXT", nftservice::kRemoveAdsPrice, h.now());
         auto r = Run<Game::GameBuyRemoveAdsResult>([](auto cb) { Game::Instance().Game_BuyRemoveAds(cb); });
         EXPECT_EQ(Data(r), 1);
         EXPECT_EQ(Stored("SELECT ads_removed FROM users WHERE id = $1", {user}).Int("ads_removed"), 1);
       }},
      {"product:list",
       [&] {
         auto r = Run<Shop::ShopProductListResult>([](auto cb) { Shop::Instance().Shop_productList(cb); });
         ASSERT_EQ(Data(r).size(), std::size(nftservice::kProducts));
         // Compared position by position: the reply has to keep the order of the service's product
         // table, and the size check above keeps the index inside both lists.
         for (size_t i = 0; i < Data(r).size(); ++i) {
           const auto& p = Data(r)[i];
           const auto& k = nftservice::kProducts[i];
           EXPECT_EQ(p.productId, k.id);
           EXPECT_EQ(p.productName, k.name);
           EXPECT_EQ(p.price, FormatAmount(k.price, nftservice::AssetDecimals(k.currency)));
           EXPECT_EQ(p.currency, k.currency);
           EXPECT_EQ(p.sku, k.sku);
           EXPECT_EQ(p.image, k.image);
           EXPECT_EQ(p.coolDownTime.duration, 0);
           EXPECT_EQ(p.properties.stamina, k.stamina ? 1 : 0);
         }
       }},
      {"product:buy",
       [&] {
         auto r = Run<Shop::ShopProductBuyResult>([](auto cb) { Shop::Instance().Shop_ProductBuy("1", cb); });
         const auto& d = Data(r);
         nftservice::DbRow o =
             Stored("SELECT id, product_id, price, currency, properties, time, user_id FROM orders WHERE id = $1",
                    {std::stoll(d.orderId.empty() ? "0" : d.orderId)});
         // Kept for trading/orders:my, which must return exactly this order.
         orderIds.push_back(d.orderId);
         EXPECT_EQ(d.productId, o.Str("product_id"));
         EXPECT_EQ(d.userId, o.Int("user_id"));
         EXPECT_EQ(d.createTime, o.Int("time"));
         EXPECT_EQ(d.price, FormatAmount(o.Int("price"), nftservice::AssetDecimals(o.Str("currency"))));
         EXPECT_EQ(d.currency, o.Str("currency"));
         EXPECT_EQ(d.properties, o.Str("properties"));
       }},
      {"trading/orders:my",
       [&] {
         auto r = Run<Shop::ShopTradingOrdersMyResult>([](auto cb) { Shop::Instance().Shop_trading_ordersMy(cb); });
         ASSERT_EQ(Data(r).size(), 1u);
         EXPECT_EQ(Data(r)[0].orderId, orderIds.at(0));
         EXPECT_EQ(Data(r)[0].productId, "1");
       }},
      {"tasks:list",
       [&] {
         auto r = Run<Tasks::TasksListResult>([](auto cb) { Tasks::Instance().Tasks_List(cb); });
         ASSERT_EQ(Data(r).size(), 1u);
         const auto& t = Data(r)[0];
         EXPECT_EQ(t.id, nftservice::kCheckInTaskId);
         // One subtask for each check-in day. The size is asserted first because the loop indexes
         // both the subtasks and the table of rewards.
         ASSERT_EQ(t.subTasks.size(), static_cast<size_t>(nftservice::kCheckInDays));
         for (int d = 0; d < nftservice::kCheckInDays; ++d) {
           ASSERT_EQ(t.subTasks[d].rewards.size(), 1u);
           EXPECT_EQ(t.subTasks[d].rewards[0].amount, std::to_string(nftservice::kCheckInRewards[d]));
           EXPECT_EQ(t.subTasks[d].rewards[0].asset, "VXT");
         }
       }},
      {"tasks:do",
       [&] {
         auto r = Run<Tasks::TasksDoResult>([](auto cb) { Tasks::Instance().Tasks_Do("1", cb); });
         ASSERT_EQ(Data(r).size(), 1u);
         const auto& d = Data(r)[0];
         // This is the player's first check-in, so a single row exists and the amount is the
         // reward of day 0 in the table.
         nftservice::DbRow c = Stored("SELECT id, time FROM checkins WHERE user_id = $1", {user});
         EXPECT_EQ(d.rewardId, c.Str("id"));
         EXPECT_EQ(d.rewardTime, c.Int("time"));
         EXPECT_EQ(d.userId, user);
         EXPECT_EQ(d.amount, std::to_string(nftservice::kCheckInRewards[0]));
         EXPECT_EQ(d.assetsType, "VXT");
       }},
      {"tasks:records",
       [&] {
         auto r = Run<Tasks::TasksRecordsResult>([](auto cb) { Tasks::Instance().Tasks_Records("1", "0", "10", cb); });
         ASSERT_EQ(Data(r).count, 1);
         ASSERT_EQ(Data(r).list.size(), 1u);
         nftservice::DbRow c = Stored("SELECT id, seq, time FROM checkins WHERE user_id = $1", {user});
         EXPECT_EQ(Data(r).list[0].recordId, c.Str("id"));
         // The subtask id in the record is the sequence number stored with the check-in.
         EXPECT_EQ(Data(r).list[0].subId, c.Int("seq"));
         EXPECT_EQ(Data(r).list[0].updateTime, c.Int("time"));
         EXPECT_EQ(Data(r).list[0].taskId, 1);
       }},
      {"assets:balance",
       [&] {
         auto r = Run<Withdraw::WithdrawAssetsBalanceResult>([](auto cb) { Withdraw::Instance().Withdraw_AssetsBalance(cb); });
         // Collects the assets of the reply, so that a missing or an extra one fails; the loop
         // alone would accept an empty list.
         std::set<std::string> seen;
         for (const auto& b : Data(r)) {
           seen.insert(b.assetsType);
           EXPECT_EQ(b.balance, Balance("spend", b.assetsType)) << b.assetsType;
         }
         EXPECT_EQ(seen, (std::set<std::string>{"USDC", "VXT"}));
       }},
      {"assets:exchangeRate",
       [&] {
         auto r = Run<Withdraw::WithdrawAssetsExchangeRateResult>(
             [](auto cb) { Withdraw::Instance().Withdraw_AssetsExchangeRate("VXT", "USDC", cb); });
         // Integer division gives millionths of a USDC for one VXT. The next step shows the size
         // of it: 12,345 VXT become 1,234,500 millionths, so one VXT is worth 100 of them, or
         // "0.0001".
         EXPECT_EQ(Data(r), FormatAmount(nftservice::kUsdcPerDollar / nftservice::kVxtPerDollar, kUsdcDecimals));
       }},
      {"assets:exchange",
       [&] {
         nftservice::GrantBalance(h.service().store(), user, "spend", "VXT", 123456, h.now());
         // Read before the exchange and expected to be "0" below. Only then can the whole balance
         // afterwards be equal to the amount the exchange returned.
         std::string usdc = Balance("spend", "USDC");
         auto r = Run<Withdraw::WithdrawAssetsExchangeResult>(
             [](auto cb) { Withdraw::Instance().Withdraw_AssetsExchange("VXT", "12345", "USDC", cb); });
         EXPECT_EQ(Data(r), "1.2345");
         EXPECT_EQ(Balance("spend", "USDC"), Data(r));
         EXPECT_EQ(usdc, "0");
       }},
      {"withdraw:queryFee",
       [&] {
         auto r = Run<Withdraw::WithdrawQueryFeeResult>(
             [](auto cb) { Withdraw::Instance().Withdraw_QueryFee("USDC", "1.2345", cb); });
         // The fee is worked out from integer millionths, 1,234,500 for the 1.2345 asked about,
         // and comes back as decimal text.
         EXPECT_EQ(Data(r).amount, FormatAmount(nftservice::WithdrawFee(1234500), kUsdcDecimals));
         EXPECT_EQ(Data(r).asset, "USDC");
       }},
      {"withdraw:apply",
       [&] {
         // 0.5 and 0.7345 add up to the 1.2345 that the exchange credited, so both must be
         // accepted and together leave nothing. The zero balance below also shows that no fee is
         // taken on top of the amounts.
         for (const char* amount : {"0.5", "0.7345"}) {
           auto r = Run<Withdraw::WithdrawApplyResult>(
               [&](auto cb) { Withdraw::Instance().Withdraw_Apply("USDC", amount, cb); });
           const auto& d = Data(r);
           nftservice::DbRow w = Stored("SELECT id, user_id, amount, time, status FROM withdrawals WHERE id = $1",
                                        {std::stoll(d.withdrawId.empty() ? "0" : d.withdrawId)});
           withdrawIds.push_back(d.withdrawId);
           EXPECT_EQ(d.amount, w.Int("amount"));  // integer millionths, as documented
           EXPECT_EQ(FormatAmount(d.amount, kUsdcDecimals), amount);
           EXPECT_EQ(d.userId, w.Int("user_id"));
           EXPECT_EQ(d.withdrawTime, w.Int("time"));
           EXPECT_EQ(d.status, w.Int("status"));
           EXPECT_EQ(d.assetsType, "USDC");
         }
         EXPECT_EQ(Balance("spend", "USDC"), "0");
       }},
      {"withdraw:userRecords",
       [&] {
         // Asks for both withdrawals by the ids collected in the previous step. Each record is
         // then matched to its row by its own id, so the order of the reply does not matter.
         auto r = Run<Withdraw::WithdrawUserRecordsResult>(
             [&](auto cb) { Withdraw::Instance().Withdraw_UserRecords(withdrawIds, "", cb); });
         ASSERT_EQ(Data(r).list.size(), 2u);
         for (const auto& rec : Data(r).list) {
           nftservice::DbRow w = Stored("SELECT amount, time, status, unread FROM withdrawals WHERE id = $1",
                                        {std::stoll(rec.withdrawId)});
           // Here the amount is decimal text, "0.5", where withdraw:apply returned the integer
           // 500000 for the same withdrawal.
           EXPECT_EQ(rec.amount, FormatAmount(w.Int("amount"), kUsdcDecimals));
           EXPECT_EQ(rec.withdrawTime, w.Int("time"));
           EXPECT_EQ(rec.status, w.Int("status"));
           EXPECT_EQ(rec.unread, w.Int("unread"));
           EXPECT_EQ(rec.userId, user);
         }
       }},
      {"withdraw:updateUnread",
       [&] {
         auto r = Run<Withdraw::WithdrawUpdateUnreadResult>(
             [&](auto cb) { Withdraw::Instance().Withdraw_UpdateUnread(withdrawIds, "", cb); });
         // The reply counts the records it marked as read, one for each id sent.
         EXPECT_EQ(Data(r), 2);
         // The sum covers all of the player's withdrawals at once and is 0 only when none is still
         // unread.
         EXPECT_EQ(Stored("SELECT SUM(unread) AS n FROM withdrawals WHERE user_id = $1", {user}).Int("n", -1), 0);
       }},
      {"wallet:create",
       [&] {
         // The reply is the login of a new player, so this step stands after those that compare
         // their replies with `user`.
         auto r = Run<Wallet::WalletRegisterResult>([](auto cb) { Wallet::Instance().Wallet_Create(cb); });
         ExpectLogin(Data(r));
         EXPECT_NE(Data(r).userId, user);
         EXPECT_EQ(std::count(Data(r).words->begin(), Data(r).words->end(), ' '), 11);
       }},
  };
  std::set<std::string> walked;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.word);
    s.check();
    walked.insert(s.word);
    // An ASSERT inside a step leaves only that step's lambda, so the loop has to stop by itself.
    // Later steps would otherwise run without the state this one failed to set up.
    if (HasFatalFailure()) return;
  }
  // Comparing the sets finds gaps in both directions: a route that no step walks, and a step whose
  // word the service does not route.
  std::set<std::string> routes;
  for (const auto& route : nftservice::Routes())
    if (!kNotSentByTheClient.count(route.word)) routes.insert(route.word);
  EXPECT_EQ(walked, routes) << "every path word has its row";
  // CheckLedger reports a problem by returning a value, so an empty result is the good one. It
  // runs last, to cover the grants, purchases, exchange and withdrawals of the whole session.
  EXPECT_FALSE(nftservice::CheckLedger(h.service().store()).has_value());
}

// The transfer screens with what a player types or "ALL": the amount the service stores is the
// one the confirm screen showed.
TEST_F(Contract, AmountsReachTheServiceAsTheTransferScreensShowThem) {
  struct Case {
    const char* name;
    long long balance;  // USDC millionths to spend
    const char* typed;  // nullptr: the ALL button
    const char* sent;   // what the confirm screen shows and the service gets
    long long stored;   // the withdrawal's amount; 0: refused, nothing moves
  } cases[] = {
      {"12.345678 with ALL", 12345678, nullptr, "12.345678", 12345678},
      {"12345678 typed", 12345678LL * 1000000, "12345678", "12345678", 12345678LL * 1000000},
      {"0.000001 typed, below the fee", 5000000, "0.000001", "0.000001", 0},
      {"0.1 typed", 5000000, "0.1", "0.1", 100000},
      {"the largest balance with ALL", nftservice::kMaxAmount, nullptr, "1000000000", nftservice::kMaxAmount},
  };
  // Every case gets its own new player, so no balance or withdrawal carries over and a single
  // withdrawal row can only come from the case being run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string token = h.NewPlayer();
    // Only the token is filled in: the client is logged in by hand, without a login request.
    User::EmailLoginData login;
    login.token = token;
    NFT::NFTServer::Instance()->SetLoginData(login);
    // Finds the player behind the new token, so that Balance and the queries below look at this
    // case's rows.
    user = Stored("SELECT user_id FROM tokens WHERE hash = $1", {nftservice::DbBytes{nftservice::Sha256(token)}})
               .Int("user_id");
    nftservice::GrantBalance(h.service().store(), user, "spend", "USDC", c.balance, h.now());
    auto* t = NFT::NFTScreenBase::Open<NFT::NFT_Transfer>();
    ASSERT_TRUE(t);
    // The balance arrives with a reply some frames later. Pressing ALL before it is shown would
    // not send the amount the case expects.
    ASSERT_TRUE(StepUntil([&] { return t->AvailableText->text == Balance("spend", "USDC"); }));
    if (c.typed)
      t->AmountInput->SetText(c.typed);
    else
      t->AllAmountBnt->onClick.Invoke();
    t->TranferBtn->onClick.Invoke();
    // Looked up without stepping a frame, so the confirm screen has to open within the click
    // itself.
    auto* confirm = NFT::NFTScreenBase::Find<NFT::NFT_TransferConfirm>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->TransferText->text, std::string(c.sent) + " USDC");
    ASSERT_TRUE(StepUntil([&] { return !confirm->FeeText->text.empty(); })) << "the fee is quoted";
    confirm->ConfirmBtn->onClick.Invoke();
    // Runs the query again on each call, so the wait below sees the row as soon as the service
    // writes it.
    auto stored = [&] {
      return h.service().store().Exec("SELECT amount FROM withdrawals WHERE user_id = $1", {user});
    };
    if (c.stored) {
      ASSERT_TRUE(StepUntil([&] { return !stored().empty(); }));
      EXPECT_EQ(stored()[0].Int("amount"), c.stored);
      // Exactly the stored amount leaves the balance: 5,000,000 less 100,000 millionths reads
      // "4.9", and ALL leaves "0".
      EXPECT_EQ(Balance("spend", "USDC"), FormatAmount(c.balance - c.stored, kUsdcDecimals));
    } else {
      // A refusal shows up as a tips screen. Waiting for it makes sure the answer has arrived
      // before the checks that nothing was stored or moved.
      ASSERT_TRUE(StepUntil([&] { return NFT::NFTScreenBase::Find<NFT::NFT_QuestionMarkTips>() != nullptr; }));
      EXPECT_TRUE(stored().empty());
      EXPECT_EQ(Balance("spend", "USDC"), FormatAmount(c.balance, kUsdcDecimals));
    }
    // Clears every tips screen, since one left open would satisfy the next refused case's wait at
    // once. The frame after each Close lets the closed screen go before the search is repeated.
    while (auto* tips = NFT::NFTScreenBase::Find<NFT::NFT_QuestionMarkTips>()) {
      tips->Close();
      world.StepFrames(1, 1 / 60.f);
    }
    // The confirm screen may already have closed by itself, so finding none is fine.
    if (auto* left = NFT::NFTScreenBase::Find<NFT::NFT_TransferConfirm>()) left->Close();
    t->Close();
    world.StepFrames(2, 1 / 60.f);
  }
}

// On the development chain, when this machine has it; otherwise the case below is skipped.
nftservice::ServiceOptions OnChain() {
  // Starts from the same rules as the other tests, so only the chain mode can differ. When the
  // development chain is unavailable the mode keeps its default, and the test compares with Off to
  // decide whether to skip.
  nftservice::ServiceOptions o = Options();
  std::string why;
  if (nftservice::chain::DevChainAvailable(nftservice::chain::DefaultChainDir(), &why))
    o.chain.mode = nftservice::settle::ChainOptions::Mode::Dev;
  return o;
}

// A fixture of its own, because the chain mode has to be set before the service starts and the
// Contract test expects a wallet without a native coin.
struct ContractOnChain : Contract {
  ContractOnChain() : Contract(OnChain()) {}
};

// On a chain the wallet's reply has a row for the chain's own coin, which the client reads to the
// last wei, with no dollar value; the rows it read before keep their fields.
TEST_F(ContractOnChain, TheWalletsNativeCoinRowReadsIntoTheClientsRecord) {
  namespace ch = nftservice::chain;
  if (OnChain().chain.mode == nftservice::settle::ChainOptions::Mode::Off) GTEST_SKIP() << "no development chain here";
  auto reg =
      Run<Wallet::WalletRegisterResult>([](auto cb) { Wallet::Instance().Wallet_Register(NFT::NFTConfig::Id(), cb); });
  ASSERT_TRUE(reg.success && reg.data) << reg.msg;
  words = reg.data->words.value_or("");
  ASSERT_TRUE(Run<Wallet::WalletLoginResult>([&](auto cb) { Wallet::Instance().Wallet_Login(words, cb); }).success);
  // The service leaves the chain's RPC address in chain.json, in the same folder as its CA file.
  std::ifstream in(h.service().CaFile().parent_path() / "chain.json");
  ch::RpcClient rpc(nlohmann::json::parse(in)["rpc"].get<std::string>());
  // The balance is set on the chain itself, not in the service's tables. Its 27 digits do not fit
  // a 64-bit integer, so it is parsed from decimal text.
  ch::SetDevBalance(rpc, *ch::NormalAddress(reg.data->walletAddress), *ch::ParseDecimal("123456789012345678901234567"));

  auto r = Run<Wallet::WalletBlanceResult>([](auto cb) { Wallet::Instance().Wallet_Balance(cb); });
  // Indexed by asset, so the checks do not depend on the order of the rows.
  std::map<std::string, Wallet::WalletBlanceData> rows;
  for (const auto& b : Data(r)) rows[b.asset] = b;
  ASSERT_EQ(rows.count("ETH"), 1u);
  EXPECT_TRUE(rows["ETH"].native);
  // One coin is 10 to the 18th wei, so the 27 digits split into nine before the point and eighteen
  // after. A double would lose the last ones, which is why the balance has to stay text.
  EXPECT_EQ(rows["ETH"].balance, "123456789.012345678901234567");
  // Empty means that no dollar value is given, unlike the "0" expected for the two tokens below.
  EXPECT_EQ(rows["ETH"].toUsd, "");
  EXPECT_EQ(rows["ETH"].icon, h.service().Origin() + "/pictures/icon_native.png");
  for (const char* asset : {"VXT", "USDC"}) {
    // Indexing a map adds an empty record for a missing asset, which then fails on its balance, so
    // these two rows need no separate check that they exist.
    EXPECT_FALSE(rows[asset].native) << asset;
    EXPECT_EQ(rows[asset].balance, "0") << asset;
    EXPECT_EQ(rows[asset].toUsd, "0") << asset;
    EXPECT_EQ(rows[asset].icon, h.service().Origin() + "/pictures/icon_" + (asset[0] == 'V' ? "vxt" : "usdc") + ".png");
  }
}

}  // namespace
