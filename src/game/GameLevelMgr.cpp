#include "src/game/GameLevelMgr.h"

#include "engine/core/Log.h"
#include "src/characters/Player.h"

ENGINE_REGISTER_COMPONENT(GameLevelMgr, engine::Component) {}

// The level build lands with the level parts; until then this says so.
void GameLevelMgr::LoadLevel(int levelID) {
  engine::Log::Info("levelID  " + std::to_string(levelID));
  engine::Log::Error("GameLevelMgr: building levels is not available yet");
}

void GameLevelMgr::GameStart() { engine::Log::Error("GameLevelMgr: the run is not available yet"); }

void GameLevelMgr::GamePause(bool pause) {
  if (Player* p = Own.get()) p->SetPause(pause);
}

void GameLevelMgr::GameOver() {}

void GameLevelMgr::SuckCountEnd(int) { engine::Log::Error("GameLevelMgr: the end sequence is not available yet"); }
