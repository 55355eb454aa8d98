#pragma once
#include "engine/core/Component.h"

// A designer's shortcut: jump the game to a level with some money, or wipe every stored setting.
class TestLevelMono : public engine::Component {
  ENGINE_COMPONENT(TestLevelMono)
 public:
  int levelID = 1;
  int money = 0;

  // Starts from what is saved.
  void OnEnable() override;
  // Saves `levelID` and `money`; a running game then rebuilds the level. Nothing for ids below 1.
  void LoadLevel();
  // Deletes every stored key, the saved game data included.
  void RemoveGameData();
};
