// End to end: the game booted headless against the real NFT service, started on a free
// loopback port with a fresh data folder and reached over HTTPS through its own authority.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Inspector.h"
#include "engine/net/CredentialStore.h"
#include "engine/net/JsonMap.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "src/game/GameMain.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/screens/NFT_WalletRegister.h"
#include "tests/common/BootedGame.h"
#include "tests/engine/net/LoopbackServer.h"
#include "tests/nft/NftFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::CredentialStore;
using engine::UISystem;


using nft_test::RealService;

// A booted game on the service's overlay. The file backend is chosen before the boot, and a stored
// record is saved before the test steps any frames through StepUntil.
struct Game {
  std::unique_ptr<testing_support::BootedGame> g;
  explicit Game(const RealService& s, const std::optional<std::string>& storedRecord = std::nullopt) {
    CredentialStore::SetBackend(CredentialStore::Backend::File);
    GameConfig c;
    c.resources = {s.client()};
    g = std::make_unique<testing_support::BootedGame>(c);
    if (storedRecord) {
      EXPECT_TRUE(CredentialStore::SaveNow(NFT::NFTServer::kWalletKey, *storedRecord));
    }
  }
  ~Game() {
    // The game goes first, so its teardown still runs with the file backend.
    g.reset();
    CredentialStore::SetBackend(CredentialStore::Backend::Auto);
  }
  // Counts frames at 60 a second, not wall time: the default 15 seconds is at most 900 steps.
  bool StepUntil(const std::function<bool()>& done, float seconds = 15) {
    return net_test::StepUntil(*g->world, done, static_cast<int>(seconds * 60));
  }
  static bool Shown(const std::string& path) { return UISystem::FindByPath(path) != nullptr; }
  // HasInstance comes first so that Instance is not asked for before there is one.
  static bool HudUp() { return GameMain::HasInstance() && GameMain::Instance()->mainUI(); }
  void Tap(const std::string& path) {
    EXPECT_TRUE(UISystem::Tap(path)) << path;
    g->Frames(1);
  }
};


// Two games run in turn against one service. The first registers a wallet by taps; the second gets
// the record the first one stored and must reach the HUD with no taps at all.
TEST(NftRealService, ANewPlayerCreatesAWalletAndTheNextStartLogsInWithIt) {
  RealService service;
  if (!service.up()) GTEST_SKIP() << "nft-service is not built here";
  std::string record, words, token;
  {
    Game game(service);
    ASSERT_TRUE(game.StepUntil([] { return Game::Shown("NFT_OpenScreen"); }));
    ASSERT_TRUE(game.StepUntil([] { return Game::Shown("NFT_WalletCreate/RegisterBtn"); }));
    game.Tap("NFT_WalletCreate/RegisterBtn");
    ASSERT_TRUE(game.StepUntil([] { return Game::Shown("NFT_WalletRegister/CompleteBtn"); }));
    const auto& wallet = NFT::NFTServer::Instance()->WalletData();
    ASSERT_TRUE(wallet && wallet->data && wallet->data->words);
    // Copied, because wallet refers into the server object while words is still needed for the
    // second game.
    words = *wallet->data->words;
    EXPECT_EQ(std::count(words.begin(), words.end(), ' '), 11) << "twelve words";
    auto* address = UISystem::FindByPath("NFT_WalletRegister/AdressText")->GetComponent<engine::Text>();
    EXPECT_EQ(address->text.rfind("0x", 0), 0u);
    // "0x" and 40 hex digits.
    EXPECT_EQ(address->text.size(), 42u);
    game.Tap("NFT_WalletRegister/CompleteBtn");
    ASSERT_TRUE(game.StepUntil([] { return Game::HudUp(); }));
    // Not the same text as the second start's message below: this one has 陆 where that one has 录.
    // Making them alike would break one of the checks.
    EXPECT_TRUE(game.g->Logged("钱包登陆成功"));
    ASSERT_TRUE(NFT::NFTServer::Instance()->LoginData());
    token = NFT::NFTServer::Instance()->LoginData()->token;
    // Read while this game and its file backend are still in place. If nothing was stored, the
    // empty record makes the second start fail.
    record = CredentialStore::LoadNow(NFT::NFTServer::kWalletKey).value_or("");
    nft_test::ExpectNoSecretsLeft(*game.g, {words, token});
  }
  {
    Game game(service, record);
    ASSERT_TRUE(game.StepUntil([] { return Game::HudUp(); }));
    EXPECT_TRUE(game.g->Logged("钱包登录成功"));
    EXPECT_FALSE(Game::Shown("NFT_WalletCreate"));
    ASSERT_TRUE(NFT::NFTServer::Instance()->LoginData());
    EXPECT_NE(NFT::NFTServer::Instance()->LoginData()->token, token);  // a login of its own
    nft_test::ExpectNoSecretsLeft(*game.g, {words, NFT::NFTServer::Instance()->LoginData()->token});
  }
}

TEST(NftRealService, AStoppedServiceShowsTheStopNoticeAndTheGameStartsWithoutLogin) {
  RealService service;
  if (!service.up()) GTEST_SKIP() << "nft-service is not built here";
  // Set before the game boots, so its first status request already sees the stop.
  ASSERT_EQ(service.Admin("status stop"), 0);
  // With a wallet stored, a login would be possible, so its absence below is due to the stop and
  // not to a missing wallet.
  const std::string record = R"({"success":true,"data":{"walletAddress":"0x1","words":"some stored words"}})";
  Game game(service, record);
  ASSERT_TRUE(game.StepUntil([] { return Game::Shown("NFT_ForceStop/DetailsBtn"); }));
  // The HUD must come within 120 frames while the notice is left untapped.
  ASSERT_TRUE(game.StepUntil([] { return Game::HudUp(); }, 2));
  EXPECT_FALSE(game.g->Logged("钱包已存在，开始钱包登录"));
  EXPECT_FALSE(NFT::NFTServer::Instance()->LoginData());
}

TEST(NftRealService, AMinimumVersionAboveTheGamesShowsTheUpdateNotice) {
  RealService service;
  if (!service.up()) GTEST_SKIP() << "nft-service is not built here";
  ASSERT_EQ(service.Admin("min-version 101"), 0);  // the overlay carries the game's own Version, 100
  // No record is stored, so a start that went on to the wallet step would show NFT_WalletCreate,
  // as in the first test; the last check rules that out.
  Game game(service);
  ASSERT_TRUE(game.StepUntil([] { return Game::Shown("NFT_ForceUpdate/UpdateBtn"); }));
  ASSERT_TRUE(game.StepUntil([] { return Game::HudUp(); }, 2));
  EXPECT_FALSE(Game::Shown("NFT_WalletCreate"));
}

}  // namespace
