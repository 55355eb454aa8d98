// Pictures of the game's own screens as the desktop renderer draws them in a virtual display, at
// the window's 540 x 960 and at 720 x 1280: the win and fail screens with the MREC ad up, the
// skin shop, the lottery, the HUD with its settings panel open, and a level's slot machine with
// its prompt and with its reels stopped. The outer test runs this
// program again under xvfb-run for the inner one, which boots the game and writes the frames;
// the outer one then reads the pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/ui/UISystem.h"
#include "src/core/EventMsg.h"
#include "src/core/ReferencePool.h"
#include "src/core/User.h"
#include "src/game/Bot.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/GameMain.h"
#include "src/parts/PartLottery.h"
#include "src/ui/FailUI.h"
#include "src/ui/LotteryUI.h"
#include "src/ui/MainUI.h"
#include "src/ui/SucceedUI.h"
#include "tests/common/Pixels.h"
#include "tests/common/WindowShots.h"
#include "tests/ui/ScreensFixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CountPixels;

constexpr const char* kShotsEnv = "CHASERUN_GAME_SHOTS";
constexpr const char* kSizeEnv = "CHASERUN_GAME_SHOTS_SIZE";
const char* kShots[] = {"win_mrec", "fail_mrec", "shop", "lottery", "settings", "slot_machine", "slot_machine_stopped"};
constexpr const char* kSymbolsFile = "slot_machine_symbols.txt";

// Level 7 played without steering up to its slot machine, as a player meets it: the machine's
// close-up with the prompt, then the reels stopped after the tap (their symbols written beside
// the picture, one line).
void PlayToTheSlotMachine(screens_test::BootedGame& g, const char* dir, const std::function<void(const char*)>& shoot) {
  User::Instance()->Data().level = 7;
  GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_EnterGame>()->Fill(false));
  g.Seconds(1.0f);  // the hint ignores touches just after a level is built
  ASSERT_TRUE(engine::UISystem::Tap(Bot::kStartPath));
  PartLottery* machine = nullptr;
  for (int i = 0; i < 120 * 60 && !machine; ++i) {
    g.Frames(1);
    for (const auto& ref : GameLevelMgr::Instance()->allPart())
      if (auto* l = dynamic_cast<PartLottery*>(ref.get()); l && l->hit()) machine = l;
  }
  ASSERT_TRUE(machine) << "the run never reached the slot machine";
  for (int i = 0; i < 120 && !machine->promptShown(); ++i) g.Frames(1);
  ASSERT_TRUE(machine->promptShown());
  shoot(kShots[5]);
  ASSERT_TRUE(Bot::TapLotteryPrompt());
  auto stopped = [&] {
    for (const PartLottery::Item& reel : machine->items())
      if (reel.IsUpdate) return false;
    return true;
  };
  for (int i = 0; i < 170 && !stopped(); ++i) g.Frames(1);  // the run resumes 3 s after the tap
  ASSERT_TRUE(stopped() && machine->hit()) << "the reels still turn";
  shoot(kShots[6]);
  std::ofstream symbols(fs::path(dir) / kSymbolsFile);
  for (const PartLottery::Item& reel : machine->items()) symbols << reel.m_n << ' ';
}

// The inner run: only under the outer test's virtual display.
TEST(GameScreenShotsInXvfb, WriteThePictures) {
  const char* dir = std::getenv(kShotsEnv);
  const char* size = std::getenv(kSizeEnv);
  if (!dir || !size) GTEST_SKIP() << "run by GameScreenShots";
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(size, "%dx%d", &w, &h), 2) << size;
  std::string error;
  auto platform = engine::CreateSdlPlatform(w, h, true, &error);
  ASSERT_TRUE(platform) << error;

  screens_test::BootedGame g;
  ASSERT_TRUE(g.ok);
  g.world->GetSystem<engine::DrawListSystem>().collect = true;
  auto shoot = [&](const char* name) { testing_support::WriteFrame(*g.world, *platform, dir, name); };
  auto until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) g.Frames(1);
    return done();
  };
  // A result as the runner reports it: the game shows the MREC, then the result screen.
  auto result = [&](bool win) {
    GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_Result>()->Fill(win, 120, 0));
    return until([&] { return g.Shown(win ? "MainUI/SucceedUI" : "MainUI/FailUI") && g.ads().mrecVisible(); });
  };

  ASSERT_TRUE(result(true));
  g.Seconds(2.2f);  // the diamonds have flown and "No, thanks" is up
  shoot(kShots[0]);
  g.hud().succeedUI->Hide();

  ASSERT_TRUE(result(false));
  g.Seconds(2.2f);
  shoot(kShots[1]);
  g.hud().failUI->Hide();
  g.ads().HideMRec("");

  ASSERT_TRUE(g.Tap("MainUI/Game/RightCenter/SkinBtn"));
  ASSERT_TRUE(until([&] { return g.Shown("ShopUI"); }));
  // A locked skin chosen with no diamonds: its price, the video offer and what is missing.
  ASSERT_TRUE(g.Tap("ShopUI/Scroll/Content/Pillar_3"));
  g.Seconds(0.5f);
  shoot(kShots[2]);
  ASSERT_TRUE(g.Tap("ShopUI/CloseBtn"));

  // At first the needle stands up, pointing at "x5".
  g.hud().lotteryUI->OnShow({}, [](int) {});
  shoot(kShots[3]);
  g.hud().lotteryUI->gameObject().SetActive(false);

  ASSERT_TRUE(g.Tap("MainUI/Game/Top/SettingBtn"));
  g.Seconds(0.3f);
  shoot(kShots[4]);

  ASSERT_TRUE(g.Tap("MainUI/Game/Top/SettingBtn"));
  ASSERT_NO_FATAL_FAILURE(PlayToTheSlotMachine(g, dir, shoot));
}

