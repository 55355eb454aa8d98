// A screenshot run in a private X display ends with its picture or says why it has none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/common/Programs.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/platform/XvfbDisplay.h"

namespace {

struct ScreenshotRun : ::testing::Test {
  void SetUp() override {
    if (!testing_support::HaveBuildDir()) GTEST_SKIP() << "CHASERUN_BUILD_DIR is not set";
    auto& display = testing_support::XvfbDisplay::Shared();
    if (!display.ok()) GTEST_SKIP() << display.error();
    // The window's GL driver keeps memory for the life of the process, which is not ours.
    const char* asan = std::getenv("ASAN_OPTIONS");
    m_asan = asan ? std::optional<std::string>(asan) : std::nullopt;
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
  }
  void TearDown() override {
    if (m_asan)
      setenv("ASAN_OPTIONS", m_asan->c_str(), 1);
    else
      unsetenv("ASAN_OPTIONS");
  }
  testing_support::ProgramRun Chaserun(const std::string& args) {
    return testing_support::RunBuilt("chaserun", "--headless --no-nft " + args + " --data-dir " + Path("data"),
                                     testing_support::Stream::Err);
  }
  std::string Path(const char* name) const { return "'" + (dir / name).string() + "'"; }
  testing_support::TempDir dir;
  std::optional<std::string> m_asan;
};

// A tap on the speed upgrade's video button (fresh data has no money for it) opens a rewarded
// test ad at 2 s. A window would wait for the player's close; the screenshot run has nobody to
// close it, so the ad is displayed, goes by itself, and the picture at 5 s is written.
TEST_F(ScreenshotRun, ARewardedAdBeforeTheMomentGoesByItself) {
  dir.Write("tap.json", R"([{"at":2.0,"pointer":"down","x":90,"y":150},{"at":2.05,"pointer":"up"}])");
  testing_support::ProgramRun run =
      Chaserun("--script " + Path("tap.json") + " --screenshot " + Path("shot.png") + " --at 5");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "shot.png"));
  std::ifstream in(dir.path() / "data" / "analytics.jsonl");
  std::stringstream analytics;
  analytics << in.rdbuf();
  EXPECT_NE(analytics.str().find(R"("action":"Show","type":"RewardedVideo")"), std::string::npos) << analytics.str();
}

// A run that stops before --at (its limit, or the end of a short recording) writes no picture,
// says so and fails.
TEST_F(ScreenshotRun, ARunThatEndsBeforeTheMomentSaysSoAndFails) {
  testing_support::ProgramRun rec =
      testing_support::RunBuilt("chaserun", "--headless --no-nft --seconds 1 --record " + Path("short.json") +
                                                " --data-dir " + Path("rec"),
                                testing_support::Stream::Err);
  ASSERT_EQ(rec.code, 0) << rec.output;
  struct Case {
    const char* name;
    std::string args;
  };
  for (const Case& c : {Case{"a time limit", "--seconds 1.5"}, Case{"a short recording", "--script " + Path("short.json")}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.path() / "shot.png");
    testing_support::ProgramRun run = Chaserun(c.args + " --screenshot " + Path("shot.png") + " --at 3");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("before --at 3.00: no screenshot written to"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "shot.png"));
  }
}

}  // namespace
