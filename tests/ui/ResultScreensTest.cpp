/*
 * Checks the win and fail screens: the multiplier under the moving arrow, the diamonds' flight,
 * and what each way out does to money and level. Apart from the multiplier table, each test boots
 * a game, calls Show on the screen directly, steps time and reads the result through UI paths and
 * User. Show does not pay the base reward, so a test that checks the total puts it in first.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "src/core/User.h"
#include "src/game/GameMain.h"
#include "src/ui/FailUI.h"
#include "src/ui/MainUI.h"
#include "src/ui/SucceedUI.h"
#include "tests/ui/ScreensFixture.h"

using screens_test::BootedGame;

namespace {

// A border value belongs to the band on its left: -155 is still 3, -54 still 4 and 50 still 5.
// Past the right end at 220 the answer is 0.
TEST(ResultScreensTest, TheArrowPicksTheMultiplierByItsPlace) {
  const struct {
    float x;
    int multiple;
  } cases[] = {{-220, 3}, {-155, 3},  {-154.9f, 4}, {-54, 4},    {-53.9f, 5}, {0, 5},
               {50, 5},   {50.1f, 4}, {158, 4},     {158.1f, 3}, {220, 3},    {220.1f, 0}};
  for (const auto& c : cases) EXPECT_EQ(SucceedUI::MultipleAt(c.x), c.multiple) << c.x;
}

// Call only while the win screen is up: FindByPath gives null for a path that is not shown.
engine::RectTransform* Arrow() {
  return dynamic_cast<engine::RectTransform*>(
      &engine::UISystem::FindByPath("MainUI/SucceedUI/Top/Multiple/Arrow")->transform());
}

TEST(ResultScreensTest, TheWinScreenOffersTheRewardTimesTheArrowAndAVideoPaysTheDifference) {
  BootedGame g;
  SucceedUI* win = g.hud().succeedUI.get();
  ASSERT_TRUE(win);
  User::Instance()->Data().money = 80;  // the reward is already in
  win->Show(80, 0);
  EXPECT_TRUE(g.Shown("MainUI/SucceedUI"));
  EXPECT_EQ(g.TextAt("MainUI/SucceedUI/Top/DiamondImg/Txt"), "+80");
  g.Frames(2);
  EXPECT_EQ(win->multiple(), 3);  // it starts at the far left
  EXPECT_EQ(g.TextAt("MainUI/SucceedUI/Top/LookBtn/Txt"), "+240");
  // The swing passes the middle after about a second.
  for (int i = 0; i < 120 && Arrow()->anchoredPosition().x < -20; ++i) g.Frames(1);
  // The loop stops once x reaches -20; with x below 50 as well, the arrow is inside the x5 band
  // whatever the exact frame.
  ASSERT_LT(Arrow()->anchoredPosition().x, 50);
  EXPECT_EQ(win->multiple(), 5);
  EXPECT_EQ(g.TextAt("MainUI/SucceedUI/Top/LookBtn/Txt"), "+400");
  int levelBefore = User::Instance()->Data().level;
  ASSERT_TRUE(g.Tap("MainUI/SucceedUI/Top/LookBtn"));
  EXPECT_FALSE(g.Shown("MainUI/SucceedUI"));
  // The screen hides at the tap, but the money comes only after the video, so the test waits it
  // out.
  g.Seconds(1.5f);
  // 80 is already in and the video adds 5 × 80 - 80 = 320; paying the whole offer on top would
  // give 480.
  EXPECT_EQ(User::Instance()->Data().money, 400);
  EXPECT_EQ(User::Instance()->Data().level, levelBefore + 1);
}

TEST(ResultScreensTest, TheCancelButtonShowsAfterTwoSecondsAndASecondShowRestartsTheWait) {
  BootedGame g;
  SucceedUI* win = g.hud().succeedUI.get();
  win->Show(10, 0);
  g.Seconds(1.5f);
  EXPECT_FALSE(g.Shown("MainUI/SucceedUI/Top/CancelBtn"));
  // The second wait ends 3 s after the first Show but only 1.5 s after this one, so a first timer
  // left running would reveal the button too early.
  win->Show(10, 0);
  g.Seconds(1.5f);
  EXPECT_FALSE(g.Shown("MainUI/SucceedUI/Top/CancelBtn"));
  // 1.5 + 0.6 = 2.1 s since the second Show.
  g.Seconds(0.6f);
  EXPECT_TRUE(g.Shown("MainUI/SucceedUI/Top/CancelBtn"));
  int money = User::Instance()->Data().money;
  int level = User::Instance()->Data().level;
  ASSERT_TRUE(g.Tap("MainUI/SucceedUI/Top/CancelBtn"));
  g.Frames(2);
  EXPECT_FALSE(g.Shown("MainUI/SucceedUI"));
  EXPECT_EQ(User::Instance()->Data().money, money);
  EXPECT_EQ(User::Instance()->Data().level, level + 1);
}

TEST(ResultScreensTest, TheDiamondIconsFlyToTheCounterAndLandOnce) {
  BootedGame g;
  SucceedUI* win = g.hud().succeedUI.get();
  win->Show(30, 0);
  EXPECT_TRUE(g.Shown("MainUI/SucceedUI/D1"));
  EXPECT_FALSE(g.Shown("MainUI/SucceedUI/DiamondRes"));
  g.Seconds(1.0f);
  EXPECT_TRUE(win->isClose());
  // Equality also catches an icon that is counted as landed twice.
  EXPECT_EQ(win->landed(), static_cast<int>(win->m_Diamonds.size()));
  EXPECT_FALSE(g.Shown("MainUI/SucceedUI/D1"));
}

TEST(ResultScreensTest, TheFailScreenReplaysTheSameLevelThroughItsLookButton) {
  BootedGame g;
  FailUI* fail = g.hud().failUI.get();
  ASSERT_TRUE(fail);
  int level = User::Instance()->Data().level;
  fail->Show();
  EXPECT_FALSE(g.Shown("MainUI/FailUI/RetryBtn"));
  g.Frames(1);
  ASSERT_TRUE(g.Tap("MainUI/FailUI/LookBtn"));
  g.Frames(1);
  EXPECT_FALSE(g.Shown("MainUI/FailUI"));
  EXPECT_EQ(User::Instance()->Data().level, level);
  // The logged words mean "go to the next level, show ad"; they appear here although the level
  // number stays the same.
  EXPECT_TRUE(g.log.Contains("  进入下一关 显示广告    False"));
}

}  // namespace
