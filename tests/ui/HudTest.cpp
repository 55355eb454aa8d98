/*
 * Boots the game for each case, taps its HUD by object path and lets game time pass, then compares
 * what is shown with the saved user data. That data is the state shared by test and screens: a
 * test writes it before the HUD or panel reads it, and checks it again after the tap. Effects that
 * take time, such as videos and pulses, are checked only after enough seconds have run.
 */
#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"
#include "src/core/User.h"
#include "src/game/GameMain.h"
#include "src/ui/MainUI.h"
#include "src/ui/SpriteArray.h"
#include "tests/ui/ScreensFixture.h"

using screens_test::BootedGame;

namespace {

const std::string kDown = "MainUI/Game/Down/";

TEST(HudTest, UpgradeButtonsFollowTheLevelAndTheMoneyAndATapPaysOrPlaysAVideo) {
  struct Case {
    const char* what;
    const char* button;
    // A pointer to member lets one table drive both the speed and the reward upgrade.
    int GameData::*level;
    int level0, money0;
    bool gold, video, max;
    const char* progress;
    const char* price;
    int levelAfter, moneyAfter;
  };
  // The price is the level plus one, so level 4 costs 5 and level 9 costs 10. Money equal to the
  // price is enough to pay. With less, the button offers a video, which raises the level and
  // leaves the money as it was. At level 50 the price is blank and a tap changes nothing.
  const Case cases[] = {
      {"speed 0 with no money offers a video", "AddSpeedBtn", &GameData::AddSpeed, 0, 0, false, true, false, "0%", "1", 1,
       0},
      {"reward 4 with 10 diamonds pays 5", "AddRewardBtn", &GameData::AddReward, 4, 10, true, false, false, "4%", "5", 5,
       5},
      {"speed 50 is at its maximum", "AddSpeedBtn", &GameData::AddSpeed, 50, 999, false, false, true, "50%", "", 50, 999},
      {"exactly the price pays", "AddSpeedBtn", &GameData::AddSpeed, 9, 10, true, false, false, "9%", "10", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BootedGame g;
    GameData& d = User::Instance()->Data();
    d.*c.level = c.level0;
    d.money = c.money0;
    // Init comes after the two writes so that the buttons are checked against this case's level
    // and money, not those present at boot.
    g.hud().Init(GameMain::Instance()->maxLevel());
    const std::string b = kDown + c.button;
    EXPECT_EQ(g.Shown(b + "/Gold"), c.gold);
    EXPECT_EQ(g.Shown(b + "/Video"), c.video);
    EXPECT_EQ(g.Shown(b + "/Max"), c.max);
    EXPECT_EQ(g.TextAt(b + "/Progress"), c.progress);
    EXPECT_EQ(g.TextAt(b + "/Gold/Text"), c.price);

    ASSERT_TRUE(g.Tap(b));
    g.Seconds(1.5f);  // a video runs its course
    EXPECT_EQ(d.*c.level, c.levelAfter);
    EXPECT_EQ(d.money, c.moneyAfter);
    // The counter has to follow the payment by itself, as Init is not called again after the tap.
    EXPECT_EQ(g.TextAt("MainUI/Game/Top/Diamond/Txt"), std::to_string(c.moneyAfter));
  }
}

TEST(HudTest, AFailedVideoLeavesTheUpgradeAndTheMoneyAlone) {
  TestAdSettings ads = BootedGame::QuickAds();
  // The answer is set before the game is built, because the settings are handed over in its
  // constructor.
  ads.answer = TestAdAnswer::Failure;
  BootedGame g(ads);
  GameData& d = User::Instance()->Data();
  // Level 3 costs 4, so with no money the tap takes the video path.
  d.AddSpeed = 3;
  d.money = 0;
  g.hud().Init(GameMain::Instance()->maxLevel());
  ASSERT_TRUE(g.Tap(kDown + "AddSpeedBtn"));
  // This is the same wait as in the test where the video succeeds, so a reward given late would
  // still be noticed.
  g.Seconds(1.5f);
  EXPECT_EQ(d.AddSpeed, 3);
  EXPECT_EQ(d.money, 0);
}

TEST(HudTest, EnergyFillsTheBarAndSwitchesTheIconAtFullEnergy) {
  BootedGame g;
  struct Step {
    bool isAdd;
    int value, max;
    float fill;
    int icon;
  };
  // The fill is value divided by max, so 49 of 50 gives 0.98, and the icon changes only at the
  // full 50. The steps run on one game. The last is marked as a gain although the value drops from
  // 49 to 10: the flag picks the direction of the pulse, and the value is absolute, not an amount
  // to add.
  const Step steps[] = {{true, 50, 50, 1.0f, 1}, {false, 49, 50, 0.98f, 0}, {true, 10, 50, 0.2f, 0}};
  engine::Transform* energy = &g.hud().Energy()->transform();
  auto* bar = energy->Find("EnergyAmount")->gameObject().GetComponent<engine::Image>();
  auto* icon = energy->Find("EnergyIcon")->gameObject().GetComponent<SpriteArray>();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.value);
    g.hud().SetEnergy(s.isAdd, s.value, s.max);
    // A short step catches the pulse under way, away from the resting scale of 0.7. The longer
    // wait below lets it settle there again.
    g.Seconds(0.05f);
    float mid = energy->localScale().x;
    EXPECT_TRUE(s.isAdd ? mid > 0.7f : mid < 0.7f) << "the pulse swells for a gain and shrinks for a loss: " << mid;
    g.Seconds(0.3f);
    EXPECT_NEAR(bar->fillAmount, s.fill, 1e-4f);
    EXPECT_NEAR(energy->localScale().x, 0.7f, 1e-4f);
    EXPECT_EQ(icon->index(), s.icon);
  }
}

