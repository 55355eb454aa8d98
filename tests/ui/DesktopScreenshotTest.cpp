#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "tests/common/Pixels.h"
#include "tests/common/TestWorld.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() {
  const char* d = std::getenv("CHASERUN_BUILD_DIR");
  return d ? fs::path(d) : fs::current_path();
}

// The desktop game in a virtual display, one frame written at game time `at`.
std::shared_ptr<engine::Texture> Screenshot(const std::string& name, const std::string& args, double at) {
  fs::path game = BuildDir() / "chaserun";
  if (!fs::exists(game)) return nullptr;
  testing_support::TempDir data;
  fs::path png = BuildDir() / (name + ".png");
  fs::remove(png);
  // The software GL driver keeps memory for the life of the process; in sanitizer builds that
  // is not the game's leak, and this test only looks at pixels.
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a \"" + game.string() + "\" --no-nft " + args +
                    " --screenshot \"" + png.string() + "\" --at " + std::to_string(at) + " --data-dir \"" +
                    data.path().string() + "\" >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return nullptr;
  return engine::Texture::LoadFile(png, name);
}

using testing_support::CountPixels;

bool White(engine::Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }
bool DiamondCyan(engine::Color c) { return c.r < 0.45f && c.g > 0.75f && c.b > 0.9f; }
bool ArrowRed(engine::Color c) { return c.r > 0.85f && c.g < 0.42f && c.b > 0.2f && c.b < 0.5f; }

// The window is 540 x 960 for the 720 x 1280 reference layout: 0.75 pixels per unit.
constexpr float kScale = 0.75f;
int Px(float referenceUnits) { return static_cast<int>(referenceUnits * kScale); }

TEST(DesktopScreenshotTest, TheHudBeforeARunShowsTheLevelNumberAndTheDiamondCounter) {
  if (!fs::exists(BuildDir() / "chaserun")) GTEST_SKIP() << "the desktop game is not built here";
  auto shot = Screenshot("screens_hud", "", 3.0);
  ASSERT_TRUE(shot) << "no screenshot from the desktop game";
  ASSERT_EQ(shot->width(), 540);
  // The level number sits in the orange pill at the top centre, the diamond at the top left.
  EXPECT_GT(CountPixels(*shot, Px(420), Px(40), Px(500), Px(100), White), 40) << "level number";
  EXPECT_GT(CountPixels(*shot, Px(30), Px(40), Px(95), Px(100), DiamondCyan), 80) << "diamond icon";
  EXPECT_GT(CountPixels(*shot, Px(100), Px(40), Px(210), Px(100), White), 40) << "diamond count";
}

TEST(DesktopScreenshotTest, TheWinScreenShowsTheMultiplierArrowAboveItsScale) {
  // The bot wins the first level with this seed; the result screen is up from about 30 s.
  if (!fs::exists(BuildDir() / "chaserun")) GTEST_SKIP() << "the desktop game is not built here";
  auto shot = Screenshot("screens_win", "--bot --seed 1", 31.0);
  ASSERT_TRUE(shot) << "no screenshot from the desktop game";
  // The arrow rides 71 units above the x3..x5 scale, whose centre is 482 units under the top.
  const int arrowY = Px(482 - 71);
  EXPECT_GT(CountPixels(*shot, Px(110), arrowY - Px(30), Px(610), arrowY + Px(30), ArrowRed), 60) << "arrow";
  EXPECT_GT(CountPixels(*shot, Px(150), Px(270), Px(620), Px(380), DiamondCyan), 200) << "reward diamond";
}

bool MonsterGreen(engine::Color c) { return c.g > 0.7f && c.r < 0.75f && c.r > 0.35f && c.b < 0.6f; }
bool DressPink(engine::Color c) { return c.r > 0.85f && c.g < 0.6f && c.b > 0.55f; }
bool HairBrown(engine::Color c) {
  return c.r > 0.2f && c.r < 0.6f && c.g > 0.1f && c.g < 0.4f && c.b < 0.28f && c.r > c.g + 0.08f && c.g > c.b;
}
bool BowYellow(engine::Color c) { return c.r > 0.85f && c.g > 0.7f && c.b < 0.4f; }

