/*
 * Boots the game with the NFT layer off and fast test ads, then steps frames until the HUD exists,
 * so a test can use hud() and UI paths straight after construction. Tap, Shown and TextAt reach
 * the screens through the UI system.
 */
#include "tests/ui/ScreensFixture.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "src/game/GameMain.h"
#include "src/ui/MainUI.h"

namespace screens_test {

TestAdSettings BootedGame::QuickAds() {
  TestAdSettings s;
  s.initDelay = 0.1f;
  s.loadDelay = 0.1f;
  s.viewSeconds = 0.3f;
  s.rewardCountdown = 0.1f;
  s.answer = TestAdAnswer::Reward;
  return s;
}

static GameConfig WithAds(const TestAdSettings& ads) {
  GameConfig c;
  c.nft = false;
  c.ads = ads;
  return c;
}

BootedGame::BootedGame(TestAdSettings adSettings) : testing_support::BootedGame(WithAds(adSettings)) {
  // HasInstance is asked first because GameMain may not exist yet in the early frames; 600 frames
  // is the limit.
  for (int i = 0; i < 600 && !(GameMain::HasInstance() && GameMain::Instance()->mainUI()); ++i) Frames(1);
  EXPECT_TRUE(GameMain::Instance()->mainUI()) << "the HUD never came up";
  Seconds(1.0f);  // the ads load; the first start gap passes
}

bool BootedGame::Tap(const std::string& path) {
  bool ok = engine::UISystem::Tap(path);
  // The frame is stepped even when the tap missed.
  Frames(1);
  return ok;
}

bool BootedGame::Shown(const std::string& path) const { return engine::UISystem::FindByPath(path) != nullptr; }

std::string BootedGame::TextAt(const std::string& path) const {
  engine::GameObject* root = engine::UISystem::FindUIRoot();
  engine::Transform* t = root ? root->transform().Find(path) : nullptr;
  auto* text = t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
  // A miss returns text naming the path, so a failed comparison shows what was absent.
  return text ? text->text : "<no text at " + path + ">";
}

MainUI& BootedGame::hud() const { return *GameMain::Instance()->mainUI(); }

}  // namespace screens_test
