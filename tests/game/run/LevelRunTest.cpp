#include <gtest/gtest.h>

#include <cmath>

#include "src/core/User.h"
#include "src/parts/PartBase.h"
#include "tests/game/run/RunFixture.h"

namespace {

using run_test::BootedGame;

constexpr double kFrame = 1.0 / 60.0;

// The world x of the nearest part ahead (within `reach` along z) whose life change has the
// wanted sign, or NaN.
float NextPartX(BootedGame& g, bool wanted, float reach = 12) {
  float z = g.player()->transform().position().z;
  float best = NAN, bestZ = 1e9f;
  for (const engine::Ref<PartBase>& ref : GameLevelMgr::Instance()->allPart()) {
    PartBase* part = ref.get();
    if (!part || !part->gameObject().activeInHierarchy()) continue;
    const PartWorth worth = part->Worth();
    if (worth.life == 0 || (worth.life > 0) != wanted) continue;
    engine::Vector3 p = part->transform().position();
    // Areas count while the player is inside them (they are 8 long).
    float far = worth.whileInside ? p.z + 3.5f : p.z + 0.5f;
    if (far < z || p.z - z > reach || p.z >= bestZ) continue;
    bestZ = p.z;
    best = p.x;
  }
  return best;
}

// Runs the level, steering along the lanes of the wanted (or unwanted) parts, until the run ends.
bool RunAlongParts(BootedGame& g, bool wanted) {
  if (!g.Until([&] { return g.player()->Data->State == PlayerState::Move; }, 8)) return false;
  float target = 0;
  bool ended = g.Until([&] { return g.player()->Data->State != PlayerState::Move; }, 90,
                       [&] {
                         float x = NextPartX(g, wanted);
                         if (!std::isnan(x)) target = x;
                         g.SteerToward(target);
                       });
  g.Lift();
  g.Frame();
  return ended;
}

TEST(LevelRun, ASteeredRunOfLevelOneEndsInAWinWithTheEndSequenceInOrderAndOnTime) {
  BootedGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.BootAndStart());
  ASSERT_EQ(GameLevelMgr::Instance()->levelID(), 1);
  ASSERT_TRUE(RunAlongParts(g, true));
  ASSERT_TRUE(g.player()->Data->IsEnd) << "the run ended before the end stretch";
  ASSERT_TRUE(GameLevelMgr::Instance()->IsBeGrab) << "the girl was not caught";

  // The long intro of level 1: 1.2 s wait, 0.5 s move, then 1.8 s + 1 s.
  EXPECT_NEAR(g.TimeOf(EventMsgID::GameStartRun) - g.TimeOf(EventMsgID::GameStart), 4.5, 3 * kFrame);

  double arrived = g.MarkTime(" 主角移动到终点 ");
  ASSERT_GE(arrived, 0);
  ASSERT_TRUE(g.Until([&] { return g.suck()->gameObject().activeSelf(); }, 3));
  double gaugeUp = engine::Time::timeAsDouble;
  // Caught long before the end: no 0.4 s wait; the camera takes 0.5 s and turns 0.5 s.
  double grabbedBefore = arrived - g.AnimTime("Grab");
  EXPECT_GT(grabbedBefore, 0.4);
  EXPECT_NEAR(gaugeUp - arrived, 1.0, 3 * kFrame);

  int taps = 0;
  ASSERT_TRUE(g.Until([&] { return !g.suck()->gameObject().activeSelf(); }, 4, [&] { taps += g.TapGauge(); }));
  double gaugeDone = engine::Time::timeAsDouble;
  EXPECT_EQ(g.suck()->count(), 10);
  EXPECT_EQ(taps, 10);  // the tenth tap ends the gauge at once
  EXPECT_LT(gaugeDone - gaugeUp, 0.5);

  ASSERT_TRUE(g.Until([&] { return g.TimeOf(EventMsgID::Result) >= 0; }, 10));
  g.Frame();
  double result = g.TimeOf(EventMsgID::Result);
  // Ten taps: 0.5 s throw delay, 0.2 + 0.2 + 0.1 s, a 2 s flight, 2 s + 0.5 s of victory shot, 1 s.
  EXPECT_NEAR(result - gaugeDone, 6.5, 4 * kFrame);

