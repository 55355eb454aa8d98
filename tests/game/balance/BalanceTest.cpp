#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "src/core/ReferencePool.h"
#include "src/core/TableData.h"
#include "src/core/User.h"
#include "src/game/Bot.h"
#include "tests/game/run/RunFixture.h"

namespace {

using run_test::BootedGame;

constexpr int kLevels = 30;
// Slots draw their groups at random: every level is played with seeds 1..N, N = 3 (1 in the
// much slower sanitizer builds) unless CHASERUN_BALANCE_SEEDS says otherwise (a wider sweep
// while tuning the levels).
std::vector<uint64_t> Seeds() {
#if defined(__SANITIZE_ADDRESS__)
  int n = 1;
#else
  int n = 3;
#endif
  if (const char* e = std::getenv("CHASERUN_BALANCE_SEEDS")) n = std::max(1, std::atoi(e));
  std::vector<uint64_t> seeds;
  for (int i = 1; i <= n; ++i) seeds.push_back(static_cast<uint64_t>(i));
  return seeds;
}

struct Outcome {
  bool finished = false;
  bool win = false;
  int life = 0;
  float speed = 0;     // the monster's speed when the run ended
  float girlGap = -1;  // how far the girl was ahead when she reached the end stretch (-1: caught first)
  float spare = -1;    // seconds the girl still had to run and wait at the end when she was caught
  std::string groups;  // the groups the slots drew
};

std::string Describe(int level, uint64_t seed, const char* who, const Outcome& o) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "level %2d seed %llu %-8s win=%d life=%3d speed=%5.2f gap=%6.2f spare=%5.2f ", level,
                static_cast<unsigned long long>(seed), who, o.win ? 1 : 0, o.life, o.speed, o.girlGap, o.spare);
  return buf + o.groups;
}

bool Ready(BootedGame& g) {
  Player* p = g.player();
  return p && g.girl() && p->Data->State == PlayerState::None && !p->Data->IsEnd && p->Data->Touch &&
         GameMain::Instance()->mainUI() != nullptr;
}

// Watches the run until its result: where the girl was when she reached the end stretch, the
// player's last speed and life.
void Watch(BootedGame& g, Outcome& o, const std::function<bool()>& done, float maxSeconds,
           const std::function<void()>& each = {}) {
  bool girlSeen = false;
  double girlAtEnd = 0;
  o.finished = g.Until(done, maxSeconds, [&] {
    if (each) each();
    Player* p = g.player();
    Girl* girl = g.girl();
    if (!p || !girl) return;
    GameLevelMgr* mgr = GameLevelMgr::Instance();
    if (!girlSeen && girl->m_isEnd && !mgr->IsBeGrab) {
      girlSeen = true;
      girlAtEnd = engine::Time::timeAsDouble;
      o.girlGap = girl->transform().position().z - p->transform().position().z;
    }
    if (o.spare < 0 && mgr->IsBeGrab) {
      if (girlSeen) {
        o.spare = PlayerDefine::GIRL_END_WAIT_TIME - static_cast<float>(engine::Time::timeAsDouble - girlAtEnd);
      } else {
        float left = std::max(0.0f, mgr->MoveEndZ - girl->transform().position().z);
        o.spare = left / PlayerDefine::SpeedGirl + PlayerDefine::GIRL_END_WAIT_TIME;
      }
    }
    if (p->Data->State == PlayerState::Move) {
      o.speed = p->Data->Speed;
      o.life = p->Data->Life;
    }
  });
}

std::string GroupsOfLevel() {
  std::string s;
  for (const std::string& n : GameLevelMgr::Instance()->groupNames()) s += n + " ";
  return s;
}

// Boots the game on `level`, as the level tester does: the saved level, then a rebuilt level.
bool BootOnLevel(BootedGame& g, int level) {
  if (!g.ok || !g.Until([&] { return Ready(g); }, 5)) return false;
  g.Hook();
  if (GameLevelMgr::Instance()->levelID() != level) {
    User::Instance()->Data().level = level;
    User::Instance()->save();
    GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_EnterGame>()->Fill(false));
    g.Frame();
    if (!g.Until([&] { return Ready(g); }, 5)) return false;
  }
  return GameLevelMgr::Instance()->levelID() == level;
}

