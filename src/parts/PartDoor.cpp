/*
 * Copies a door's settings from its record, passes contacts through a time gate, and offers two
 * effects: one left beside the door, one that travels with the player.
 */
#include "src/parts/PartDoor.h"

#include "engine/core/Time.h"
#include "src/characters/Player.h"
#include "src/parts/PartFx.h"

ENGINE_REGISTER_COMPONENT(PartDoor, PartBase) {
  fields.Add("Value", &PartDoor::Value);
  // "type" names the component in a template; the door kind goes by "doorType" there.
  fields.Add("doorType", &PartDoor::type);
}

void PartDoor::SetData(const PartDoorConfig& c) {
  Value = c.Value;
  type = c.type;
}

void PartDoor::TriggerEnter(engine::Collider&) {
  float now = engine::Time::time;
  // After a contact at 5.0 s, one at 5.1 is dropped and one at 5.25 passes. Dropped contacts don't
  // extend the wait.
  if (now - GapTime < kGap) return;
  GapTime = now;
  m_num = 3;
}

void PartDoor::AddEffect_1() { PartFx::AddEffect("effect_revive", transform().parent(), transform().position()); }

void PartDoor::AddEffect_2() {
  ::Player* p = Player();
  if (!p) return;
  PartFx::AddEffectLocal("effect_money", &p->transform(), {0, 1.6f, 0});
}
