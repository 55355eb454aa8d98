#pragma once
// The real game booted headless on the real resources, its data in a fresh folder, stepped
// until the HUD is up. Screens are reached through their UI paths as a finger would.
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "src/services/TestAdNetwork.h"
#include "tests/common/BootedGame.h"

class MainUI;

namespace screens_test {

struct BootedGame : testing_support::BootedGame {
  explicit BootedGame(TestAdSettings ads = QuickAds());

  // Ads that load at once and pay rewarded videos after a short view.
  static TestAdSettings QuickAds();
  // A tap at the centre of a UI object, taken in the next frame; false when it is not shown.
  bool Tap(const std::string& path);
  bool Shown(const std::string& path) const;
  std::string TextAt(const std::string& path) const;
  MainUI& hud() const;
};

}  // namespace screens_test