// A careless run: the start hint is tapped, then nothing — no steering, no taps on the gauge;
// only the slot machine's prompt, which the run cannot go on without.
Outcome PlayCareless(int level, uint64_t seed) {
  Outcome o;
  BootedGame g(seed);
  if (!BootOnLevel(g, level)) return o;
  g.Seconds(0.6f);  // the hint ignores touches just after a level is built
  if (!engine::UISystem::Tap(Bot::kStartPath)) return o;
  o.groups = GroupsOfLevel();
  Watch(
      g, o, [&] { return g.TimeOf(EventMsgID::Result) >= 0; }, 150, [] { Bot::TapLotteryPrompt(); });
  for (const run_test::Fired& f : g.events)
    if (f.id == EventMsgID::Result) o.win = f.win;
  return o;
}

// The bot plays the level as a person would.
Outcome PlayWithBot(int level, uint64_t seed) {
  Outcome o;
  BootedGame g(seed);
  if (!g.ok || !g.Until([&] { return Ready(g); }, 5)) return o;
  Bot* bot = Bot::Create();
  bot->PlayLevels(level, level);
  if (!g.Until(
          [&] {
            return GameLevelMgr::Instance()->levelID() == level && g.player() &&
                   g.player()->Data->State == PlayerState::Move;
          },
          20))
    return o;
  o.groups = GroupsOfLevel();
  Watch(
      g, o, [&] { return bot->finished(); }, 150);
  if (bot->results().size() != 1 || bot->results()[0].timedOut) {
    o.finished = false;
    return o;
  }
  o.win = bot->results()[0].win;
  o.life = bot->results()[0].life;
  return o;
}

bool Verbose() { return std::getenv("CHASERUN_BALANCE_VERBOSE") != nullptr; }

// The z of a road template's end point, or -1.
float RoadEnd(const std::string& roadRes) {
  std::ifstream in(engine::Resources::DefaultRoot() / "LevelPrefab" / (roadRes + ".prefab.json"));
  auto road = nlohmann::json::parse(in, nullptr, false);
  if (!road.is_object()) return -1;
  for (const auto& child : road.value("children", nlohmann::json::array())) {
    if (!child.is_object() || child.value("name", "") != "endPoint") continue;
    auto pos = child.value("transform", nlohmann::json::object()).value("position", nlohmann::json::array());
    return pos.is_array() && pos.size() == 3 && pos[2].is_number() ? pos[2].get<float>() : -1;
  }
  return -1;
}

TEST(LevelLengths, RoadsAndSlotsNeverShrinkFromOneLevelToTheNext) {
  std::string text;
  ASSERT_TRUE(engine::Resources::ReadFile(engine::Resources::DefaultRoot() / "Cfg/LevelTable.json", text));
  auto rows = engine::JsonMap::Read<TableList<LevelTable>>(text);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->tables.size(), static_cast<size_t>(kLevels));
  float lastEnd = 0;
  int lastSlots = 0;
  for (const LevelTable& row : rows->tables) {
    SCOPED_TRACE("level " + std::to_string(row.ID) + " " + row.RoadRes);
    float end = RoadEnd(row.RoadRes);
    ASSERT_GT(end, 0) << "no end point";
    int slots = 0;
    for (int s = 1; s <= GameLevelMgr::kGroupSlots; ++s) slots += row.Group(s).empty() ? 0 : 1;
    EXPECT_GE(end, lastEnd);
    EXPECT_GE(slots, lastSlots);
    lastEnd = end;
    lastSlots = slots;
  }
  EXPECT_GT(lastEnd, RoadEnd(rows->tables.front().RoadRes));
}

class LevelBalance : public testing::TestWithParam<int> {};

TEST_P(LevelBalance, TheBotCatchesTheGirlAndACarelessRunLetsHerEscape) {
  const int level = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  // Balance is a property of the content; the sanitizer pass only needs the code paths, which
  // the first and last level of each road length cover.
  if (level != 1 && level != 14 && level != 22 && level != 30) GTEST_SKIP() << "balance sample only under sanitizers";
#endif
  for (uint64_t seed : Seeds()) {
    Outcome careless = PlayCareless(level, seed);
    Outcome bot = PlayWithBot(level, seed);
    if (Verbose()) {
      std::printf("%s\n%s\n", Describe(level, seed, "careless", careless).c_str(),
                  Describe(level, seed, "bot", bot).c_str());
    }
    SCOPED_TRACE(Describe(level, seed, "careless", careless));
    SCOPED_TRACE(Describe(level, seed, "bot", bot));
    ASSERT_TRUE(careless.finished) << "the careless run gave no result";
    ASSERT_TRUE(bot.finished) << "the bot's run gave no result";
    EXPECT_FALSE(careless.win);
    EXPECT_TRUE(bot.win);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelBalance, testing::Range(1, kLevels + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
