// Saved values and content values at int's limits: sums stop there instead of wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/core/User.h"
#include "tests/characters/CharacterFixture.h"

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(Limits, AWonLevelsRewardAndMoneyStopAtTheLimit) {
  struct Case {
    int money, addReward;
    float multiple;
    int diamond, moneyAfter;
  } cases[] = {
      {2147483600, 0, 8, 80, kMax},     // the reported save: money near the limit, a win of 80
      {0, kMax, 8, kMax, kMax},         // a reward upgrade at the limit
      {kMax, kMax, 1e30f, kMax, kMax},  // a multiplier past int's range
      {100, 7, 8, 87, 187},             // the ordinary case is unchanged
  };
  for (const Case& c : cases) {
    CharacterFixture f;
    GameData& d = User::Instance()->Data();
    d.money = c.money;
    d.AddReward = c.addReward;
    f.player->Data->Multiple = c.multiple;
    f.player->Data->IsEnd = true;
    f.player->Result(1);
    EXPECT_EQ(f.player->Data->Diamond, c.diamond) << c.money << " " << c.addReward << " " << c.multiple;
    EXPECT_EQ(d.money, c.moneyAfter) << c.money << " " << c.addReward << " " << c.multiple;
    f.player->SetDiamond(kMax, true);  // the HUD's running total stops at the limit too
    EXPECT_EQ(f.player->Data->Diamond, kMax);
    EXPECT_EQ(CharacterFixture::fired.back().value, kMax);
  }
}

TEST(Limits, LifeChangesFromContentStopAtTheLimits) {
  struct Case {
    int start, change, expected;
  } cases[] = {{10, kMax, kMax}, {kMax, 1, kMax}, {kMax, kMax, kMax}, {10, kMin, 0}, {-5, kMin, 0}, {10, 5, 15}};
  for (const Case& c : cases) {
    CharacterFixture f(c.start);
    f.player->Data->Life = c.start;
    f.player->SetLife(c.change);
    EXPECT_EQ(f.player->Data->Life, c.expected) << c.start << " + " << c.change;
  }
}

TEST(Limits, SpeedChangesFromContentKeepTheSpeedFinite) {
  const float big = std::numeric_limits<float>::max();
  struct Case {
    float start, change, expected;
  } cases[] = {{7, big, big}, {big, big, big}, {7, INFINITY, 7}, {7, NAN, 7}, {7, -INFINITY, 7}, {7, -big, 6.5f}};
  for (const Case& c : cases) {
    CharacterFixture f;
    f.player->Data->Speed = c.start;
    f.player->SetSpeed(c.change);
    EXPECT_TRUE(std::isfinite(f.player->Data->Speed)) << c.start << " + " << c.change;
    EXPECT_FLOAT_EQ(f.player->Data->Speed, c.expected) << c.start << " + " << c.change;
  }
}

}  // namespace
