#pragma once
// The inner half of the picture tests: the real game drawing into a desktop window (in the
// outer test's virtual display), its frames written as DIR/NAME.png.
// Header-only, like BootedGame.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/net/CredentialStore.h"
#include "engine/platform/Platform.h"
#include "engine/render/DrawList.h"
#include "src/game/GameMain.h"
#include "tests/common/BootedGame.h"
#include "tests/engine/net/LoopbackServer.h"

namespace testing_support {

// Two more frames, then the window's picture as DIR/NAME.png.
inline void WriteFrame(engine::World& world, engine::Platform& platform, const std::filesystem::path& dir,
                       const std::string& name) {
  world.StepFrames(2, 1 / 60.f);
  platform.Present();
  EXPECT_TRUE(platform.Screenshot((dir / (name + ".png")).string())) << name;
}

// Credentials in files for one scope (the machine's own store is never touched).
struct FileCredentials {
  FileCredentials() { engine::CredentialStore::SetBackend(engine::CredentialStore::Backend::File); }
  ~FileCredentials() { engine::CredentialStore::SetBackend(engine::CredentialStore::Backend::Auto); }
  FileCredentials(const FileCredentials&) = delete;
  FileCredentials& operator=(const FileCredentials&) = delete;
};

// The runner booted from `resources` with its draw list collected, stepped until the HUD is up;
// the NFT screens are opened by hand over it (no start-up check).
struct HudInWindow {
  FileCredentials credentials;
  BootedGame g;
  engine::Platform& platform;
  std::filesystem::path dir;
  bool ready = false;  // booted and the HUD is up

  static GameConfig Config(const std::filesystem::path& resources) {
    GameConfig c;
    c.resources = {resources};
    c.nft = false;
    return c;
  }
  HudInWindow(engine::Platform& window, const std::filesystem::path& resources, std::filesystem::path pictures)
      : g(Config(resources)), platform(window), dir(std::move(pictures)) {
    if (!g.ok) return;
    g.world->GetSystem<engine::DrawListSystem>().collect = true;
    ready = Step([] { return GameMain::HasInstance() && GameMain::Instance()->mainUI(); }, 10);
    EXPECT_TRUE(ready) << "the HUD did not come up";
  }
  // Steps frames, waiting on the sockets between them, until `done` holds.
  bool Step(const std::function<bool()>& done, float seconds) {
    return net_test::StepUntil(*g.world, done, static_cast<int>(seconds * 60));
  }
  void Shoot(const std::string& name) { WriteFrame(*g.world, platform, dir, name); }
};

}  // namespace testing_support
