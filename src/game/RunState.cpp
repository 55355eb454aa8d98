/*
 * Forwards each query and change about the run to the single level manager and keeps no state of
 * its own, so a value read here is the manager's current one.
 */
#include "src/game/RunState.h"

#include "engine/core/Time.h"
#include "src/characters/Girl.h"
#include "src/characters/Player.h"
#include "src/game/GameLevelMgr.h"

namespace {
// Made on first use, as every single-instance object of the game.
GameLevelMgr* Mgr() { return GameLevelMgr::Instance(); }
}  // namespace

// Asks without creating the manager, so test this first where making one would be a side effect.
bool RunState::active() { return GameLevelMgr::HasInstance(); }

Player* RunState::player() { return Mgr()->Own.get(); }

Girl* RunState::girl() { return Mgr()->girl.get(); }

engine::GameObject* RunState::carrier() { return Mgr()->stanceGO.get(); }

engine::GameObject* RunState::levelRoot() { return Mgr()->LevelRoot.get(); }

int RunState::levelID() { return Mgr()->levelID(); }

float RunState::startZ() { return Mgr()->MoveStartZ; }

float RunState::endZ() { return Mgr()->MoveEndZ; }

void RunState::SetEndZ(float z) { Mgr()->MoveEndZ = z; }

bool RunState::grabbed() { return Mgr()->IsBeGrab; }

float RunState::grabTime() { return Mgr()->GrabTime; }

void RunState::Grab() {
  GameLevelMgr* m = Mgr();
  m->IsBeGrab = true;
  // Real time, so pausing or slowing the game clock does not stretch the time since the catch. A
  // second Grab restarts it.
  m->GrabTime = engine::Time::realtimeSinceStartup;
}

engine::Vector3 RunState::Waypoint(int index) { return Mgr()->GetWpsPos(index); }

std::shared_ptr<const engine::Template> RunState::ragDollTemplate() { return Mgr()->Girl_buwawaRes; }
