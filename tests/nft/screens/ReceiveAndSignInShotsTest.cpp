// The receive screen's QR code reads back (zbarimg) as the address it was made of; pictures of
// the receive screen, of the sign-in calendar before and after day 1 is claimed and of the two
// questions of a log-out, drawn by
// the desktop renderer in a virtual display (as ScreenshotTest.cpp does): the outer test runs
// this program again under xvfb-run for the inner one, then reads the pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/screens/NFT_ForgetWallet.h"
#include "src/nft/screens/NFT_Receive.h"
#include "src/nft/screens/NFT_SignIn.h"
#include "src/nft/screens/QrPicture.h"
#include "tests/common/Pixels.h"
#include "tests/common/WindowShots.h"
#include "tests/nft/screens/ScreensFixture.h"

namespace nft_calendar_shots {
namespace {

namespace fs = std::filesystem;
using nft_test::FakeService;
// Checks the receive, calendar and log-out screens by their pixels, and the QR code by reading it
// back. The outer test starts this program again in a virtual display with this variable set; the
// inner test finds the output folder in it, drives the screens against a fake service and writes
// one picture per state. The outer test then loads the pictures and counts pixels of given colours
// in fixed areas. The two runs share only the variable, the folder, the picture names with their
// order, and the wallet address. The ReceiveCode tests need no window and stand apart.
constexpr const char* kEnv = "CHASERUN_NFT_CALENDAR_SHOTS";
constexpr const char* kAddress = "0x8D695CC5C62Ad3304197cA9c3bfC00eE7FE1EF70";
// The order is a contract: the inner test shoots by index and the outer one reads shot[1] to
// shot[4] by the same index, so a new name belongs at the end.
const char* kNames[] = {"nft_receive", "nft_signin_day1", "nft_signin_day1_claimed", "nft_logout_ask",
                        "nft_logout_sure"};

// Seven days with rising rewards: i = 0 gives id 100 and amount 100, i = 6 gives id 106 and amount
// 700.
std::string Days() {
  std::string days;
  for (int i = 0; i < 7; ++i)
    days += std::string(i ? "," : "") + R"({"id":)" + std::to_string(100 + i) +
            R"(,"name":"day","rewards":[{"amount":")" + std::to_string((i + 1) * 100) + R"("}]})";
  return R"([{"id":9,"name":"CheckIn7Days","subTasks":[)" + days + "]}]";
}

// A null component or a missing path counts as not shown, and so does an object that is active
// itself under a hidden parent.
bool Shown(engine::Component* c, const char* path) {
  engine::Transform* t = c ? c->transform().Find(path) : nullptr;
  return t && t->gameObject().activeInHierarchy();
}

TEST(NftCalendarShotsInXvfb, WriteThePictures) {
  // The variable is both switch and destination: unset, as in an ordinary run of all tests, the
  // test skips itself.
  const char* dir = std::getenv(kEnv);
  if (!dir) GTEST_SKIP() << "run by NftReceiveAndCalendarShots";
  std::string error;
  // 540 x 960 is three quarters of the 720 x 1280 reference size, the factor that Px uses. Another
  // window size would shift every area counted below.
  auto platform = engine::CreateSdlPlatform(540, 960, true, &error);
  ASSERT_TRUE(platform) << error;
  FakeService service;
  testing_support::TempDir content;
  nft_test::WriteConfig(content, service.BaseUrl(), "");
  service.Reply("tasks:list", FakeService::Ok(Days()));
  // An empty record list makes day 1 the day to claim.
  service.Reply("tasks:records", FakeService::Ok(R"({"count":0,"list":[]})"));
  service.Reply("tasks:do", FakeService::Ok("[]"));

  testing_support::HudInWindow game(*platform, content.path(), dir);
  ASSERT_TRUE(game.ready);
  auto step = [&](const std::function<bool()>& done, float seconds) { return game.Step(done, seconds); };
  NFT::API::User::EmailLoginData login;
  login.token = FakeService::kToken;
  // Login and wallet are put in directly, so the screens open without going through the
  // onboarding.
  NFT::NFTServer::Instance()->SetLoginData(login);
  NFT::NFTServer::WalletRecord wallet;
  wallet.success = true;
  wallet.data.emplace();
  // The receive screen draws its code from this address, and the outer test expects to read the
  // same one back.
  wallet.data->walletAddress = kAddress;
  NFT::NFTServer::Instance()->SetWalletData(wallet);
  auto shoot = [&](const char* name) { game.Shoot(name); };

  auto* receive = NFT::NFTScreenBase::Open<NFT::NFT_Receive>();
  ASSERT_TRUE(receive);
  shoot(kNames[0]);
  receive->Close();

  auto* calendar = NFT::NFTScreenBase::Open<NFT::NFT_SignIn>();
  ASSERT_TRUE(calendar);
  // The days come with a reply from the service, so the picture has to wait for day 1's mark. The
  // same holds for the claimed mark after the press.
  ASSERT_TRUE(step([&] { return Shown(calendar, "Days/curBtn/State/2"); }, 5));
  shoot(kNames[1]);
  engine::Transform* day = calendar->transform().Find("Days/curBtn");
  ASSERT_TRUE(day);
  day->gameObject().GetComponent<engine::Button>()->Press();
  ASSERT_TRUE(step([&] { return Shown(calendar, "Days/curBtn/State/0"); }, 5));
  shoot(kNames[2]);
  calendar->Close();

  // Log-out asks, then asks again on another button; nothing is forgotten in between.
  bool forgotten = false;
  // The callback keeps a reference to the local flag, so the question is closed before the test
  // returns.
  auto* ask = NFT::NFT_ForgetWallet::Ask(NFT::NFT_ForgetWallet::Purpose::LogOut, [&] { forgotten = true; });
  ASSERT_TRUE(ask);
  shoot(kNames[3]);
  ask->ForgetBtn->Press();
  ASSERT_TRUE(ask->asking());
  shoot(kNames[4]);
  EXPECT_FALSE(forgotten);
  ask->Close();
}

fs::path ShotsDir() {
  const char* d = std::getenv("CHASERUN_BUILD_DIR");
  return (d ? fs::path(d) : fs::temp_directory_path()) / "nft_calendar_shots";
}

// Returns an empty string when nothing could be read, which then fails the comparison with the
// address. The trailing newline that zbarimg prints is cut off for the same comparison.
std::string Decoded(const fs::path& png) {
  std::string out;
  FILE* p = popen(("zbarimg --quiet --raw '" + png.string() + "' 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool HaveZbar() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

TEST(ReceiveCode, TheCodeReadsBackAsItsAddressAndDiffersPerWallet) {
  if (!HaveZbar()) GTEST_SKIP() << "no zbarimg (zbar-tools)";
  testing_support::TempDir tmp;
  const std::string addresses[] = {kAddress, "0x6A81D5c8F8A5E646Da3FEA70cc886aE9A311af4c"};
  std::shared_ptr<engine::Texture> codes[2];
  for (int i = 0; i < 2; ++i) {
    codes[i] = NFT::qr::Picture(addresses[i]);
    ASSERT_TRUE(codes[i]);
    EXPECT_EQ(codes[i]->width(), codes[i]->height());
    const fs::path png = tmp / ("code" + std::to_string(i) + ".png");
    ASSERT_TRUE(codes[i]->WritePng(png));
    EXPECT_EQ(Decoded(png), addresses[i]);
  }
  int differ = 0;
  // Only the red channel is compared, which is enough for a black and white code. The loops take
  // the first picture's size for both.
  for (int y = 0; y < codes[0]->height(); ++y)
    for (int x = 0; x < codes[0]->width(); ++x) differ += codes[0]->GetPixel(x, y).r != codes[1]->GetPixel(x, y).r;
  EXPECT_GT(differ, 1000);
  EXPECT_FALSE(NFT::qr::Picture("")) << "no address, no code";
}

TEST(ReceiveCode, TheAddressWrapsInEvenGroups) {
  const std::pair<const char*, const char*> cases[] = {
      {"0x6A81D5c8F8A5E646Da3FEA70cc886aE9A311af4c", "0x6A81 D5c8 F8A5 E646 Da3F\nEA70 cc88 6aE9 A311 af4c"},
      {"abcdefgh", "abcd efgh"},
      {"", ""},
  };
  // Groups are of four characters, with 0x kept in front of the first, and the line breaks after
  // the fifth group. Two groups stay on one line, and an empty address stays empty.
  for (auto [address, shown] : cases) EXPECT_EQ(NFT::qr::Grouped(address), shown) << address;
}

using testing_support::CountPixels;
// Channels run from 0 to 1. The five ranges don't overlap, so no pixel counts as two colours: Gold
// and Red part at green, Gold and Ink at blue, Blue and Green at blue too.
bool Gold(engine::Color c) { return c.r > 0.9f && c.g > 0.7f && c.b < 0.4f; }
bool Ink(engine::Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; }
bool Red(engine::Color c) { return c.r > 0.9f && c.g < 0.4f && c.b > 0.2f && c.b < 0.5f; }
bool Blue(engine::Color c) { return c.r < 0.35f && c.g > 0.45f && c.g < 0.65f && c.b > 0.9f; }
bool Green(engine::Color c) { return c.r < 0.35f && c.g > 0.6f && c.b > 0.3f && c.b < 0.6f; }
// Reference units (720 x 1280) to window pixels (540 x 960).
int Px(float units) { return static_cast<int>(units * 0.75f); }

// A day's parts, from the top of the screen: its caption, coin and amount, and the state strip.
struct DayBox {
  // Only the sides vary. The heights in the methods are those of the first row, so a box works for
  // days in that row alone.
  float x0, x1;  // in units
  int Caption(const engine::Texture& t, bool (*p)(engine::Color)) const {
    return CountPixels(t, Px(x0), Px(350), Px(x1), Px(392), p);
  }
  int CoinAndAmount(const engine::Texture& t) const { return CountPixels(t, Px(x0), Px(392), Px(x1), Px(492), Gold); }
  // For day 1 the strip is x 25 to 132 and y 374 to 396 in pixels, about 2350 in all, so the 600
  // asked for below is roughly a quarter of it.
  int Strip(const engine::Texture& t, bool (*p)(engine::Color)) const {
    return CountPixels(t, Px(x0), Px(499), Px(x1), Px(529), p);
  }
};

TEST(NftReceiveAndCalendarShots, TheCodeReadsAsTheAddressEachDayShowsBeforeAndAfterItsClaimAndLogOutAsksTwice) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  const fs::path dir = ShotsDir();
  std::vector<std::shared_ptr<engine::Texture>> shot;
  std::string error;
  // Runs the inner test and loads its pictures into shot in the order of kNames. It must succeed
  // before any index below is used.
  ASSERT_TRUE(nft_screens_test::ShotsInXvfb(kEnv, dir, "NftCalendarShotsInXvfb", {std::begin(kNames), std::end(kNames)},
                                            shot, error))
      << error;

  // The receive screen's code is the wallet's address.
  if (HaveZbar())
    EXPECT_EQ(Decoded(dir / (std::string(kNames[0]) + ".png")), kAddress);
  else
    ADD_FAILURE() << "no zbarimg (zbar-tools, tools/packages/base.list)";

  // Day 1 (30..180 units across, 345..535 down) beside day 2, which stays as it was.
  const DayBox day1{34, 176}, day2{204, 346};
  const engine::Texture &before = *shot[1], &after = *shot[2];
  for (const engine::Texture* t : {&before, &after}) {
    SCOPED_TRACE(t == &before ? "unclaimed" : "claimed");
    EXPECT_GT(day1.Caption(*t, Ink), day2.Caption(*t, Ink) * 7 / 10) << "DAY 1 in sight";
    EXPECT_GT(day1.CoinAndAmount(*t), day2.CoinAndAmount(*t) * 7 / 10) << "its coin and amount in sight";
  }
  EXPECT_GT(day1.Strip(before, Gold), 600) << "the CLAIM strip";
  EXPECT_GT(day1.Strip(after, Green), 600) << "the claimed strip";
  EXPECT_LT(day1.Strip(after, Gold), 100);
  // The area is the coin and amount of day 1, where a green mark laid over them would show up.
  EXPECT_LT(CountPixels(after, Px(40), Px(380), Px(170), Px(492), Green), 50) << "the mark stays off the day";

  // Log-out: the phrase on offer and a first LOG OUT; then only the second, explicit yes, lower down.
  const engine::Texture &ask = *shot[3], &sure = *shot[4];
  // The area is 285 x 60 = 17100 pixels, so 15000 asks for a button that nearly fills it and
  // leaves room for the caption. The first LOG OUT has 240 x 60 = 14400 and needs 12000.
  EXPECT_GT(CountPixels(ask, Px(170), Px(600), Px(550), Px(680), Blue), 15000) << "SHOW MY PHRASE";
  EXPECT_GT(CountPixels(ask, Px(200), Px(720), Px(520), Px(800), Red), 12000) << "LOG OUT";
  EXPECT_LT(CountPixels(ask, Px(170), Px(840), Px(550), Px(920), Red), 100) << "no second yes yet";
  EXPECT_LT(CountPixels(sure, Px(200), Px(720), Px(520), Px(800), Red), 100) << "the first yes gone";
  EXPECT_GT(CountPixels(sure, Px(170), Px(840), Px(550), Px(920), Red), 15000) << "YES, LOG OUT";
  EXPECT_GT(CountPixels(sure, Px(200), Px(850), Px(520), Px(910), Ink), 1000) << "its caption";

  // The rows under the first are centred: the coins of days 5 and 6, and of day 7.
  for (float y : {612.0f, 832.0f}) {
    // Here x is already in window pixels, with 270 as the middle of 540, while y is in units. Day
    // 7 sits across the middle, so each half holds half its coin.
    const int left = CountPixels(before, 0, Px(y), 270, Px(y + 56), Gold);
    const int right = CountPixels(before, 270, Px(y), 540, Px(y + 56), Gold);
    EXPECT_GT(left, 300) << y;
    // The tolerance grows with the count: 400 gold pixels on the left allow a difference of 40.
    EXPECT_NEAR(left, right, left / 10) << y;
  }
}

}  // namespace
}  // namespace nft_calendar_shots
