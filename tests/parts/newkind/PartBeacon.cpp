/*
 * Carries strength and speed from the level record into the part, gives them to the player who
 * touches it, and reports the same two numbers as its worth.
 */
#include "tests/parts/newkind/PartBeacon.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "src/characters/Player.h"

ENGINE_REGISTER_COMPONENT(PartBeacon, PartBase) {
  fields.Add("Strength", &PartBeacon::Strength);
  fields.Add("Speed", &PartBeacon::Speed);
}

void PartBeacon::SetData(const PartBeaconConfig& c) {
  Strength = c.Strength;
  Speed = c.Speed;
}

void PartBeacon::Init() {
  PartBase::Init();
  // Without a "light" child m_light stays unset and the part still works.
  if (engine::Transform* t = transform().Find("light")) m_light = &t->gameObject();
}

void PartBeacon::TriggerEnter(engine::Collider& other) {
  if (!other.CompareTag("Player")) return;
  // The leading :: names the class, because Player() here is the inherited accessor.
  if (::Player* p = Player()) {
    p->SetLife(Strength);
    p->SetSpeed(Speed);
  }
  Hide();
}

PartWorth PartBeacon::Worth() const { return {.life = Strength, .speed = Speed}; }
