/*
 * Prepares the car's loose pieces at set-up and throws them when the player hits it. Smoke, sound
 * and vibration come first and need no current player; the life and speed change and the flying
 * pieces do. The floor sensor separately makes the girl jump.
 */
#include "src/parts/PartCar.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "src/characters/ColliderCheck.h"
#include "src/characters/Girl.h"
#include "src/characters/Player.h"
#include "src/game/RunState.h"
#include "src/parts/PartFx.h"

ENGINE_REGISTER_COMPONENT(PartCar, PartBase) {
  fields.Add("m_life", &PartCar::m_life);
  fields.Add("m_speed", &PartCar::m_speed);
}

PartWorth PartCar::Worth() const { return {.life = m_life, .speed = m_speed}; }

void PartCar::Init() {
  PartBase::Init();
  engine::Transform* target = transform().Find("target");
  // Without this child there are no pieces to throw, but a hit still costs life and speed.
  if (!target) return;
  for (engine::Transform* child : target->children()) {
    HitCheck* hit = child->gameObject().AddComponent<HitCheck>();
    hit->Init();
    m_allHit.emplace_back(hit);
  }
}

void PartCar::TriggerFloor(engine::Collider&) {
  if (Girl* g = RunState::girl()) g->Jump();
}

void PartCar::TriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(TagName::Player)) return;
  engine::Vector3 at = transform().position();
  PartFx::AddEffect("effect_smoke", PartFx::GameMainTransform(), at + engine::Vector3(0, 0.2f, 0));
  PartFx::PlaySound("scream");
  PartFx::ShakeShort();
  ::Player* p = Player();
  if (!p) return;
  p->SetLife(m_life);
  p->SetSpeed(m_speed);
  // A tenth of the player's direction, plus a random spread for each piece. With MoveDir.x = 1 the
  // sideways push lies between 0 and 0.2; z takes nothing from the direction.
  engine::Vector3 d = p->MoveDir * 0.1f;
  for (const engine::Ref<HitCheck>& ref : m_allHit) {
    HitCheck* hit = ref.get();
    if (!hit) continue;
    float x = d.x + engine::Random::Range(-0.1f, 0.1f);
    float y = d.y + engine::Random::Range(0.02f, 0.1f);
    float z = engine::Random::Range(0.02f, 0.08f);
    hit->AddForceAtPosition({x, y, z}, at);
  }
}
