/*
 * Places a runner and its trigger from the two position fields, starts the run in OnActive and
 * turns it into a fall when the player makes contact. Init must come first, since it finds the
 * target, trigger and animator the other methods use; one that is absent is passed over.
 */
#include "src/parts/PartRunPeople.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "src/characters/Player.h"
#include "src/characters/TagName.h"
#include "src/parts/PartFx.h"

ENGINE_REGISTER_COMPONENT(PartRunPeople, PartBase) {
  fields.Add("m_triggerPos", &PartRunPeople::m_triggerPos);
  fields.Add("m_targetPos", &PartRunPeople::m_targetPos);
}

void PartRunPeople::Init() {
  PartBase::Init();
  if (engine::Transform* t = transform().Find("target")) m_target = &t->gameObject();
  if (engine::Transform* t = transform().Find("trigger")) m_trigger = &t->gameObject();
  if (engine::GameObject* t = m_trigger.get()) t->transform().SetLocalPosition(m_triggerPos);
  if (engine::GameObject* t = m_target.get()) {
    t->transform().SetLocalPosition(m_targetPos);
    m_animator = t->GetComponentInChildren<engine::Animator>(true);
  }
}

engine::Vector3 PartRunPeople::TriggerPos() const {
  // The live position of the child; the field is the answer only while no child has been found.
  if (engine::GameObject* t = m_trigger.get()) return t->transform().localPosition();
  return m_triggerPos;
}

engine::Vector3 PartRunPeople::TargetPos() const {
  if (engine::GameObject* t = m_target.get()) return t->transform().localPosition();
  return m_targetPos;
}

void PartRunPeople::OnActive() {
  if (engine::Animator* a = m_animator.get()) a->SetTrigger("Idle_1");
  engine::GameObject* t = m_target.get();
  if (!t) return;
  engine::Transform& tf = t->transform();
  // Covers 40 units in 2 s, 20 per second, from the z it has now: a start at 50 ends at 10, 3.36 s
  // after the cue.
  engine::Tween::LocalMoveZ(tf, tf.localPosition().z - 40.0f, 2.0f).SetEase(engine::Ease::Linear).SetDelay(1.36f);
}

void PartRunPeople::TriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(TagName::Player)) return;
  // Ends the run, or the delay before it, so the runner falls on the spot rather than sliding on.
  if (engine::GameObject* t = m_target.get()) engine::Tweens::Kill(&t->transform());
  if (engine::Animator* a = m_animator.get()) a->SetTrigger("Fall");
  if (::Player* p = Player()) PartFx::AddEffectLocal("effect_bomb", &p->transform(), {0, 1, 0});
  PartFx::PlaySound("hit");
}
