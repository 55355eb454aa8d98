/*
 * Describes the controller as a capsule and forwards its moves to the current world's physics
 * system, whose collision flags go straight back to the caller.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CharacterController, Collider) {
  fields.Add("center", &CharacterController::center);
  fields.Add("radius", &CharacterController::radius);
  fields.Add("height", &CharacterController::height);
  fields.Add("slopeLimit", &CharacterController::slopeLimit);
  fields.Add("skinWidth", &CharacterController::skinWidth);
}

ColliderShape CharacterController::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  // Fixed to the local y axis, so there is no direction field to register.
  s.axis = 1;
  return s;
}

int CharacterController::Move(Vector3 motion) {
  // A disabled or inactive controller does not move and reports no contact.
  if (!isActiveAndEnabled()) return kCollidedNone;
  return World::Current().GetSystem<PhysicsSystem>().Move(*this, motion);
}

}  // namespace engine