fs::path BuildDir() {
  const char* d = std::getenv("CHASERUN_BUILD_DIR");
  // Run by hand without a build folder: pictures go to the temporary folder, never the source tree.
  return d ? fs::path(d) : fs::temp_directory_path();
}

// Writes the pictures at one window size into BuildDir()/game_screens_<size>/.
fs::path TakeShots(const std::string& size) {
  fs::path dir = BuildDir() / ("game_screens_" + size);
  fs::create_directories(dir);
  for (const char* n : kShots) fs::remove(dir / (std::string(n) + ".png"));
  fs::remove(dir / kSymbolsFile);
  char self[4096] = {};
  EXPECT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // The software GL driver keeps memory for the life of the process; in sanitizer builds that
  // is not the game's leak.
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(kShotsEnv) + "='" + dir.string() + "' " + kSizeEnv +
                    "=" + size + " xvfb-run -a '" + self + "' --gtest_filter=GameScreenShotsInXvfb.* >'" +
                    (dir / "run.log").string() + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "run.log");
  return dir;
}

bool Near(engine::Color c, int r, int g, int b, float tolerance = 0.09f) {
  return std::abs(c.r - r / 255.f) < tolerance && std::abs(c.g - g / 255.f) < tolerance &&
         std::abs(c.b - b / 255.f) < tolerance;
}
bool MrecGrey(engine::Color c) { return Near(c, 45, 55, 72, 0.05f); }
bool ButtonGreen(engine::Color c) { return Near(c, 46, 204, 113); }
bool ButtonOrange(engine::Color c) { return Near(c, 255, 138, 61); }
bool BadgeAmber(engine::Color c) { return Near(c, 255, 178, 63); }
bool SkinPurple(engine::Color c) { return Near(c, 142, 92, 255); }
bool White(engine::Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }
// The hint's white at three quarters over the dark panel.
bool Light(engine::Color c) { return c.r > 0.6f && c.g > 0.6f && c.b > 0.6f; }
bool ArrowRed(engine::Color c) { return c.r > 0.85f && c.g < 0.42f && c.b > 0.2f && c.b < 0.5f; }
bool PromptYellow(engine::Color c) { return Near(c, 255, 224, 51, 0.12f); }
bool Ink(engine::Color c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.35f; }

// The hue in degrees of a clearly coloured pixel, none for greys, whites and darks.
std::optional<float> Hue(engine::Color c) {
  float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  if (hi < 0.3f || hi - lo < 0.35f * hi) return std::nullopt;
  float d = hi - lo;
  float h = hi == c.r ? std::fmod((c.g - c.b) / d + 6, 6.0f) : hi == c.g ? (c.b - c.r) / d + 2 : (c.r - c.g) / d + 4;
  return h * 60;
}
// The reel symbol (1..6) whose face colour is nearest in hue: the faces are red, yellow, blue,
// green, purple and orange.
int NearestSymbol(float hue) {
  const float hues[] = {0, 51, 211, 129, 272, 28};
  int best = 0;
  float bestGap = 360;
  for (int k = 0; k < 6; ++k) {
    float gap = std::fabs(hue - hues[k]);
    gap = std::min(gap, 360 - gap);
    if (gap < bestGap) bestGap = gap, best = k + 1;
  }
  return best;
}

