// The built game as a person meets it: screenshots of the start screens in a virtual display,
// and the bot going through the onboarding before it plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/render/Texture.h"
#include "tests/common/Pixels.h"
#include "tests/common/TestWorld.h"
#include "tests/nft/NftFixture.h"

namespace {

namespace fs = std::filesystem;
using nft_test::FakeService;

// Without CHASERUN_BUILD_DIR the game is looked for in the working directory; the tests below skip
// when no chaserun exists there.
fs::path BuildDir() {
  const char* d = std::getenv("CHASERUN_BUILD_DIR");
  return d ? fs::path(d) : fs::current_path();
}

// One key pair, built on the first call and shared by every ServedGame in the process.
const nft_test::TestKeyPair& Keys() {
  static nft_test::TestKeyPair keys;
  return keys;
}

// The game against a scripted service, its NFT settings in an overlay folder.
struct ServedGame {
  // Declared before the folders and filled in by the constructor body, because WriteConfig needs
  // the running service's BaseUrl.
  FakeService service;
  testing_support::TempDir content, data;
  ServedGame() { nft_test::WriteConfig(content, service.BaseUrl(), Keys().xml()); }
  std::string Args() const {
    return "--resources \"" + content.path().string() + "\" --data-dir \"" + data.path().string() + "\"";
  }
};

// Gives the exit code, or -1 when the pipe cannot be opened or a signal ended the game. Output is
// appended to `out`, so earlier text in it stays.
int RunGame(const std::string& args, std::string* out = nullptr) {
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 \"" + (BuildDir() / "chaserun").string() + "\" " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  // Reads to the end even when `out` is null, so the game cannot block on a full pipe before
  // pclose waits for it.
  while (size_t n = fread(buf, 1, sizeof buf, p))
    if (out) out->append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using testing_support::CountPixels;

// The three colour ranges do not overlap, since blue alone separates them: below 0.35, 0.35 to
// 0.55, above 0.85. A pixel such as (1.0, 0.8, 0.2) counts as gold only.
bool Gold(engine::Color c) { return c.r > 0.9f && c.g > 0.7f && c.g < 0.9f && c.b < 0.35f; }
bool Green(engine::Color c) { return c.r < 0.3f && c.g > 0.7f && c.b > 0.35f && c.b < 0.55f; }
bool White(engine::Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }

bool CanShoot() { return fs::exists(BuildDir() / "chaserun") && std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

TEST(NftDesktopScreens, TheOpeningScreenTheCreationAndTheRegisteredWallet) {
  if (!CanShoot()) GTEST_SKIP() << "no desktop game or no virtual display here";
  // With -a xvfb-run picks a free display number, so runs side by side do not collide.
  const std::string xvfb = "xvfb-run -a ";
  struct Shot {
    const char* name;
    const char* script;  // taps before the frame, or none
    // Must come after the script's taps: the register tap at 6.0 precedes the frame at 7.5.
    double at;
  } shots[] = {
      {"nft_open_screen", nullptr, 2.0},
      {"nft_wallet_create", nullptr, 6.5},
      {"nft_wallet_register", R"([{"at":6.0,"tap":"NFT_WalletCreate/RegisterBtn"}])", 7.5},
  };
  for (const Shot& sh : shots) {
    SCOPED_TRACE(sh.name);
    // A new service and data folder for each shot, so a wallet registered in one cannot change the
    // next or its request count.
    ServedGame s;
    std::string args = s.Args();
    if (sh.script) {
      s.content.Write("taps.json", sh.script);
      args += " --script \"" + (s.content.path() / "taps.json").string() + "\"";
    }
    fs::path png = BuildDir() / (std::string(sh.name) + ".png");
    // A picture left by an earlier run would otherwise load and pass although this run wrote none.
    fs::remove(png);
    std::string cmd = xvfb + "\"" + (BuildDir() / "chaserun").string() + "\" " + args + " --screenshot \"" +
                      png.string() + "\" --at " + std::to_string(sh.at) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(("ASAN_OPTIONS=detect_leaks=0 " + cmd).c_str()), 0);
    auto t = engine::Texture::LoadFile(png, sh.name);
    ASSERT_TRUE(t);
    // The rectangles below are fixed pixel corners for a 540 by 960 frame, so the size has to hold
    // first.
    ASSERT_EQ(t->width(), 540);
    ASSERT_EQ(t->height(), 960);
    if (std::string(sh.name) == "nft_open_screen") {
      EXPECT_GT(CountPixels(*t, 150, 270, 390, 510, Gold), 2000) << "the ring of the opening animation";
      EXPECT_GT(CountPixels(*t, 60, 90, 480, 200, White), 1000) << "the title";
    } else if (std::string(sh.name) == "nft_wallet_create") {
      // Seen at all only once the opening screen, drawn above everything, is gone.
      EXPECT_GT(CountPixels(*t, 100, 500, 440, 590, Green), 10000) << "the create button";
    } else {
      // The address and the four-word lines of the phrase, white inside their dark boxes.
      EXPECT_GT(CountPixels(*t, 60, 270, 480, 310, White), 300) << "the address";
      EXPECT_GT(CountPixels(*t, 60, 380, 480, 530, White), 1500) << "the phrase";
      EXPECT_EQ(s.service.count("wallet:register"), 1);
    }
  }
}

TEST(NftBot, TheBotCreatesAWalletAndFinishesItBeforePlaying) {
  if (!fs::exists(BuildDir() / "chaserun")) GTEST_SKIP() << "the game is not built here";
  ServedGame s;
  std::string out;
  EXPECT_EQ(RunGame("--headless --seed 2 --play-levels 1-1 " + s.Args(), &out), 0);
  EXPECT_NE(out.find("\"level\":1"), std::string::npos) << out;
  EXPECT_EQ(s.service.count("wallet:register"), 1);
  EXPECT_EQ(s.service.count("wallet:login"), 1);
}

TEST(NftBot, PlayLevelsGoesOnWhenTheServiceCannotBeReached) {
  if (!fs::exists(BuildDir() / "chaserun")) GTEST_SKIP() << "the game is not built here";
  // The committed settings name addresses that resolve nowhere.
  std::string out;
  // No --resources overlay is passed, so those settings stay in force; exit code 0 and a level
  // line together show that the level was still played.
  EXPECT_EQ(RunGame("--headless --seed 2 --play-levels 1-1", &out), 0);
  EXPECT_NE(out.find("\"level\":1"), std::string::npos) << out;
}

}  // namespace
