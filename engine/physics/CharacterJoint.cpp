/*
 * Ties the joint's enabled time to a registration with the physics system. OnEnable registers it
 * and OnDisable withdraws it, while IsJoined asks the system for the present state. A null m_rec
 * means there is nothing to withdraw or ask about.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CharacterJoint, Component) {
  fields.Add("connectedBody", &CharacterJoint::connectedBody);
  fields.Add("anchor", &CharacterJoint::anchor);
  fields.Add("axis", &CharacterJoint::axis);
  fields.Add("swingLimit", &CharacterJoint::swingLimit);
  fields.Add("twistLimit", &CharacterJoint::twistLimit);
}

void CharacterJoint::OnEnable() { World::Current().GetSystem<PhysicsSystem>().Register(*this); }

void CharacterJoint::OnDisable() {
  if (!m_rec || !World::HasCurrent()) return;
  // FindSystem's result is tested because the system may be absent during teardown.
  if (auto* s = World::Current().FindSystem<PhysicsSystem>()) s->Unregister(*this);
}

void CharacterJoint::OnDestroy() { OnDisable(); }

bool CharacterJoint::IsJoined() const {
  if (!m_rec || !World::HasCurrent()) return false;
  auto* s = World::Current().FindSystem<PhysicsSystem>();
  return s && s->IsJoined(*this);
}

}  // namespace engine