// One picture and its scale: boxes are given in the 720 x 1280 reference layout, top-left origin.
struct Shot {
  std::shared_ptr<engine::Texture> t;
  float scale = 1;
  template <class Pred>
  int Count(float x0, float y0, float x1, float y1, Pred pred) const {
    return CountPixels(*t, static_cast<int>(x0 * scale), static_cast<int>(y0 * scale), static_cast<int>(x1 * scale),
                       static_cast<int>(y1 * scale), pred);
  }
  // The share of the box's pixels that pass.
  template <class Pred>
  float Share(float x0, float y0, float x1, float y1, Pred pred) const {
    float area = (x1 - x0) * (y1 - y0) * scale * scale;
    return static_cast<float>(Count(x0, y0, x1, y1, pred)) / area;
  }
};

// The shop's six cards, three to a row, each body in its skin's colour between the eyes and
// the mouth, and each name under it; `down` moves the whole screen down (a taller screen).
void ExpectEveryCard(const Shot& shop, float down) {
  const struct {
    int r, g, b;
  } skins[] = {{0x5B, 0x8D, 0xEF}, {0x4C, 0xC2, 0x1E}, {0xF2, 0x61, 0x1C},
               {0x6F, 0xD0, 0xF0}, {0xF2, 0x6D, 0xB4}, {0x54, 0x58, 0x78}};
  for (int k = 0; k < 6; ++k) {
    float cx = 140 + 220 * (k % 3), cy = 390 + 320 * (k / 3) + down;
    auto colour = [&](engine::Color c) { return Near(c, skins[k].r, skins[k].g, skins[k].b); };
    EXPECT_GT(shop.Share(cx - 40, cy + 3, cx + 40, cy + 14, colour), 0.8f) << "the card of skin " << k + 1;
    EXPECT_GT(shop.Count(cx - 80, cy + 140, cx + 80, cy + 180, White), 150 * shop.scale * shop.scale)
        << "the name of skin " << k + 1;
  }
}

