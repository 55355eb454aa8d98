/*
 * Spins the ball's inner object and, when the player touches it, applies the values once and hides
 * the part. The sign of Value picks the sound and the effect, while Speed has no say in that
 * choice.
 */
#include "src/parts/PartBall.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "src/characters/Player.h"
#include "src/characters/TagName.h"
#include "src/parts/PartFx.h"

ENGINE_REGISTER_COMPONENT(PartBall, PartBase) {
  // "type" names the component in a template; the ball kind goes by "Type".
  fields.Add("Type", &PartBall::Type);
  fields.Add("Value", &PartBall::Value);
  fields.Add("Speed", &PartBall::Speed);
  fields.Add("m_rotateSpeed", &PartBall::m_rotateSpeed);
}

void PartBall::SetData(const PartBallConfig& c) {
  Type = c.Type;
  Value = c.Value;
  Speed = c.Speed;
}

PartWorth PartBall::Worth() const { return {.life = Value, .speed = Speed}; }

void PartBall::Init() {
  PartBase::Init();
  // A template without this child gives a ball that doesn't spin but can still be collected.
  if (engine::Transform* t = transform().Find("target")) m_target = &t->gameObject();
}

void PartBall::TriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(TagName::Player)) return;
  // Zero counts as bad: it plays "get2" and shows the red effect.
  bool good = Value > 0;
  PartFx::ShakeShort();
  PartFx::PlaySound(good ? "get1" : "get2");
  if (::Player* p = Player()) {
    p->SetLife(Value);
    p->SetSpeed(Speed);
  }
  // Parented to the game's main object, because a child of the ball would vanish with it on the
  // Hide below.
  PartFx::AddEffect(good ? "effect_getgree" : "effect_getred", PartFx::GameMainTransform(),
                    transform().position() + engine::Vector3(0, 0.2f, 0));
  Hide();
}

void PartBall::Update() {
  if (engine::GameObject* t = m_target.get())
    t->transform().Rotate({0, m_rotateSpeed * engine::Time::deltaTime, 0}, engine::Space::Self);
}
