/*
 * Marks where the run's progress ends and starts the finishing moves. The floor sensor tells the
 * two runners apart by tag: the player's move starts after a short delay, the girl's at once.
 */
#include "src/parts/PartEnd.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "src/characters/ColliderCheck.h"
#include "src/characters/Girl.h"
#include "src/characters/Player.h"
#include "src/game/RunState.h"

ENGINE_REGISTER_COMPONENT(PartEnd, PartBase) {}

namespace {
engine::Vector3 ChildPosition(const engine::Transform& t, const char* name) {
  engine::Transform* c = t.Find(name);
  // A template without the named point falls back to the part's own position.
  return c ? c->position() : t.position();
}
}  // namespace

void PartEnd::Init() {
  PartBase::Init();
  if (engine::Transform* trigger = transform().Find("trigger")) RunState::SetEndZ(trigger->position().z);
  // Must follow PartBase::Init, which would otherwise overwrite this layer with the part's own.
  if (engine::Transform* box = transform().Find("box")) box->gameObject().SetLayer(LayerOf(LayerEnum::Plane));
}

void PartEnd::TriggerFloor(engine::Collider& other) {
  if (other.CompareTag(TagName::Player)) {
    StartRoutine(PlayerMoveEnd(transform().position().x));
    return;
  }
  if (other.CompareTag(TagName::Monster)) {
    Girl* g = RunState::girl();
    if (!g) return;
    float r = engine::Random::Value();
    g->MoveEnd(ChildPosition(transform(), "endPoint"), ChildPosition(transform(), SidePointFor(r)));
  }
}

engine::Routine PartEnd::PlayerMoveEnd(float posX) {
  co_await engine::Wait(kPlayerDelay);
  // Looked up after the wait, so a run that ended meanwhile gives no player and no move.
  if (::Player* p = Player()) p->MoveEnd(posX);
}
