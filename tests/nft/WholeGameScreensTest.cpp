// The whole game as a player meets it, in a virtual display against the real NFT service: the
// wallet creation, the earnings of a won level, the hub on the HUD with the start hint, the
// balance and the check-in calendar. One launch per picture on one data folder, so the later ones start logged in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/render/Texture.h"
#include "tests/common/Pixels.h"
#include "tests/common/TestWorld.h"
#include "tests/nft/NftFixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CountPixels;

fs::path BuildDir() {
  const char* d = std::getenv("CHASERUN_BUILD_DIR");
  return d ? fs::path(d) : fs::current_path();
}

bool Green(engine::Color c) { return c.r < 0.3f && c.g > 0.7f && c.b > 0.35f && c.b < 0.55f; }
bool Gold(engine::Color c) { return c.r > 0.9f && c.g > 0.7f && c.b < 0.4f; }
bool White(engine::Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }
bool Dark(engine::Color c) { return c.r < 0.4f && c.g < 0.4f && c.b < 0.4f; }
// The dark blue of the NFT panels, found nowhere in the plain game view.
bool Panel(engine::Color c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.45f && c.b > c.r + 0.08f; }

TEST(NftWholeGameScreens, TheWalletTheHubTheBalanceAndTheCalendar) {
  if (!fs::exists(BuildDir() / "chaserun") || std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no desktop game or no virtual display here";
  nft_test::RealService service{{"--level-seconds", "0"}};
  if (!service.up()) GTEST_SKIP() << "nft-service is not built here";
  testing_support::TempDir data;
  fs::path dir = BuildDir() / "nft_whole_game_shots";
  fs::create_directories(dir);

  struct Shot {
    const char* name;
    bool bot;
    const char* script;  // taps before the frame, or none
    double at;
    std::function<void(const engine::Texture&)> check;
  } shots[] = {
      // A fresh player: the opening screen gives way to the wallet creation.
      {"whole_wallet_create", false, nullptr, 6.5,
       [](const engine::Texture& t) {
         EXPECT_GT(CountPixels(t, 100, 500, 440, 590, Green), 10000) << "the create button";
       }},
      // The bot makes the wallet and claims the day; the hub on the HUD before the run starts.
      {"whole_hub", true, nullptr, 8.0,
       [](const engine::Texture& t) {
         EXPECT_GT(CountPixels(t, 15, 95, 270, 190, Gold), 800) << "the avatar ring and the balance box";
         EXPECT_LT(CountPixels(t, 40, 420, 500, 640, Panel), 2000) << "no panel over the game";
         // The start hint, whole between the hub's column and the skin button, white on its dark pill.
         EXPECT_GT(CountPixels(t, 120, 372, 420, 424, Dark), 9000) << "the hint's pill";
         EXPECT_GT(CountPixels(t, 120, 372, 420, 424, White), 1500) << "the hint's text";
       }},
      {"whole_balance", false, R"([{"at":8.0,"tap":"MainUI/NFT_Main/CoinBtn"}])", 9.5,
       [](const engine::Texture& t) {
         // Over the MREC's top edge (585 px): the earnings screen opens it while the ad is up.
         EXPECT_GT(CountPixels(t, 40, 360, 500, 580, Panel), 50000) << "the balance panel";
         EXPECT_GT(CountPixels(t, 60, 130, 500, 290, White), 1000) << "the asset rows";
       }},
      {"whole_calendar", false, R"([{"at":8.0,"tap":"MainUI/NFT_Main/SignInBtn"}])", 9.5,
       [](const engine::Texture& t) {
         EXPECT_GT(CountPixels(t, 40, 740, 500, 820, Panel), 20000) << "the calendar panel";
         EXPECT_GT(CountPixels(t, 60, 260, 480, 720, Gold), 1000) << "the coins of the days";
       }},
  };
  for (const Shot& sh : shots) {
    SCOPED_TRACE(sh.name);
    std::string args = "--resources \"" + service.client().string() + "\" --data-dir \"" + data.path().string() + "\"";
    if (sh.bot) args += " --bot";
    if (sh.script) {
      data.Write(std::string(sh.name) + ".json", sh.script);
      args += " --script \"" + (data.path() / (std::string(sh.name) + ".json")).string() + "\"";
    }
    fs::path png = dir / (std::string(sh.name) + ".png");
    fs::remove(png);
    // The software GL driver keeps memory for the life of the process; not the game's leak.
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a \"" + (BuildDir() / "chaserun").string() + "\" " + args +
                      " --screenshot \"" + png.string() + "\" --at " + std::to_string(sh.at) + " >\"" +
                      (dir / (std::string(sh.name) + ".log")).string() + "\" 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto t = engine::Texture::LoadFile(png, sh.name);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->width(), 540);
    ASSERT_EQ(t->height(), 960);
    sh.check(*t);
  }
}

bool Orange(engine::Color c) { return c.r > 0.9f && c.g > 0.45f && c.g < 0.65f && c.b < 0.35f; }

// The game time of the first level change in an events file, or a negative one.
double NextLevelAt(const fs::path& events) {
  std::ifstream in(events);
  for (std::string line; std::getline(in, line);)
    if (line.find("\"event\":\"EnterGame\"") != std::string::npos) return std::stod(line.substr(line.find(':') + 1));
  return -1;
}

// The earnings of the first won level, under the MREC: the bot reads the amount before it goes
// on, so a first launch finds when it leaves and a second one is pictured a moment before.
TEST(NftWholeGameScreens, TheEarningsScreenShowsContinueWholeOverTheMrec) {
  if (!fs::exists(BuildDir() / "chaserun") || std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no desktop game or no virtual display here";
  nft_test::RealService service{{"--level-seconds", "0"}};
  if (!service.up()) GTEST_SKIP() << "nft-service is not built here";
  fs::path dir = BuildDir() / "nft_whole_game_shots";
  fs::create_directories(dir);
  auto run = [&](const std::string& name, double at, const std::string& extra) {
    testing_support::TempDir data;
    fs::path png = dir / (name + ".png");
    fs::remove(png);
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a \"" + (BuildDir() / "chaserun").string() +
                      "\" --resources \"" + service.client().string() + "\" --data-dir \"" + data.path().string() +
                      "\" --bot --ads ready " + extra + " --screenshot \"" + png.string() + "\" --at " +
                      std::to_string(at) + " >\"" + (dir / (name + ".log")).string() + "\" 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return engine::Texture::LoadFile(png, name);
  };
  const fs::path events = dir / "whole_earnings.events";
  run("whole_earnings_first", 60, "--events \"" + events.string() + "\"");
  const double next = NextLevelAt(events);
  ASSERT_GT(next, 10) << "the bot did not finish level 1";
  auto t = run("whole_earnings", next - 0.7, "");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->width(), 540);
  ASSERT_EQ(t->height(), 960);
  // CONTINUE (360 x 84 units, 678..762 under the top) whole, its caption on it; the MREC from 780.
  EXPECT_GT(CountPixels(*t, 135, 508, 405, 572, Orange), 9000) << "the CONTINUE button";
  EXPECT_GT(CountPixels(*t, 160, 520, 380, 560, White), 1000) << "its caption";
  EXPECT_GT(CountPixels(*t, 45, 590, 495, 960, testing_support::MrecSlate), 100000) << "the MREC";
  EXPECT_LT(CountPixels(*t, 135, 586, 405, 960, Orange), 50) << "nothing of the button under the MREC";
}

}  // namespace
