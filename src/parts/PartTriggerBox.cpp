/*
 * Plays the opening with a sound and a shake when the floor sensor fires, and hides when the box
 * itself is touched. SetData must come before Init, which copies the stored position to the
 * "trigger" child.
 */
#include "src/parts/PartTriggerBox.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "src/parts/PartFx.h"

ENGINE_REGISTER_COMPONENT(PartTriggerBox, PartBase) {}

void PartTriggerBox::SetData(const PartTriggerBoxConfig& c) { m_triggerPos = c.TriggerPos; }

void PartTriggerBox::Init() {
  PartBase::Init();
  if (engine::Transform* t = transform().Find("target")) m_target = &t->gameObject();
  if (engine::Transform* t = transform().Find("trigger")) {
    m_trigger = &t->gameObject();
    t->SetLocalPosition(m_triggerPos);
  }
  if (engine::GameObject* t = m_target.get()) m_animator = t->GetComponentInChildren<engine::Animator>(true);
}

engine::Vector3 PartTriggerBox::TriggerPos() const {
  // Looks the child up on each call, so it does not depend on Init having run.
  if (engine::Transform* t = transform().Find("trigger")) return t->localPosition();
  return m_triggerPos;
}

void PartTriggerBox::TriggerFloor(engine::Collider&) {
  if (engine::Animator* a = m_animator.get()) a->Play("Open");
  PartFx::PlaySound("laughter");
  PartFx::ShakeShort();
}

void PartTriggerBox::TriggerEnter(engine::Collider&) { Hide(); }