// Both window sizes show the same layout, scaled; nothing the player needs is under the ad.
TEST(GameScreenShots, TheResultScreensTheShopAndTheLotteryAsAPlayerSeesThem) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  for (const char* size : {"540x960", "720x1280"}) {
    SCOPED_TRACE(size);
    fs::path dir = TakeShots(size);
    Shot shots[std::size(kShots)];
    for (size_t i = 0; i < std::size(kShots); ++i) {
      shots[i].t = engine::Texture::LoadFile(dir / (std::string(kShots[i]) + ".png"), kShots[i]);
      ASSERT_TRUE(shots[i].t) << kShots[i];
      shots[i].scale = static_cast<float>(shots[i].t->width()) / 720.f;
    }
    const Shot &win = shots[0], &fail = shots[1], &shop = shots[2], &lottery = shots[3], &settings = shots[4],
               &machine = shots[5], &stopped = shots[6];

    // The MREC fills the bottom centre, 600 x 500, and nothing is drawn over it: its top rows
    // are its own grey from edge to edge.
    for (const Shot* s : {&win, &fail}) {
      EXPECT_GT(s->Share(80, 790, 640, 800, MrecGrey), 0.97f) << "the MREC's top edge is covered";
      EXPECT_GT(s->Share(80, 800, 640, 1270, MrecGrey), 0.85f) << "the MREC";
    }
    // The win screen: the video button whole above the ad (its top and bottom edges green), the
    // hint under the scale readable and out of the arrow's band, the arrow in its band.
    EXPECT_GT(win.Share(200, 574, 520, 582, ButtonGreen), 0.9f) << "the video button's top";
    EXPECT_GT(win.Share(200, 655, 520, 663, ButtonGreen), 0.9f) << "the video button's bottom";
    EXPECT_GT(win.Count(110, 525, 610, 561, Light), 600 * win.scale * win.scale) << "the hint";
    EXPECT_EQ(win.Count(60, 525, 660, 561, ArrowRed), 0) << "the arrow reaches into the hint";
    EXPECT_GT(win.Count(100, 381, 620, 441, ArrowRed), 300 * win.scale * win.scale) << "the arrow";
    // The fail screen: "TRY AGAIN" whole above the ad.
    EXPECT_GT(fail.Share(170, 546, 550, 554, ButtonOrange), 0.9f) << "the button's top";
    EXPECT_GT(fail.Share(170, 646, 550, 654, ButtonOrange), 0.9f) << "the button's bottom";
    EXPECT_GT(fail.Count(170, 565, 550, 635, White), 2000 * fail.scale * fail.scale) << "\"TRY AGAIN\"";

    // The shop: every card in sight at once, three to a row, each body in its skin's colour
    // between the eyes and the mouth; the title clear of the money pill; the video offer and
    // the note of what is missing above the banner.
    ExpectEveryCard(shop, 0);
    EXPECT_GT(shop.Count(130, 150, 590, 250, White), 3000 * shop.scale * shop.scale) << "\"SKINS\"";
    EXPECT_EQ(shop.Count(130, 150, 590, 250, [](engine::Color c) { return c.b < 0.5f; }), 0)
        << "something dark under the title";
    EXPECT_GT(shop.Share(390, 1022, 660, 1030, ButtonOrange), 0.9f) << "the video button's top";
    EXPECT_GT(shop.Share(390, 1130, 660, 1138, ButtonOrange), 0.9f) << "the video button's bottom";
    EXPECT_EQ(shop.Count(60, 1015, 330, 1145, ButtonGreen), 0) << "UNLOCK is not grey";
    EXPECT_GT(shop.Count(100, 940, 620, 990, White), 800 * shop.scale * shop.scale) << "\"YOU NEED ... MORE\"";

    // The lottery: the needle stands up at first and ends short of the "x5" badge (none of its
    // red edge on the badge, which shows its green and its white text); each badge in its place.
    const struct {
      float x, y;
      bool (*colour)(engine::Color);
    } badges[] = {{105, 455, ButtonOrange},
                  {193, 384, BadgeAmber},
                  {353, 340, ButtonGreen},
                  {519, 379, BadgeAmber},
                  {613, 453, ButtonOrange}};
    for (const auto& b : badges) {
      EXPECT_GT(lottery.Share(b.x - 25, b.y - 25, b.x + 25, b.y + 25, b.colour), 0.4f) << "badge at " << b.x;
      EXPECT_GT(lottery.Count(b.x - 25, b.y - 25, b.x + 25, b.y + 25, White), 100 * lottery.scale * lottery.scale)
          << "the text of the badge at " << b.x;
    }
    EXPECT_EQ(lottery.Count(313, 298, 393, 382, ArrowRed), 0) << "the needle reaches the x5 badge";
    EXPECT_GT(lottery.Count(340, 430, 380, 680, ArrowRed), 0) << "the needle";

    // The settings row under the gear, and the SKIN button whole below it.
    EXPECT_GT(settings.Share(470, 150, 530, 210, ButtonGreen), 0.5f) << "the sound switch";
    EXPECT_GT(settings.Share(580, 262, 690, 290, SkinPurple), 0.8f) << "the SKIN button's top";

    // The slot machine's close-up: the yellow "TAP!" badge above the machine, its dark capitals
    // on it (the yellow shows between them); after the tap the badge is gone and each reel
    // shows the face of the symbol it stopped on.
    EXPECT_GT(machine.Share(230, 258, 490, 276, PromptYellow), 0.8f) << "the prompt's badge";
    EXPECT_GT(machine.Count(200, 290, 520, 390, Ink), 6000 * machine.scale * machine.scale) << "\"TAP!\"";
    float between = machine.Share(200, 290, 520, 390, PromptYellow);
    EXPECT_GT(between, 0.3f) << "the yellow between the letters";
    EXPECT_LT(stopped.Share(230, 258, 490, 276, PromptYellow), 0.05f) << "the prompt after the tap";
    std::ifstream symbolsFile(dir / kSymbolsFile);
    int symbols[3] = {};
    ASSERT_TRUE(symbolsFile >> symbols[0] >> symbols[1] >> symbols[2]) << "the reels' symbols";
    const float reelX[] = {221, 359, 497};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("reel " + std::to_string(i + 1) + ", symbol " + std::to_string(symbols[i]));
      int coloured = 0, right = 0;
      stopped.Count(reelX[i] - 25, 764, reelX[i] + 25, 794, [&](engine::Color c) {
        std::optional<float> h = Hue(c);
        coloured += h.has_value();
        right += h && NearestSymbol(*h) == symbols[i];
        return false;
      });
      EXPECT_GT(coloured, 500 * stopped.scale * stopped.scale) << "the front face";
      EXPECT_GT(right, coloured * 8 / 10) << "the front face's colour";
    }
  }
}

// A tall phone's screen (19.5:9) gives the screens more height, not less width: every card of
// the shop is whole, where it is at 9:16 but 140 units lower (half the extra height).
TEST(GameScreenShots, TheShopOnATallScreenShowsEveryCard) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  fs::path dir = TakeShots("1080x2340");
  Shot shop;
  shop.t = engine::Texture::LoadFile(dir / "shop.png", "shop");
  ASSERT_TRUE(shop.t);
  ASSERT_EQ(shop.t->height(), 2340);
  shop.scale = static_cast<float>(shop.t->width()) / 720.f;
  ExpectEveryCard(shop, 140);
}

}  // namespace
