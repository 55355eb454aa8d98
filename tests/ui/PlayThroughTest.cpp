#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "src/core/User.h"
#include "src/services/AdPacing.h"
#include "tests/ui/ScreensFixture.h"

using screens_test::BootedGame;

namespace {

std::vector<nlohmann::json> Progression(const BootedGame& g) {
  std::vector<nlohmann::json> out;
  std::ifstream in(g.data.path() / "analytics.jsonl");
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("event", "") == "progression") out.push_back(j);
  }
  return out;
}

// Plays levels only through taps on the screens: the start hint, the tap gauge, then the win or
// fail screen's way on; without steering the girl gets away. Results 2 and 4 bring an
// interstitial (gap 2), and every result writes its analytics line.
TEST(PlayThroughScenario, TappedRunsReplayALostLevelSaveTheDataAndPaceTheInterstitial) {
  BootedGame g;
  ASSERT_EQ(InsertADPlayMgr::Instance()->m_interADGap, 2);
  int results = 0, wins = 0, losses = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("result " + std::to_string(round + 1));
    const GameData before = User::Instance()->Data();
    ASSERT_TRUE(g.Tap("MainUI/Game/Down/Guide_img/StartGo"));
    bool interstitial = false, won = false, lost = false;
    for (int f = 0; f < 60 * 90 && !won && !lost; ++f) {
      if (g.Shown("SuckUI"))
        g.Tap("SuckUI/TapArea");
      else
        g.Frames(1);
      interstitial = interstitial || g.ads().showing();
      won = g.Shown("MainUI/SucceedUI");
      lost = g.Shown("MainUI/FailUI");
    }
    ASSERT_TRUE(won || lost) << "no result screen within 90 s";
    // A person closes the interstitial before the result screen takes a tap.
    for (int f = 0; f < 600 && g.ads().showing(); ++f) g.Frames(1);
    ++results;
    EXPECT_EQ(interstitial, results % 2 == 0);
    auto lines = Progression(g);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["status"], won ? "Complete" : "Fail");
    EXPECT_EQ(lines.back()["progression03"], std::to_string(before.level));
    if (won) {
      ++wins;
      int reward = User::Instance()->Data().money - before.money;
      EXPECT_GE(reward, before.AddReward);
      EXPECT_EQ(g.TextAt("MainUI/SucceedUI/Top/DiamondImg/Txt"), "+" + std::to_string(reward));
      g.Seconds(2.1f);
      ASSERT_TRUE(g.Tap("MainUI/SucceedUI/Top/CancelBtn"));
      g.Frames(2);
      EXPECT_EQ(User::Instance()->Data().level, before.level + 1);
    } else {
      ++losses;
      EXPECT_EQ(User::Instance()->Data().money, before.money);
      g.Frames(1);
      ASSERT_TRUE(g.Tap("MainUI/FailUI/LookBtn"));
      g.Frames(2);

      EXPECT_EQ(User::Instance()->Data().level, before.level);
    }
    // The next level starts from the saved data: written by the level start.
    User::Instance()->load();
    EXPECT_EQ(User::Instance()->Data().level, before.level + (won ? 1 : 0));
    EXPECT_TRUE(g.Shown("MainUI/Game/Down/Guide_img"));
    EXPECT_EQ(g.TextAt("MainUI/Game/Top/LevelProgress/LevelTxt"), std::to_string(User::Instance()->Data().level));
    EXPECT_EQ(g.TextAt("MainUI/Game/Top/Diamond/Txt"), std::to_string(User::Instance()->Data().money));
    g.Seconds(1.0f);
  }
  EXPECT_EQ(wins + losses, 4);
}

}  // namespace

#include "src/game/Bot.h"

namespace {

// The bot steers with injected drags and leaves the screens with taps on their buttons, as a
// person does; the levels it wins move the saved level on and pay the reward shown.
TEST(PlayThroughScenario, SteeredRunsWinThroughTheGaugeAndTheWinScreen) {
  BootedGame g;
  Bot* bot = Bot::Create();
  std::vector<Bot::LevelResult> seen;
  std::vector<GameData> before{User::Instance()->Data()};
  bot->onResult = [&](const Bot::LevelResult& r) { seen.push_back(r); };
  int shownWins = 0;
  std::string winText;
  for (int f = 0; f < 60 * 400 && seen.size() < 3; ++f) {
    g.Frames(1);
    if (g.Shown("MainUI/SucceedUI") && winText.empty()) {
      ++shownWins;
      winText = g.TextAt("MainUI/SucceedUI/Top/DiamondImg/Txt");
    }
    if (g.Shown("MainUI/Game/Down/Guide_img") && !winText.empty()) winText.clear();
  }
  ASSERT_EQ(seen.size(), 3u);
  // The third result screen is left and the next level written before the saved data is read.
  for (int f = 0; f < 60 * 10 && !g.Shown("MainUI/Game/Down/Guide_img"); ++f) g.Frames(1);
  int wins = 0;
  for (const auto& r : seen) wins += r.win ? 1 : 0;
  EXPECT_GE(wins, 1);
  EXPECT_EQ(shownWins, wins);
  User::Instance()->load();
  EXPECT_EQ(User::Instance()->Data().level, before[0].level + wins);
  int rewards = 0;
  for (const auto& r : seen) rewards += r.win ? r.reward : 0;
  EXPECT_GE(User::Instance()->Data().money, before[0].money + rewards);
  engine::Destroy(&bot->gameObject());
}

}  // namespace
