/*
 * Checks single panels and widgets one at a time. The lottery's angle table is read from a static
 * function, while the timed lottery, gauge and spinner tests boot the whole game first. The
 * lottery and gauge tests then advance it with Frames and Seconds and judge the outcome by screen
 * paths, callbacks or log lines. The SpriteArray and ImageText tests need no game: they build a
 * bare World and one UI object, then call the component directly.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "src/core/UIRoot.h"
#include "src/core/LoadingUI.h"
#include "src/ui/LotteryUI.h"
#include "src/ui/MainUI.h"
#include "src/ui/SpriteArray.h"
#include "src/ui/ImageText.h"
#include "src/ui/SuckUI.h"
#include "tests/ui/ScreensFixture.h"

using screens_test::BootedGame;

namespace {

TEST(LotteryTest, TheStopAngleSelectsTheFieldAndItsMultiplier) {
  // Neighbouring angles straddle each border by 0.1: 41.1 is still field 1, 41 is already field 2.
  // The borders are not mirrored around zero, since field 3 runs from 17.8 down to -15.3. A
  // multiplier alone does not identify a field: 3 belongs to both 1 and 5.
  const struct {
    float angle;
    int multiple, field;
  } cases[] = {{56, 3, 1},     {41.1f, 3, 1},  {41, 4, 2},     {17.9f, 4, 2},  {17.8f, 5, 3}, {0, 5, 3},
               {-15.3f, 5, 3}, {-15.4f, 4, 4}, {-40.2f, 4, 4}, {-40.3f, 3, 5}, {-56, 3, 5}};
  for (const auto& c : cases) {
    int field = 0;
    EXPECT_EQ(LotteryUI::MultipleAt(c.angle, &field), c.multiple) << c.angle;
    EXPECT_EQ(field, c.field) << c.angle;
  }
}

TEST(LotteryTest, ATapWithinTheFirstFifthOfASecondIsIgnoredAndALaterOneReportsOnce) {
  BootedGame g;
  LotteryUI* lottery = g.hud().lotteryUI.get();
  ASSERT_TRUE(lottery);
  std::vector<int> got;
  // The callback appends to a list rather than setting a flag, so a second report would show up as
  // a size of 2.
  lottery->OnShow({}, [&](int v) { got.push_back(v); });
  g.Frames(3);
  engine::Input::QueuePointer(engine::PointerPhase::Down, 10, 10);
  engine::Input::QueuePointer(engine::PointerPhase::Up, 10, 10);
  g.Frames(1);
  g.Seconds(1.5f);
  EXPECT_TRUE(got.empty()) << "an early tap stopped the pointer";
  EXPECT_TRUE(g.Shown("MainUI/LotteryUI"));
  engine::Input::QueuePointer(engine::PointerPhase::Down, 10, 10);
  engine::Input::QueuePointer(engine::PointerPhase::Up, 10, 10);
  g.Frames(1);
  // Read after the frame that handles the tap and before the report, so the reported multiplier
  // can be checked against the angle where the pointer stopped.
  float angle = lottery->angle();
  g.Seconds(1.1f);
  EXPECT_TRUE(got.empty());  // the field pulses for 1.2 s first
  g.Seconds(0.2f);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], LotteryUI::MultipleAt(angle));
  EXPECT_FALSE(g.Shown("MainUI/LotteryUI"));
}

SuckUI* Suck() { return UIRoot::Instance()->FindUI<SuckUI>(); }

TEST(SuckGaugeTest, EndsAtTheTenthTapOrAfterThreeSecondsAndReportsOnce) {
  struct Case {
    const char* what;
    int taps;
    float waitAfter;
    const char* multiple;  // life 0: taps div 2
  };
  // Twelve taps go past the limit on purpose: the count must stay at 10, which gives 5. Three taps
  // give 1 because the division drops the half.
  const Case cases[] = {{"ten quick taps", 12, 0.0f, "  倍数  5"},
                        {"three taps then waiting", 3, 3.1f, "  倍数  1"},
                        {"no tap at all", 0, 3.1f, "  倍数  0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BootedGame g;
    SuckUI* suck = Suck();
    ASSERT_TRUE(suck);
    suck->Show();
    EXPECT_EQ(g.TextAt("SuckUI/Txt"), "3");
    // The result of Tap is left unchecked because the gauge may already be closed for the taps
    // after the tenth.
    for (int i = 0; i < c.taps; ++i) g.Tap("SuckUI/TapArea");
    g.Seconds(c.waitAfter);
    EXPECT_FALSE(g.Shown("SuckUI"));
    EXPECT_EQ(suck->count(), std::min(c.taps, 10));
    // The extra second gives a wrongly repeated report time to reach the log before the lines are
    // counted.
    g.Seconds(1.0f);
    int reports = 0;
    for (const auto& l : g.log.lines())
      if (l.text.rfind("  倍数  ", 0) == 0) ++reports;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(g.log.Contains(c.multiple));
  }
}

TEST(SuckGaugeTest, TheCountdownReadsThreeTwoOne) {
  BootedGame g;
  Suck()->Show();
  const char* expected[] = {"3", "2", "1"};
  for (const char* e : expected) {
    // The label is read before each wait, so the reads fall at 0, 1 and 2 seconds and the gauge
    // must be gone at 3.
    EXPECT_EQ(g.TextAt("SuckUI/Txt"), e);
    g.Seconds(1.0f);
  }
  EXPECT_FALSE(g.Shown("SuckUI"));
}

TEST(LoadingTest, TenFramesLoopEveryThreeTenthsOfASecond) {
  BootedGame g;
  UIRoot::Instance()->ShowLoadingUI();
  LoadingUI* ui = UIRoot::Instance()->FindUI<LoadingUI>();
  ASSERT_TRUE(ui);
  std::vector<int> seen;
  for (int i = 0; i < 40; ++i) {
    // Calling the animation step by hand fixes the time step. Entry i is stored after i + 1 steps,
    // so seen[28] is the state at 0.29 s and seen[29] the one at 0.30 s, where the loop wraps.
    ui->UpdateAni(0.01f);
    seen.push_back(ui->frameIndex());
  }
  // 0.01 s steps: frame k shows from 0.03 k; past the tenth frame the spinner starts over.
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[3], 1);
  EXPECT_EQ(seen[28], 9);
  EXPECT_EQ(seen[29], 0);
  EXPECT_EQ(seen[32], 1);
  UIRoot::Instance()->HideLoadingUI();
}

TEST(SpriteArrayTest, AnIndexPastThePicturesLogsAndKeepsThePicture) {
  engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
  engine::World world;
  engine::LogCapture log;
  engine::GameObject* go = engine::GameObject::CreateUI("Icon");
  auto* img = go->AddComponent<engine::Image>();
  auto* arr = go->AddComponent<SpriteArray>();
  arr->SpriteArr = {"UI/Sprites/energy_0", "UI/Sprites/energy_1"};
  arr->SetIndex(1);
  ASSERT_TRUE(img->sprite());
  EXPECT_EQ(img->sprite()->name(), "energy_1");
  EXPECT_EQ(img->rectTransform()->sizeDelta().x, img->sprite()->size().x);  // native size
  // With two pictures, 2 is the first index past the end and -1 lies below the start; each must
  // add one log line.
  for (int bad : {2, -1}) {
    arr->SetIndex(bad);
    EXPECT_EQ(img->sprite()->name(), "energy_1");
  }
  EXPECT_EQ(log.Count(" 超出索引 "), 2);
  arr->SpriteArr.clear();
  SpriteArray* empty = go->AddComponent<SpriteArray>();
  empty->SetIndex(5);  // without pictures: nothing, not even a line
  EXPECT_EQ(log.Count(" 超出索引 "), 2);
}

TEST(ImageTextTest, SettingTheTextAppliesTheSizeRule) {
  engine::World world;
  engine::GameObject* go = engine::GameObject::CreateUI("Label");
  // The unchecked cast relies on CreateUI having given the object a RectTransform.
  static_cast<engine::RectTransform&>(go->transform()).SetSizeDelta({100, 28});
  auto* label = go->AddComponent<ImageText>();
  label->fontLineHeight = 28;
  label->fontSize = 56;
  label->originWidth = 100;
  label->NFontSize(56);
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 2.0f);  // 56 / 28
  label->resizeTextForBestFit = true;
  engine::Text* asText = label;   // any caller that sets a label's text
  asText->SetText("ABCDEFGHIJ");  // 10 × 56 × 0.5 = 280 wide, in a 100-wide box
  // The fitted scale replaces the earlier 2.0 instead of multiplying it: 100 / 280 is about 0.36.
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 100.0f / 280.0f);
  EXPECT_FLOAT_EQ(static_cast<engine::RectTransform&>(go->transform()).sizeDelta().y, 28.0f);
}

}  // namespace
