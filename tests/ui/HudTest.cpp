#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"
#include "src/core/TableData.h"
#include "src/core/User.h"
#include "src/characters/Player.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/Skins.h"
#include "src/game/GameMain.h"
#include "src/ui/MainUI.h"
#include "src/ui/ShopUI.h"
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

// The shop's design events in the analytics file.
std::vector<std::string> ShopEvents(const BootedGame& g) {
  std::vector<std::string> out;
  std::ifstream in(g.data.path() / "analytics.jsonl");
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("event", "") == "design" && j.value("eventId", "").starts_with("Shop:"))
      out.push_back(j.value("eventId", ""));
  }
  return out;
}

// The shop opens on the skin worn; a tap on a locked card shows its price on UNLOCK, which
// spends it, unlocks the skin and wears it; short of diamonds the button is grey and disabled,
// the screen says how many are missing and nothing is spent; an owned card is worn at a tap;
// the video unlocks for nothing. What changed is saved, and the monster wears it.
TEST(HudTest, TheSkinShopUnlocksWithDiamondsOrAVideoWearsOwnedSkinsAndSaves) {
  struct Case {
    const char* what;
    int card;
    int moneyOverPrice;  // the diamonds held, against the card's price
    std::vector<int> owned0;
    const char* tap;  // after the card, or none
    bool unlockEnabled;
    const char* missing;  // the note under the cards, or none
    int moneySpent;
    std::vector<int> ownedAfter;
    int wornAfter;
    const char* event;  // the design event written, or none
  };
  const Case cases[] = {
      {"the price exactly", 2, 0, {1}, "ShopUI/Btn1", true, nullptr, -1, {1, 2}, 2, "Shop:Unlock:SLIME"},
      {"plenty unlocks the dearest", 6, 700, {1}, "ShopUI/Btn1", true, nullptr, -1, {1, 6}, 6, "Shop:Unlock:SHADOW"},
      {"one diamond short", 3, -1, {1}, "ShopUI/Btn1", false, "1 MORE", 0, {1}, 1, nullptr},
      {"none at all", 4, -200, {1}, "ShopUI/Btn1", false, "200 MORE", 0, {1}, 1, nullptr},
      {"an owned one is worn", 5, -300, {1, 5}, nullptr, true, nullptr, 0, {1, 5}, 5, "Shop:Wear:CANDY"},
      {"a video, no diamonds", 4, -200, {1}, "ShopUI/Btn2", false, "200 MORE", 0, {1, 4}, 4, "Shop:Video:ICE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BootedGame g;
    const SkinTable* row = Skins::Find(c.card);
    ASSERT_TRUE(row);
    GameData& d = User::Instance()->Data();
    const int money0 = row->Price + c.moneyOverPrice;
    d.money = money0;
    d.skins = c.owned0;
    User::Instance()->save();
    g.hud().Init(GameMain::Instance()->maxLevel());
    ASSERT_TRUE(g.Tap("MainUI/Game/RightCenter/SkinBtn"));
    ASSERT_TRUE(g.Shown("ShopUI"));
    EXPECT_EQ(g.TextAt("ShopUI/Money/Txt"), std::to_string(money0));
    // The worn skin is chosen as the shop opens: no price, it says so.
    EXPECT_FALSE(g.Shown("ShopUI/Btn1"));
    EXPECT_EQ(g.TextAt("ShopUI/CostMax"), "CLASSIC IN USE");
    const std::string card = "ShopUI/Scroll/Content/Pillar_" + std::to_string(c.card);
    EXPECT_EQ(g.TextAt("ShopUI/Scroll/Content/Pillar_1/Pillar/Txt"), "IN USE");
    ASSERT_TRUE(g.Tap(card));
    const bool locked = c.owned0.size() == 1;
    EXPECT_EQ(g.Shown("ShopUI/Btn1"), locked);
    EXPECT_EQ(g.Shown("ShopUI/Btn2"), locked);
    if (locked) {
      EXPECT_EQ(g.TextAt(card + "/Pillar/Txt"), std::to_string(row->Price) + " \u25C6");
      EXPECT_EQ(g.TextAt("ShopUI/Btn1/Cost/Txt"), std::to_string(row->Price));
      auto* btn1 = engine::UISystem::FindByPath("ShopUI/Btn1")->GetComponent<engine::Button>();
      EXPECT_EQ(btn1->interactable, c.unlockEnabled);
      EXPECT_EQ(btn1->gameObject().GetComponent<engine::Image>()->grey, !c.unlockEnabled);
      EXPECT_EQ(g.Shown("ShopUI/Convert"), c.missing != nullptr);
      if (c.missing) {
        EXPECT_EQ(g.TextAt("ShopUI/Convert/Text2"), c.missing);
      }
    }
    if (c.tap) {
      g.Tap(c.tap);     // a disabled button takes no tap
      g.Seconds(1.5f);  // a video runs its course
    }
    const int spent = c.moneySpent < 0 ? row->Price : c.moneySpent;
    EXPECT_EQ(d.money, money0 - spent);
    EXPECT_EQ(d.skins, c.ownedAfter);
    EXPECT_EQ(d.skin, c.wornAfter);
    EXPECT_EQ(g.TextAt("ShopUI/Money/Txt"), std::to_string(money0 - spent));
    EXPECT_EQ(g.TextAt("MainUI/Game/Top/Diamond/Txt"), std::to_string(money0 - spent));
    if (c.wornAfter == c.card) {
      EXPECT_FALSE(g.Shown("ShopUI/Btn1"));
      EXPECT_EQ(g.TextAt("ShopUI/CostMax"), row->Name + " IN USE");
      EXPECT_EQ(g.TextAt(card + "/Pillar/Txt"), "IN USE");
      EXPECT_EQ(g.TextAt("ShopUI/Scroll/Content/Pillar_1/Pillar/Txt"), "OWNED");
    }
    const std::vector<std::string> want = c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{};
    EXPECT_EQ(ShopEvents(g), want);
    // What the saved data holds now is what a fresh load reads.
    d = GameData{};
    User::Instance()->load();
    EXPECT_EQ(d.money, money0 - spent);
    EXPECT_EQ(d.skins, c.ownedAfter);
    EXPECT_EQ(d.skin, c.wornAfter);
    ASSERT_TRUE(g.Tap("ShopUI/CloseBtn"));
    EXPECT_FALSE(g.Shown("ShopUI"));
  }
}

}  // namespace

