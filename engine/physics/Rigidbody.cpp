/*
 * Records what the game asks of a body and leaves applying it to the fixed step. Setters, forces
 * and sleep requests fill fields and raise m_pending, while the two moves have flags of their own.
 * Enabling registers the body with the current world's PhysicsSystem and disabling takes it out.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Rigidbody, Component) {
  fields.Add("mass", &Rigidbody::mass);
  fields.Add("drag", &Rigidbody::drag);
  fields.Add("angularDrag", &Rigidbody::angularDrag);
  fields.Add("useGravity", &Rigidbody::useGravity);
  fields.Add("isKinematic", &Rigidbody::isKinematic);
  fields.Add("constraints", &Rigidbody::constraints);
  fields.Add("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
}

void Rigidbody::OnEnable() { World::Current().GetSystem<PhysicsSystem>().Register(*this); }

void Rigidbody::OnDisable() {
  // OnDestroy comes here too, often after a normal disable, when m_rec is already null. At
  // shutdown the world or its system may be gone.
  if (!m_rec || !World::HasCurrent()) return;
  if (auto* s = World::Current().FindSystem<PhysicsSystem>()) s->Unregister(*this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

void Rigidbody::SetVelocity(Vector3 v) {
  // Changed at once so that velocity() reads the new value before the step, which takes its own
  // copy from m_setVelocity.
  m_velocity = v;
  m_setVelocity = v;
  m_hasSetVelocity = true;
  m_pending = true;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  m_angularVelocity = w;
  m_setAngularVelocity = w;
  m_hasSetAngularVelocity = true;
  m_pending = true;
}

void Rigidbody::Accumulate(Vector3 linear, Vector3 angular, ForceMode mode) {
  m_pending = true;
  switch (mode) {
    case ForceMode::Force:
      m_force += linear;
      m_torque += angular;
      break;
    case ForceMode::Acceleration:
      // Stored as a force using the mass at the time of the call: an acceleration of 5 on a mass
      // of 2 adds 10.
      m_force += linear * mass;
      m_torque += angular * mass;
      break;
    case ForceMode::Impulse:
      m_impulse += linear;
      m_angularImpulse += angular;
      break;
    case ForceMode::VelocityChange:
      m_velocityChange += linear;
      m_angularChange += angular;
      break;
  }
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) { Accumulate(force, {}, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  // The centre of mass is the object's origin.
  Vector3 arm = worldPoint - transform().position();
  // A force of 10 along y, applied 2 along x from the origin, adds a torque of 20 about z.
  Accumulate(force, Vector3::Cross(arm, force), mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) { Accumulate({}, torque, mode); }

void Rigidbody::MovePosition(Vector3 p) {
  m_movePosition = p;
  m_hasMovePosition = true;
}

void Rigidbody::MoveRotation(Quaternion q) {
  m_moveRotation = q;
  m_hasMoveRotation = true;
}

void Rigidbody::Sleep() {
  // Each request clears the other, so the last call before the step wins.
  m_sleepRequest = true;
  m_wakeRequest = false;
  m_pending = true;
}

void Rigidbody::WakeUp() {
  m_wakeRequest = true;
  m_sleepRequest = false;
  m_pending = true;
}

}  // namespace engine