TEST(HudTest, TouchingTheHintStartsTheRunOnceAndHidesThePreRunButtons) {
  BootedGame g;
  const std::string go = kDown + "Guide_img/StartGo";
  ASSERT_TRUE(g.Tap(go));
  EXPECT_FALSE(g.Shown(kDown + "Guide_img"));
  EXPECT_FALSE(g.Shown(kDown + "AddSpeedBtn"));
  EXPECT_FALSE(g.Shown(kDown + "AddRewardBtn"));
  EXPECT_FALSE(g.Shown("MainUI/Game/RightCenter/SkinBtn"));
  EXPECT_FALSE(g.Shown("MainUI/Game/Top/SettingBtn"));
  EXPECT_TRUE(g.Shown("MainUI/Game/Top/LevelProgress"));
  // The run shows the energy bar and the progress markers at the start of the track.
  g.Seconds(6.0f);
  EXPECT_TRUE(g.Shown("MainUI/Game/LeftCenter/Energy"));
  EXPECT_TRUE(g.Shown("MainUI/Game/Top/Progress"));
}

TEST(HudTest, WithoutNetworkTheHintOpensTheWarningAndTheRunWaits) {
  BootedGame g;
  // The network goes away only after the boot, so the tap on the hint is what meets the offline
  // state.
  engine::Device::SetOffline(true);
  ASSERT_TRUE(g.Tap(kDown + "Guide_img/StartGo"));
  EXPECT_TRUE(g.Shown("NoNetWarningUI"));
  EXPECT_TRUE(g.Shown(kDown + "Guide_img"));
  EXPECT_TRUE(g.Shown(kDown + "AddSpeedBtn"));
}

TEST(HudTest, TheSettingsPanelShowsTheSavedSwitchesAndFlipsThem) {
  BootedGame g;
  // This is set before the panel opens, so the two switches start in opposite states and both
  // pictures get checked: img_1 for on, img_2 for off.
  User::Instance()->Data().OpenShake = false;
  const std::string panel = "MainUI/SettingUI/TopLeft/";
  ASSERT_TRUE(g.Tap("MainUI/Game/Top/SettingBtn"));
  EXPECT_TRUE(g.Shown(panel + "Sound/img_1"));
  EXPECT_FALSE(g.Shown(panel + "Sound/img_2"));
  EXPECT_FALSE(g.Shown(panel + "Shake/img_1"));
  EXPECT_TRUE(g.Shown(panel + "Shake/img_2"));
  g.Frames(1);  // the panel hooks its buttons when it starts
  ASSERT_TRUE(g.Tap(panel + "Sound"));
  EXPECT_FALSE(User::Instance()->Data().OpenSound);
  EXPECT_TRUE(g.Shown(panel + "Sound/img_2"));
  ASSERT_TRUE(g.Tap(panel + "Shake"));
  EXPECT_TRUE(User::Instance()->Data().OpenShake);
  EXPECT_TRUE(g.Shown(panel + "Shake/img_1"));
  // The button that opened the panel also closes it.
  ASSERT_TRUE(g.Tap("MainUI/Game/Top/SettingBtn"));
  EXPECT_FALSE(g.Shown("MainUI/SettingUI"));
}

TEST(HudTest, TheSkinShopOpensWithTheMoneyGreysTheUnlockWhenShortAndCloses) {
  // The two amounts lie on either side of the unlock price of 5, and having exactly 5 is enough.
  for (int money : {4, 5}) {
    SCOPED_TRACE(money);
    BootedGame g;
    User::Instance()->Data().money = money;
    ASSERT_TRUE(g.Tap("MainUI/Game/RightCenter/SkinBtn"));
    ASSERT_TRUE(g.Shown("ShopUI"));
    EXPECT_EQ(g.TextAt("ShopUI/Money/Txt"), std::to_string(money));
    auto* btn1 = engine::UISystem::FindByPath("ShopUI/Btn1")->GetComponent<engine::Button>();
    auto* img = btn1->gameObject().GetComponent<engine::Image>();
    // Whether the button takes taps and whether its picture is grey are separate fields, so both
    // are checked to keep them in step.
    EXPECT_EQ(btn1->interactable, money >= 5);
    EXPECT_EQ(img->grey, money < 5);
    g.Frames(1);
    ASSERT_TRUE(g.Tap("ShopUI/CloseBtn"));
    EXPECT_FALSE(g.Shown("ShopUI"));
  }
}

}  // namespace
