/*
 * A contact arms a countdown, and Update then applies the life and speed change on each tick that
 * finds the player inside the box. The contact itself changes nothing, so the first change comes
 * one tick later.
 */
#include "src/parts/PartArea.h"

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "src/characters/Player.h"
#include "src/parts/PartFx.h"

ENGINE_REGISTER_COMPONENT(PartArea, PartBase) {
  fields.Add("Value", &PartArea::Value);
  fields.Add("Speed", &PartArea::Speed);
}

void PartArea::SetData(const PartAreaConfig& c) {
  Value = c.Value;
  Speed = c.Speed;
}

// Each tick while the player stays inside.
PartWorth PartArea::Worth() const { return {.life = Value, .speed = Speed, .times = kTicks, .whileInside = true}; }

void PartArea::Init() {
  PartBase::Init();
  m_box = GetComponent<engine::BoxCollider>();
}

// A new contact restarts the count.
void PartArea::TriggerEnter(engine::Collider&) {
  m_time = kTick;
  m_num = kTicks;
  m_bo = true;
}

void PartArea::Update() {
  if (!m_bo) return;
  m_time -= engine::Time::deltaTime;
  if (m_time >= 0) return;
  m_time = kTick;
  // Counted even when the player is outside, so ticks missed by leaving are lost, not postponed.
  // With 0.3 s and 3 ticks the pad is done about 0.9 s after the contact.
  m_num -= 1;
  ::Player* p = Player();
  engine::BoxCollider* box = m_box.get();
  if (p && box && box->bounds().Contains(p->transform().position())) {
    PartFx::ShakeShort();
    PartFx::PlaySound(Value > 0 ? "get1" : "get2");
    p->SetLife(Value);
    p->SetSpeed(Speed);
  }
  if (m_num <= 0) m_bo = false;
}
