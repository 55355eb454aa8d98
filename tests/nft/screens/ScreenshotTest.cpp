// Pictures of the hippo list, the details, the earnings with a counted amount, the wallet opened
// from the earnings under the MREC and the exchange, drawn by the desktop renderer in a virtual
// display. The outer test runs this program again
// under xvfb-run for the inner one, which boots the game, opens each screen over the HUD and
// writes its frame; the outer one then looks at the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/screens/NFT_HipposDetails.h"
#include "src/nft/screens/NFT_HipposImage.h"
#include "engine/ui/Image.h"
#include "src/nft/screens/NFT_HipposItem.h"
#include "src/nft/screens/NFT_HipposList.h"
#include "src/nft/screens/NFT_Result.h"
#include "src/nft/screens/StartUp.h"
#include "src/nft/screens/NFT_Trade.h"
#include "src/nft/screens/NFT_Gift.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/NFT_Renew.h"
#include "src/nft/screens/NFT_BuyStamina.h"
#include "src/nft/screens/NFT_Blance.h"
#include "src/services/Ads.h"
#include "tests/common/Pixels.h"
#include "tests/common/WindowShots.h"
#include "tests/nft/screens/ScreensFixture.h"

namespace nft_screens_test {
namespace {

namespace fs = std::filesystem;
constexpr const char* kShotsEnv = "CHASERUN_NFT_SHOTS";
const char* kShots[] = {"nft_hippo_list",     "nft_hippo_details", "nft_earnings",
                        "nft_exchange",       "nft_gift",          "nft_health_potion",
                        "nft_stamina_potion", "nft_spending_mrec", "nft_wallet_mrec"};

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The inner run: only under the outer test's virtual display.
TEST(NftScreenShotsInXvfb, WriteThePictures) {
  const char* dir = std::getenv(kShotsEnv);
  if (!dir) GTEST_SKIP() << "run by NftScreenShots";
  std::string error;
  auto platform = engine::CreateSdlPlatform(540, 960, true, &error);
  ASSERT_TRUE(platform) << error;

  FakeService service;
  testing_support::TempDir content;
  nft_test::WriteConfig(content, service.BaseUrl(), "");
  const std::string picture = FileText(testing_support::ProjectRoot() / "tests/fixtures/nft/hippo.png");
  service.Reply("sys:resourcesUrls", FakeService::Ok(R"({"images":{"hippo":")" + service.BaseUrl() + R"(pictures"}})"));
  service.Reply("pictures/hippo.png", Response{200, picture, "image/png"});
  std::vector<Hippo> hippos = {
      {.id = 101,
       .type = 1,
       .level = 3,
       .efficiency = {3, 7},
       .health = 30,
       .stamina = 100,
       .healthStart = -1,
       .createTime = -1,
       .avatar = "03020601010204010301020001"},
      {.id = 102,
       .type = 0,
       .level = 1,
       .efficiency = {1, 4},
       .health = 20,
       .stamina = 80,
       .healthStart = -1,
       .createTime = -1,
       .avatar = "05060304020503010403050202"},
      {.id = 103,
       .type = 2,
       .level = 7,
       .efficiency = {5, 12},
       .health = 45,
       .stamina = 150,
       .healthStart = -1,
       .createTime = -1,
       .avatar = "02040702040301020106000403"},
  };
  service.Reply("game:getUsingHippo", FakeService::Ok(R"("101")"));
  service.Reply("nfts:myHippos", FakeService::Ok(HippoList(hippos)));
  service.Reply("game:stamina", FakeService::Ok("64"));
  service.Reply("game:earnedCalculation", FakeService::Ok("1250"));
  service.Reply("assets:balance", FakeService::Ok(R"([{"assetsType":"VXT","balance":"48250","free":"48250"}])"));
  service.Reply("assets:exchangeRate", FakeService::Ok(R"("0.25")"));
  service.Reply("product:list", FakeService::Ok(R"([{"productId":"1","productName":"Potion Of Stamina","price":"500",)"
                                                R"("currency":"VXT","coolDownTime":{"unit":"second","duration":1781}},)"
                                                R"({"productId":"2","productName":"Potion Of Health","price":"2000",)"
                                                R"("currency":"VXT","coolDownTime":{"unit":"","duration":0}}])"));
  service.Reply("wallet:balance", FakeService::Ok(R"([{"asset":"USDC","balance":"2.5","toUsd":"2.5"},)"
                                                  R"({"asset":"VXT","balance":"40000","toUsd":"4"}])"));

  testing_support::HudInWindow game(*platform, content.path(), dir);
  ASSERT_TRUE(game.ready);
  auto step = [&](const std::function<bool()>& done, float seconds) { return game.Step(done, seconds); };
  NFT::API::User::EmailLoginData login;
  login.token = FakeService::kToken;
  NFT::NFTServer::Instance()->SetLoginData(login);
  NFT::NFTServer::WalletRecord record;
  record.success = true;
  record.data.emplace();
  record.data->walletAddress = FakeService::kAddress;
  NFT::NFTServer::Instance()->SetWalletData(record);
  auto shoot = [&](const char* name) { game.Shoot(name); };

  auto* list = NFT::NFTScreenBase::Open<NFT::NFT_HipposList>();
  ASSERT_TRUE(list);
  ASSERT_TRUE(step([&] { return list->AbilityListRoot->children().size() == hippos.size(); }, 5));
  shoot(kShots[0]);

  list->AbilityListRoot->children()[0]->gameObject().GetComponent<NFT::NFT_HipposItem>()->DetailsBtn->Press();
  auto* details = NFT::NFTScreenBase::Find<NFT::NFT_HipposDetails>();
  ASSERT_TRUE(details);
  ASSERT_TRUE(step([&] { return details->Image->Images[0]->gameObject().activeSelf(); }, 5));
  step([] { return false; }, 0.2f);
  shoot(kShots[1]);
  details->Close();
  list->Close();

  NFT::start_up::GameResult([] {});
  auto* result = NFT::NFTScreenBase::Find<NFT::NFT_Result>();
  ASSERT_TRUE(result);
  ASSERT_TRUE(step([&] { return result->RewardText->text == "1250"; }, 5));
  step([] { return false; }, 0.2f);
  shoot(kShots[2]);

  // The wallet from the earnings, while the MREC that a level's end shows is up: both pages.
  MrecAD::Instance()->Show();
  result->WithdrawBtn->Press();
  auto* wallet = NFT::NFTScreenBase::Find<NFT::NFT_Blance>();
  ASSERT_TRUE(wallet);
  ASSERT_TRUE(step([&] { return wallet->AssetsListRoot->children().size() == 1; }, 5));
  shoot(kShots[7]);
  wallet->WalletBtn->Press();
  ASSERT_TRUE(step([&] { return wallet->WalletListRoot->children().size() == 2 &&
                                wallet->HipposRoot->children().size() == hippos.size(); }, 5));
  step([] { return false; }, 0.2f);
  shoot(kShots[8]);
  wallet->Close();
  MrecAD::Instance()->Destroy();
  result->SkipBtn->Press();

  auto* trade = NFT::NFTScreenBase::Open<NFT::NFT_Trade>();
  ASSERT_TRUE(trade);
  ASSERT_TRUE(step([&] { return trade->lock() == 0; }, 5));
  trade->FormInput->SetText("4000");
  shoot(kShots[3]);
  trade->Close();

  auto* gift = NFT::NFTScreenBase::Open<NFT::NFT_Gift>();
  ASSERT_TRUE(gift);
  ASSERT_TRUE(step([&] { return gift->Hippos->TokenText->text == "#101"; }, 5));
  shoot(kShots[4]);
  gift->Close();

  auto* renew = NFT::NFTScreenBase::Open<NFT::NFT_Renew>();
  ASSERT_TRUE(renew);
  ASSERT_TRUE(step([&] { return renew->Hippo->TokenText->text == "#101" && renew->productData(); }, 5));
  EXPECT_EQ(renew->PriceText->text, "Price: 2000 VXT");
  EXPECT_EQ(renew->CoolDownText->text, "Ready to use");
  shoot(kShots[5]);
  renew->Close();

  auto* stamina = NFT::NFTScreenBase::Open<NFT::NFT_BuyStamina>();
  ASSERT_TRUE(stamina);
  ASSERT_TRUE(step([&] { return stamina->BodyText->text.find("from 64 to 100.") != std::string::npos; }, 5));
  EXPECT_EQ(stamina->PriceText->text, "Price: 500 VXT");
  EXPECT_EQ(stamina->CoolDownText->text, "Ready in 29:41");
  shoot(kShots[6]);
}

fs::path BuildDir() {
  const char* d = std::getenv("CHASERUN_BUILD_DIR");
  // Run by hand without a build folder: pictures go to the temporary folder, never the source tree.
  return d ? fs::path(d) : fs::temp_directory_path();
}

using testing_support::CountPixels;
bool Gold(engine::Color c) { return c.r > 0.9f && c.g > 0.7f && c.b < 0.4f; }
bool White(engine::Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }
bool Cyan(engine::Color c) { return c.r < 0.45f && c.g > 0.75f && c.b > 0.85f; }
bool Green(engine::Color c) {
  return std::abs(c.r - 0.18f) < 0.09f && std::abs(c.g - 0.8f) < 0.09f && std::abs(c.b - 0.44f) < 0.09f;
}
bool Purple(engine::Color c) { return c.r > 0.45f && c.r < 0.7f && c.g < 0.5f && c.b > 0.9f; }
bool Bright(engine::Color c) { return Green(c) || Purple(c) || Gold(c); }
// The window is 540 x 960 for the 720 x 1280 reference layout.
int Px(float units) { return static_cast<int>(units * 0.75f); }

TEST(NftScreenShots, TheListTheDetailsTheEarningsAndTheExchangeAsAPlayerSeesThem) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  std::vector<std::shared_ptr<engine::Texture>> shots;
  std::string error;
  ASSERT_TRUE(ShotsInXvfb(kShotsEnv, BuildDir() / "nft_screens_shots", "NftScreenShotsInXvfb",
                          {std::begin(kShots), std::end(kShots)}, shots, error))
      << error;
  // The gold title ribbon of the list and the hippo cards below it.
  EXPECT_GT(CountPixels(*shots[0], Px(80), Px(60), Px(640), Px(160), Gold), 2000) << "list ribbon";
  // The details: the downloaded picture's gold hippo fills the middle of its panel.
  EXPECT_GT(CountPixels(*shots[1], Px(200), Px(250), Px(520), Px(600), Gold), 10000) << "details picture";
  // The earnings: the counted amount in gold beside the coin.
  EXPECT_GT(CountPixels(*shots[2], Px(200), Px(330), Px(560), Px(450), Gold), 500) << "earned amount";
  // The exchange: white amounts and captions on the panel.
  EXPECT_GT(CountPixels(*shots[3], Px(100), Px(250), Px(620), Px(900), White), 1500) << "exchange texts";
  // The gift and the health potion show the card of the hippo in use: its gold picture frame.
  EXPECT_GT(CountPixels(*shots[4], Px(150), Px(420), Px(360), Px(640), Gold), 1000) << "gift card";
  EXPECT_GT(CountPixels(*shots[5], Px(150), Px(160), Px(330), Px(340), Gold), 1000) << "potion card";
  // The stamina potion: the gold price beside the bottle, the cyan cool-down under the body, and
  // BUY whole above the MREC's top (780 units).
  EXPECT_GT(CountPixels(*shots[6], Px(310), Px(230), Px(610), Px(290), Gold), 300) << "price";
  EXPECT_GT(CountPixels(*shots[6], Px(80), Px(498), Px(640), Px(546), Cyan), 300) << "cool-down";
  EXPECT_GT(CountPixels(*shots[6], Px(215), Px(632), Px(505), Px(640), Green), Px(290) * Px(8) * 9 / 10) << "BUY's top";
  EXPECT_GT(CountPixels(*shots[6], Px(215), Px(702), Px(505), Px(710), Green), Px(290) * Px(8) * 9 / 10) << "BUY's foot";
  // The wallet opened from the earnings keeps its buttons over the MREC (from 780 units under
  // the top): WITHDRAW on the spending page, SEND and HELP on the wallet's; none of it under the ad.
  EXPECT_GT(CountPixels(*shots[7], Px(60), Px(660), Px(340), Px(740), Green), 8000) << "WITHDRAW";
  EXPECT_GT(CountPixels(*shots[8], Px(40), Px(655), Px(250), Px(705), Green), 3000) << "SEND";
  EXPECT_GT(CountPixels(*shots[8], Px(478), Px(720), Px(682), Px(760), Purple), 3000) << "HELP";
  for (int i : {7, 8}) {
    EXPECT_GT(CountPixels(*shots[i], Px(70), Px(800), Px(650), Px(1280), testing_support::MrecSlate), 100000) << i;
    EXPECT_LT(CountPixels(*shots[i], Px(60), Px(785), Px(660), Px(1280), Bright), 3000) << "under the MREC " << i;
  }
}

}  // namespace
}  // namespace nft_screens_test