namespace {

// The colour the monster's form-1 body is drawn in.
engine::Color BodyColour() {
  Player* p = GameLevelMgr::Instance()->Own.get();
  engine::Transform* body = p && p->animator() ? p->animator()->transform().Find("GR_Banshee_01") : nullptr;
  auto* r = body ? body->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
  return r ? r->GetPropertyColor("_Color", r->sharedMaterial()->color) : engine::Color::clear();
}

engine::Color SkinBodyColour(int id) {
  for (const SkinPaint& p : Skins::Find(id)->Paint)
    if (p.Path == "GR_Banshee_01") return *engine::Color::Parse(p.Color);
  return engine::Color::clear();
}

TEST(HudTest, TheMonsterWearsTheSkinChosenInTheShopAndAtEveryLevelStart) {
  BootedGame g;
  ASSERT_NE(SkinBodyColour(1), SkinBodyColour(3));
  EXPECT_EQ(BodyColour(), SkinBodyColour(1));
  User::Instance()->Data().skins = {1, 3};
  ASSERT_TRUE(g.Tap("MainUI/Game/RightCenter/SkinBtn"));
  ASSERT_TRUE(g.Tap("ShopUI/Scroll/Content/Pillar_3"));
  EXPECT_EQ(BodyColour(), SkinBodyColour(3)) << "at once, behind the shop";
  // A level's start puts on the saved skin, whatever the body showed before.
  engine::Transform* body = GameLevelMgr::Instance()->Own->animator()->transform().Find("GR_Banshee_01");
  body->gameObject().GetComponent<engine::MeshRenderer>()->SetPropertyColor("_Color", engine::Color::white());
  GameLevelMgr::Instance()->Own->Init();
  EXPECT_EQ(BodyColour(), SkinBodyColour(3));
  // A worn skin the table does not know is worn as the first one.
  User::Instance()->Data().skins = {1, 3, 77};
  User::Instance()->Data().skin = 77;
  GameLevelMgr::Instance()->Own->Init();
  EXPECT_EQ(BodyColour(), SkinBodyColour(1));
}

}  // namespace

namespace {

// One card is chosen at a time: a second tap on it changes nothing, a tap on another moves the
// frame and the gold stand there.
TEST(HudTest, TheShopsFrameMarksOneCardAtATime) {
  BootedGame g;
  const std::string cards = "ShopUI/Scroll/Content/";
  ASSERT_TRUE(g.Tap("MainUI/Game/RightCenter/SkinBtn"));
  auto marked = [&](int id) {
    const std::string c = cards + "Pillar_" + std::to_string(id);
    return g.Shown(c + "/SelectGo") && g.Shown(c + "/Pillar/PillarSelect");
  };
  EXPECT_TRUE(marked(1));
  for (int tap : {2, 2, 4}) {
    SCOPED_TRACE(tap);
    ASSERT_TRUE(g.Tap(cards + "Pillar_" + std::to_string(tap)));
    for (int id = 1; id <= 6; ++id) EXPECT_EQ(marked(id), id == tap) << id;
    EXPECT_EQ(g.hud().shopUI()->selected()->skin, tap);
  }
}

}  // namespace

namespace {

// A video that pays nothing unlocks nothing; the offer stays.
TEST(HudTest, AFailedShopVideoUnlocksNothing) {
  TestAdSettings ads = BootedGame::QuickAds();
  ads.answer = TestAdAnswer::Failure;
  BootedGame g(ads);
  ASSERT_TRUE(g.Tap("MainUI/Game/RightCenter/SkinBtn"));
  ASSERT_TRUE(g.Tap("ShopUI/Scroll/Content/Pillar_4"));
  ASSERT_TRUE(g.ads().IsRewardedAdReady(""));
  ASSERT_TRUE(g.Tap("ShopUI/Btn2"));
  EXPECT_FALSE(g.ads().IsRewardedAdReady("")) << "no video was shown";
  g.Seconds(1.5f);
  EXPECT_EQ(User::Instance()->Data().skins, std::vector<int>{1});
  EXPECT_EQ(User::Instance()->Data().skin, 1);
  EXPECT_TRUE(g.Shown("ShopUI/Btn2"));
  EXPECT_EQ(ShopEvents(g), std::vector<std::string>{});
}

}  // namespace
