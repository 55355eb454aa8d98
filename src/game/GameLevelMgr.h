#pragma once
#include "engine/core/Object.h"
#include "src/core/MonoSingleton.h"

class Player;
class Girl;

// Builds a level from its table row and the level file, plays the intro and moves the
// player's carrier along the road.
class GameLevelMgr : public MonoSingleton<GameLevelMgr> {
  ENGINE_COMPONENT(GameLevelMgr)
 public:
  engine::Ref<Player> Own;
  engine::Ref<Girl> girl;

  void LoadLevel(int levelID);
  void GameStart();
  void GamePause(bool pause);
  void GameOver();
  void SuckCountEnd(int value);
  void GameRevive(int lift) { (void)lift; }
  void LotteryResult(int v) { (void)v; }
};
