#pragma once
// The real game booted headless through the program's own boot, on the real resources (and
// any overlay roots of the config), with its data in a fresh folder and the log captured.
// Header-only: the engine's tests link test_common without the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "src/game/GameBoot.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTServer.h"
#include "tests/common/TestWorld.h"

namespace testing_support {

struct BootedGame {
  TempDir data;
  engine::LogCapture log;
  std::unique_ptr<GameBoot> boot;
  engine::World* world = nullptr;
  bool ok = false;  // the start scene loaded

  // The runner alone unless a test asks for the NFT layer.
  static GameConfig RunnerOnly() {
    GameConfig c;
    c.nft = false;
    return c;
  }
  explicit BootedGame(GameConfig config = RunnerOnly()) {
    config.dataDir = data.path();
    boot = std::make_unique<GameBoot>(config);
    world = &boot->world();
    ok = boot->LoadStartScene();
    EXPECT_TRUE(ok) << "the start scene did not load";
  }
  // Later tests start from the state a fresh process has.
  ~BootedGame() {
    boot.reset();
    engine::Device::SetOffline(false);
    engine::Input::Reset();
    engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
    // The boot's switch of the NFT layer and the settings it read from the boot's roots.
    NFT::NFTServer::SetOff(false);
    NFT::NFTConfig::Reset();
  }
  BootedGame(const BootedGame&) = delete;
  BootedGame& operator=(const BootedGame&) = delete;

  void Seconds(float s) { world->StepFrames(static_cast<int>(s * 60 + 0.5f), 1 / 60.f); }
  void Frames(int n) { world->StepFrames(n, 1 / 60.f); }
  bool Logged(const std::string& line) const {
    for (const auto& l : log.lines())
      if (l.text == line) return true;
    return false;
  }
  TestAdNetwork& ads() const { return boot->ads(); }
};

}  // namespace testing_support