  double inhale = g.AnimTime("Inhale", arrived - kFrame);
  double thrown = g.AnimTime("Throw", arrived);
  double win = g.AnimTime("Win", arrived);
  ASSERT_GE(inhale, 0);
  ASSERT_GE(thrown, 0);
  ASSERT_GE(win, 0);
  EXPECT_LT(inhale, gaugeUp);
  EXPECT_NEAR(thrown - gaugeDone, 0.7, 3 * kFrame);
  EXPECT_NEAR(result - win, 1.0, 3 * kFrame);
  EXPECT_EQ(g.AnimTime("Fail", arrived), -1);

  // The log of the sequence, in order.
  double multiple = g.MarkTime("  倍数  " + std::to_string(static_cast<int>(g.player()->Data->Multiple)));
  double settled = g.MarkTime("............Result............");
  double won = g.MarkTime(".......win");
  EXPECT_LT(arrived, multiple);
  EXPECT_LE(multiple, gaugeDone);
  EXPECT_LT(multiple, settled);
  EXPECT_LE(settled, won);
  EXPECT_LT(won, result);

  // Result (true, reward), then Money with the saved money that already holds the reward.
  const UnitData& d = *g.player()->Data;
  int reward = static_cast<int>(std::floor(d.Multiple * 10)) + User::Instance()->Data().AddReward;
  EXPECT_EQ(d.Multiple, static_cast<float>(d.Life / 10 + 10 / 2));
  std::vector<EventMsgID> tail;
  for (const run_test::Fired& f : g.events)
    if (f.t >= result) tail.push_back(f.id);
  ASSERT_GE(tail.size(), 2u);
  EXPECT_EQ(tail[0], EventMsgID::Result);
  EXPECT_EQ(tail[1], EventMsgID::Money);
  for (const run_test::Fired& f : g.events) {
    if (f.id == EventMsgID::Result) {
      EXPECT_TRUE(f.win);
      EXPECT_EQ(f.value, reward);
    }
    if (f.id == EventMsgID::Money && f.t >= result) {
      EXPECT_EQ(f.value, User::Instance()->Data().money);
    }
  }
  EXPECT_EQ(User::Instance()->Data().money, reward);  // fresh data: the reward is all there is
}

struct CarelessRun {
  const char* name;
  bool steer;  // false: no steering at all; true: steering into the parts that cost life
};
// By name: gtest would otherwise print the raw bytes, padding included.
void PrintTo(const CarelessRun& c, std::ostream* os) { *os << c.name; }

class LevelRunLoss : public testing::TestWithParam<CarelessRun> {};

TEST_P(LevelRunLoss, ACarelessRunOfLevelOneLetsTheGirlEscapeAndEndsInALoss) {
  BootedGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.BootAndStart());
  if (GetParam().steer) {
    ASSERT_TRUE(RunAlongParts(g, false));
  } else {
    ASSERT_TRUE(g.Until([&] { return g.player() && g.player()->Data->State == PlayerState::Move; }, 8));
  }
  ASSERT_TRUE(g.Until([&] { return g.TimeOf(EventMsgID::Result) >= 0; }, 60));
  g.Frame();

  EXPECT_FALSE(GameLevelMgr::Instance()->IsBeGrab);
  EXPECT_FALSE(g.player()->Data->IsEnd);
  ASSERT_GE(g.girlAtEnd, 0) << "the girl never reached the end stretch";
  double result = g.TimeOf(EventMsgID::Result);
  // She waits 1.5 s, escapes, and the failure opens 4 s later.
  double fail = g.AnimTime("Fail", g.girlAtEnd);
  ASSERT_GE(fail, 0);
  EXPECT_NEAR(fail - g.girlAtEnd, 1.5, 3 * kFrame);
  EXPECT_NEAR(result - g.girlAtEnd, 5.5, 3 * kFrame);
  EXPECT_EQ(g.AnimTime("Win"), -1);
  EXPECT_EQ(g.MarkTime(" 主角移动到终点 "), -1);

  int results = 0;
  for (const run_test::Fired& f : g.events) {
    if (f.id == EventMsgID::Result) {
      ++results;
      EXPECT_FALSE(f.win);
      EXPECT_EQ(f.value, 0);
    }
    EXPECT_FALSE(f.id == EventMsgID::Money && f.t >= result) << "a lost level pays nothing";
  }
  EXPECT_EQ(results, 1);
  EXPECT_EQ(User::Instance()->Data().money, 0);
}

INSTANTIATE_TEST_SUITE_P(Careless, LevelRunLoss,
                         testing::Values(CarelessRun{"NoSteering", false}, CarelessRun{"IntoHazards", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
