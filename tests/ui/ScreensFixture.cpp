#include "tests/ui/ScreensFixture.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/platform/Device.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "src/game/GameMain.h"
#include "src/services/Sdk.h"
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

BootedGame::BootedGame(TestAdSettings adSettings) {
  engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
  engine::StoredSettings::Open(data.path());
  Sdks::Configure(data.path().string());
  engine::Device::SetOffline(false);
  auto ads = std::make_unique<TestAdNetwork>(adSettings);
  m_ads = ads.get();
  AdNetwork::Set(std::move(ads));
  world = std::make_unique<engine::World>();
  EXPECT_TRUE(world->LoadSceneNow("Scenes/Init"));
  for (int i = 0; i < 600 && !(GameMain::HasInstance() && GameMain::Instance()->mainUI()); ++i) Frames(1);
  EXPECT_TRUE(GameMain::Instance()->mainUI()) << "the HUD never came up";
  Seconds(1.0f);  // the ads load; the first start gap passes
}

BootedGame::~BootedGame() {
  world.reset();
  engine::Device::SetOffline(false);
  engine::StoredSettings::Close();
}

void BootedGame::Seconds(float s) { world->StepFrames(static_cast<int>(s * 60 + 0.5f), 1 / 60.f); }
void BootedGame::Frames(int n) { world->StepFrames(n, 1 / 60.f); }

bool BootedGame::Tap(const std::string& path) {
  bool ok = engine::UISystem::Tap(path);
  Frames(1);
  return ok;
}

bool BootedGame::Shown(const std::string& path) const { return engine::UISystem::FindByPath(path) != nullptr; }

std::string BootedGame::TextAt(const std::string& path) const {
  engine::GameObject* root = engine::UISystem::FindUIRoot();
  engine::Transform* t = root ? root->transform().Find(path) : nullptr;
  auto* text = t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
  return text ? text->text : "<no text at " + path + ">";
}

MainUI& BootedGame::hud() const { return *GameMain::Instance()->mainUI(); }

}  // namespace screens_test
