/*
 * Gives the player the skin named by Value, so 3 becomes "animal_3", with a sound and a shake,
 * then hides itself; Worth reports the skin's speed.
 */
#include "src/parts/PartNPC.h"

#include <string>

#include "src/characters/Player.h"
#include "src/parts/PartFx.h"

ENGINE_REGISTER_COMPONENT(PartNPC, PartBase) { fields.Add("Value", &PartNPC::Value); }

void PartNPC::SetData(const PartNPCConfig& c) { Value = c.Value; }

PartWorth PartNPC::Worth() const { return {.speed = PlayerDefine::CHANGESKIN_SPEED}; }

void PartNPC::TriggerEnter(engine::Collider&) {
  if (::Player* p = Player()) p->ChangeSkin("animal_" + std::to_string(Value));
  PartFx::PlaySound("get1");
  PartFx::ShakeShort();
  Hide();
}
