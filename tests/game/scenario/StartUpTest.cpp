/*
 * Checks what the game does around its start: the order and timing of the start sequence, the
 * reaction to a lost network, the analytics line of a game start and the notice for a data folder
 * that cannot be used. The scenarios step game time past a known delay and then read the captured
 * log, the analytics file, the scene or the player's pause flag. The last one builds its own world
 * instead of using BootedGame, because it needs the settings to fail to open before the scene
 * loads.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/ui/Text.h"
#include "src/core/UIRoot.h"
#include "src/characters/Player.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/GameMain.h"
#include "src/services/NetworkHelper.h"
#include "src/services/AnalyticsHelper.h"
#include "src/services/Ads.h"
#include "src/services/Sdk.h"
#include "src/services/TestAdNetwork.h"
#include "src/ui/NoNetWarningUI.h"
#include "tests/common/BootedGame.h"

namespace {

// The real game booted headless on the real resources, with its data in a fresh folder.
struct BootedGame : testing_support::BootedGame {
  // Compares whole lines and returns the position of the first match, so two results can be
  // compared to prove which line came first.
  int IndexOf(const std::string& line) const {
    const auto& l = log.lines();
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i].text == line) return static_cast<int>(i);
    return -1;
  }
  std::vector<nlohmann::json> Analytics(const std::string& event) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(data.path() / "analytics.jsonl");
    std::string line;
    while (std::getline(in, line)) {
      // Parsing without exceptions turns a broken line into a discarded value, which the filter
      // below skips.
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("event", "") == event) out.push_back(j);
    }
    return out;
  }
};

TEST(StartUpScenario, TheSequenceRunsInOrderWithItsTwoWaitsAndLogLines) {
  BootedGame g;
  // The steps straddle the waits: 0.45 s is short of the first, 0.55 s is past it but within the
  // second, and 1.05 s is past both.
  g.Seconds(0.45f);
  EXPECT_FALSE(AnalyticsHelper::HasInstance());  // first wait of 0.5 s
  g.Seconds(0.1f);
  EXPECT_TRUE(AnalyticsHelper::HasInstance() && AttributionHelper::HasInstance() && SocialSdkHelper::HasInstance() &&
              AdsHelper::HasInstance());
  EXPECT_EQ(g.IndexOf("开始进入游戏"), -1);  // second wait
  g.Seconds(0.5f);
  int start = g.IndexOf("开始进入游戏");
  int maxLevel = g.IndexOf("  最大关卡id  30");
  int aaid = g.IndexOf("Google aaid : none");
  EXPECT_GE(start, 0);
  // A missing line would be -1 and fail here too, since start is at least 0.
  EXPECT_GT(maxLevel, start);
  EXPECT_GT(aaid, maxLevel);
  // Splash hidden, the four SDK wrappers in their fixed order.
  EXPECT_FALSE(UIRoot::Instance()->SplashObject()->activeSelf());
  std::vector<std::string> order;
  // The outer loop walks the scene's roots, so the names are collected in root order and not in
  // the order of the list below.
  for (engine::GameObject* r : g.world->roots())
    for (const char* n : {"AnalyticsHelper", "AttributionHelper", "SocialSdkHelper", "AdsHelper"})
      if (r->name() == n) order.push_back(n);
  EXPECT_EQ(order, (std::vector<std::string>{"AnalyticsHelper", "AttributionHelper", "SocialSdkHelper", "AdsHelper"}));
}

TEST(StartUpScenario, TheNoNetworkWarningFollowsTheNetworkWithinASecond) {
  BootedGame g;
  // Two seconds let the start sequence finish before the network changes.
  g.Seconds(2.0f);
  auto warningShown = [] {
    NoNetWarningUI* w = UIRoot::Instance()->FindUI<NoNetWarningUI>();
    return w && w->gameObject().activeSelf();
  };
  EXPECT_FALSE(warningShown());
  engine::Device::SetOffline(true);
  // Slightly more than the one second the warning may take, to leave room for frame rounding.
  g.Seconds(1.05f);
  EXPECT_TRUE(warningShown());
  engine::Device::SetOffline(false);
  g.Seconds(1.05f);
  EXPECT_FALSE(warningShown());
}

TEST(StartUpScenario, EachGameStartWritesOneAnalyticsLine) {
  BootedGame g;
  g.Seconds(2.0f);
  GameMain::Instance()->SendMessage(EventMsgID::GameStart);
  g.Seconds(0.1f);
  auto lines = g.Analytics("progression");
  // Stops the test here if the count is wrong, as the checks below index the first line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["status"], "Start");
  EXPECT_EQ(lines[0]["progression01"], "1");
  EXPECT_EQ(lines[0]["progression02"], "2");
  EXPECT_EQ(lines[0]["score"], 1);  // the saved level is the score
  EXPECT_FALSE(lines[0].contains("progression03"));
}

}  // namespace

namespace {

// The network watch: one event per transition, none while the network stays as it was.
TEST(NetworkWatchScenario, EventsComeOncePerTransitionAndPauseTheRun) {
  BootedGame g;
  g.Seconds(2.0f);
  std::vector<bool> heard;
  // Added after the start, so whatever was announced while booting is not counted.
  NetworkHelper::Instance()->OnStateChange.Add([&](bool s) { heard.push_back(s); });
  g.Seconds(1.0f);
  EXPECT_TRUE(heard.empty());  // present from the start: nothing
  GameLevelMgr* mgr = GameLevelMgr::Instance();
  // The pause checks below go through Own and Data, so both must exist.
  ASSERT_TRUE(mgr->Own && mgr->Own->Data);
  engine::Device::SetOffline(true);
  g.Seconds(0.3f);
  // false stands for the network lost, true for it being back.
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_TRUE(mgr->Own->Data->IsPause);
  // Another second without a network must not repeat the event.
  g.Seconds(1.0f);
  EXPECT_EQ(heard.size(), 1u);
  engine::Device::SetOffline(false);
  g.Seconds(0.3f);
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  EXPECT_FALSE(mgr->Own->Data->IsPause);
}

TEST(StartUpScenario, AnUnusableDataFolderIsShownOnScreenAndLoggedOnce) {
  testing_support::TempDir dir;
  // A plain file sits where the settings expect a folder, which makes Open fail.
  dir.Write("a_file", "where the data folder should be");
  engine::LogCapture log;
  engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
  EXPECT_FALSE(engine::StoredSettings::Open(dir / "a_file"));
  {
    // The inner scope ends the world before the log is counted, so lines written during its
    // teardown are included in the count.
    engine::World world;
    ASSERT_TRUE(world.LoadSceneNow("Scenes/Init"));
    // 120 frames of 1/60 s are 2 s, enough for the start sequence to run through.
    world.StepFrames(120, 1 / 60.f);
    engine::Transform* notice = UIRoot::Instance()->transform().Find("SaveWarning");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->gameObject().activeInHierarchy());
    auto* text = notice->gameObject().GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    // rfind with position 0 tests the prefix and leaves the rest of the message free.
    EXPECT_EQ(text->text.rfind("Progress cannot be saved: ", 0), 0u) << text->text;
  }
  int lines = 0;
  // Adds 1 for each line containing the phrase, so a warning repeated by later saves would raise
  // the count above 1.
  for (const auto& l : log.lines()) lines += l.text.find("progress is kept in memory only") != std::string::npos;
  EXPECT_EQ(lines, 1);
  engine::StoredSettings::Close();
}

}  // namespace
