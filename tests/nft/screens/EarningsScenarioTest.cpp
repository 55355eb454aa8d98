// The earnings of won levels against the real NFT service: a fresh player whose bot makes a
// wallet and plays, what the service pays and what the screen shows, a spent stamina and the
// potion bought with granted VXT.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/net/CredentialStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "src/core/User.h"
#include "src/game/Bot.h"
#include "src/game/BotNftHub.h"
#include "src/game/GameMain.h"
#include "src/nft/api/Game.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/NFTFormat.h"
#include "src/nft/screens/NFT_BuyStamina.h"
#include "src/nft/screens/NFT_Result.h"
#include "tests/common/BootedGame.h"
#include "tests/engine/net/LoopbackServer.h"
#include "tests/nft/NftFixture.h"

namespace {

using engine::CredentialStore;
using NFT::NFT_Result;

struct PlayedGame {
  nft_test::RealService service{{"--level-seconds", "0"}};
  std::unique_ptr<testing_support::BootedGame> g;
  Bot* bot = nullptr;

  void Boot() {
    CredentialStore::SetBackend(CredentialStore::Backend::File);
    GameConfig c;
    c.resources = {service.client()};
    g = std::make_unique<testing_support::BootedGame>(c);
    bot = Bot::Create();
  }
  ~PlayedGame() {
    g.reset();
    CredentialStore::SetBackend(CredentialStore::Backend::Auto);
  }
  bool StepUntil(const std::function<bool()>& done, float seconds) {
    return net_test::StepUntil(*g->world, done, static_cast<int>(seconds * 60));
  }
  template <class R>
  std::optional<R> Call(const std::function<void(NFT::ResultCallback<R>)>& start) {
    return nft_test::AwaitReply<R>([&](const std::function<bool()>& done, float s) { return StepUntil(done, s); }, start);
  }
  double Vxt() {
    auto r = Call<NFT::API::Withdraw::WithdrawAssetsBalanceResult>(
        [](auto cb) { NFT::API::Withdraw::Instance().Withdraw_AssetsBalance(cb); });
    if (r && r->data)
      for (const auto& b : *r->data)
        if (b.assetsType == "VXT") return NFT::Format::ParseDouble(b.balance).value_or(-1);
    return -1;
  }
  static NFT_Result* Result() { return NFT::NFTScreenBase::Find<NFT_Result>(); }
};

TEST(NftEarningsScenario, AWinEarnsWhatTheServicePaysAndAPotionBringsBackTheSpentStamina) {
  PlayedGame p;
  if (!p.service.up()) GTEST_SKIP() << "nft-service is not built here";
  p.Boot();
  // The bot creates a wallet, claims the welcome gift and reaches the game.
  ASSERT_TRUE(p.StepUntil([] { return NFT::NFTServer::Instance()->LoginData().has_value(); }, 60));
  const std::string address = NFT::NFTServer::Instance()->LoginData()->walletAddress;
  // The bot's visit to the hub claims the day's check-in before it plays.
  ASSERT_TRUE(p.StepUntil([] { return BotNftHub::Visited(); }, 30));
  const double before = p.Vxt();
  ASSERT_GE(before, 0);

  // Level 1 won: the screen shows what the service paid, the skip leads to level 2.
  ASSERT_TRUE(p.StepUntil([] { return PlayedGame::Result() && PlayedGame::Result()->earned(); }, 120));
  const int64_t earned = *PlayedGame::Result()->earned();
  EXPECT_GE(earned, 20) << "the welcome hippo earns 20 to 50";
  EXPECT_LE(earned, 50);
  ASSERT_TRUE(p.StepUntil([] { return !PlayedGame::Result() && User::Instance()->Data().level == 2; }, 10));
  EXPECT_DOUBLE_EQ(p.Vxt(), before + static_cast<double>(earned));
  ASSERT_FALSE(p.bot->results().empty());
  EXPECT_EQ(p.bot->results().back().earned, earned);

  // Stamina spent (the service's rule: one point per payout).
  std::string code;
  for (int i = 0; i < 20 && code != "SD072"; ++i) {
    auto r = p.Call<NFT::API::Game::GameEarnedCalculationResult>(
        [](auto cb) { NFT::API::Game::Instance().Game_EarnedCalculation(cb); });
    ASSERT_TRUE(r);
    code = r->success ? "" : r->code;
  }
  ASSERT_EQ(code, "SD072");

  // Level 2 won without stamina: the person looks at the screen instead of skipping it.
  ASSERT_TRUE(p.StepUntil([] { return PlayedGame::Result() != nullptr; }, 120));
  p.bot->SetEnabled(false);
  NFT_Result* r = PlayedGame::Result();
  ASSERT_TRUE(p.StepUntil([&] { return r->ResultTypes[0]->activeSelf(); }, 10)) << "the stamina potion offer";
  EXPECT_FALSE(r->earned());

  ASSERT_EQ(p.service.Admin("grant " + address + " VXT 5000"), 0);
  r->ReplenishStaminaBtn->Press();
  auto* buy = NFT::NFTScreenBase::Find<NFT::NFT_BuyStamina>();
  ASSERT_TRUE(buy);
  ASSERT_TRUE(p.StepUntil([&] { return buy->productData().has_value(); }, 10));
  buy->BuyBtn->Press();
  ASSERT_TRUE(p.StepUntil([] { return !NFT::NFTScreenBase::Find<NFT::NFT_BuyStamina>(); }, 10)) << "bought";
  p.bot->SetEnabled(true);

  // The skip goes on to level 3, whose win earns again.
  ASSERT_TRUE(p.StepUntil([] { return !PlayedGame::Result(); }, 20));
  ASSERT_TRUE(p.StepUntil([] { return PlayedGame::Result() && PlayedGame::Result()->earned(); }, 120));
  EXPECT_GE(*PlayedGame::Result()->earned(), 20);
  ASSERT_TRUE(p.StepUntil([] { return User::Instance()->Data().level == 4; }, 10));
}

// Each line of a balance run names what the earnings screen showed for that level.
TEST(NftEarningsScenario, PlayLevelsLinesCarryTheEarnedAmounts) {
  nft_test::RealService service{{"--level-seconds", "0"}};
  const char* build = std::getenv("CHASERUN_BUILD_DIR");
  if (!service.up() || !build) GTEST_SKIP() << "nft-service or the game is not built here";
  testing_support::TempDir data;
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 \"" + (std::filesystem::path(build) / "chaserun").string() +
                    "\" --headless --bot --play-levels 1-2 --resources \"" + service.client().string() +
                    "\" --data-dir \"" + data.path().string() + "\" 2>/dev/null";
  FILE* out = popen(cmd.c_str(), "r");
  ASSERT_TRUE(out);
  std::string text;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  EXPECT_EQ(pclose(out), 0);
  std::istringstream lines(text);
  int seen = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("{\"level\":", 0) != 0) continue;
    SCOPED_TRACE(line);
    ++seen;
    size_t at = line.find("\"earned\":");
    ASSERT_NE(at, std::string::npos);
    int earned = std::atoi(line.c_str() + at + 9);
    EXPECT_GE(earned, 20) << "the welcome hippo earns 20 to 50 per won level";
    EXPECT_LE(earned, 50);
  }
  EXPECT_EQ(seen, 2);
}

}  // namespace