// Before the run the girl stands at the door and the monster behind her: neither is hidden by
// the upgrade buttons or the swipe hint.
TEST(DesktopScreenshotTest, TheStartScreenShowsBothCharacters) {
  if (!fs::exists(BuildDir() / "chaserun")) GTEST_SKIP() << "the desktop game is not built here";
  auto shot = Screenshot("screens_start", "--no-nft", 3.0);
  ASSERT_TRUE(shot) << "no screenshot from the desktop game";
  // The monster's body in the lower middle, between the two upgrade buttons.
  EXPECT_GT(CountPixels(*shot, Px(290), Px(930), Px(430), Px(1130), MonsterGreen), 3000) << "monster";
  // The girl's dress above it, at the door.
  EXPECT_GT(CountPixels(*shot, Px(320), Px(780), Px(400), Px(890), DressPink), 400) << "girl";
  // Seen from behind, the monster still shows its eyes on top of its head, and the girl her
  // hair and its yellow bows.
  EXPECT_GT(CountPixels(*shot, Px(290), Px(930), Px(430), Px(1000), White), 60) << "the monster's eyes";
  EXPECT_GT(CountPixels(*shot, Px(320), Px(720), Px(400), Px(800), HairBrown), 60) << "the girl's hair";
  EXPECT_GT(CountPixels(*shot, Px(300), Px(720), Px(420), Px(800), BowYellow), 6) << "the girl's bows";
}

// Where the pixels of one colour lie in a picture: how many, their middle and their extent.
struct Blob {
  int count = 0;
  float x = 0, y = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  float extent() const { return static_cast<float>(std::max(x1 - x0, y1 - y0) + 1); }
  float DistanceTo(const Blob& o) const { return std::hypot(x - o.x, y - o.y); }
};

template <class Pred>
Blob Find(const engine::Texture& t, int y0, int y1, Pred pred) {
  Blob b;
  for (int y = std::max(0, y0); y < std::min(t.height(), y1); ++y)
    for (int x = 0; x < t.width(); ++x)
      if (pred(t.GetPixel(x, y))) {
        ++b.count;
        b.x += x, b.y += y;
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
      }
  if (b.count) b.x /= b.count, b.y /= b.count;
  return b;
}

bool ShoeRed(engine::Color c) { return c.r > 0.55f && c.r < 0.9f && c.g < 0.25f && c.b > 0.25f && c.b < 0.5f; }
bool SkinTone(engine::Color c) { return c.r > 0.9f && c.g > 0.75f && c.g < 0.93f && c.b > 0.6f && c.b < 0.85f; }

// After the throw the rag doll lies on the road in one piece: her hair, skin and shoes all
// lie within a body's length of her dress (a body is about three dress lengths), none of them
// apart on the road.
TEST(DesktopScreenshotTest, TheRagDollLandsInOnePiece) {
  // The bot wins the first level with this seed; she lands at about 27.3 s and lies still at 28.
  if (!fs::exists(BuildDir() / "chaserun")) GTEST_SKIP() << "the desktop game is not built here";
  auto shot = Screenshot("ragdoll_landed", "--bot --seed 1", 28.0);
  ASSERT_TRUE(shot) << "no screenshot from the desktop game";
  // Below the skyline: the road and the grass.
  const int top = shot->height() * 2 / 5, bottom = shot->height() - 80;
  Blob dress = Find(*shot, top, bottom, DressPink);
  ASSERT_GT(dress.count, 60) << "her dress is not in the picture";
  const float body = 3 * dress.extent();
  EXPECT_LT(dress.extent(), shot->width() / 4.0f) << "the pink is spread over the road";
  struct Piece {
    const char* what;
    bool (*pred)(engine::Color);
    int least;
  };
  const Piece pieces[] = {{"hair", HairBrown, 6}, {"skin (head, arms, legs)", SkinTone, 15}, {"shoes", ShoeRed, 6}};
  for (const Piece& p : pieces) {
    Blob b = Find(*shot, top, bottom, p.pred);
    EXPECT_GE(b.count, p.least) << p.what << " not seen";
    if (!b.count) continue;
    EXPECT_LT(b.DistanceTo(dress), body) << p.what << " lies apart from her body";
    for (auto [x, y] : {std::pair{b.x0, b.y0}, std::pair{b.x1, b.y1}})
      EXPECT_LT(std::hypot(x - dress.x, y - dress.y), body) << "some " << p.what << " lies a body's length away";
  }
}

// Without a sound card a windowed run says so in one line; the sound library's own complaints
// stay off the error stream.
TEST(DesktopRunTest, WithoutASoundCardOneLineSaysTheGamePlaysSilent) {
  fs::path game = BuildDir() / "chaserun";
  if (!fs::exists(game)) GTEST_SKIP() << "the desktop game is not built here";
  if (fs::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
  testing_support::TempDir data;
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a \"" + game.string() + "\" --frames 10 --data-dir \"" +
                    data.path().string() + "\" 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string err;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) err.append(buf, n);
  ASSERT_EQ(pclose(p), 0) << err;
  std::vector<std::string> sound;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.find("sound") != std::string::npos || line.find("ALSA") != std::string::npos ||
        line.find("audio") != std::string::npos)
      sound.push_back(line);
  EXPECT_EQ(sound, std::vector<std::string>{"no sound device: playing silent"}) << err;
}

}  // namespace
