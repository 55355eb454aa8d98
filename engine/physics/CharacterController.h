#pragma once
#include "engine/physics/Collider.h"

namespace engine {

enum CollisionFlags : int { kCollidedNone = 0, kCollidedSides = 1, kCollidedAbove = 2, kCollidedBelow = 4 };

// An upright capsule that is moved, not pushed. Its transform may be moved by hand or by a
// carrier object: the capsule follows, reporting every solid collider it passes through to
// OnControllerColliderHit (checked at each fixed step). Move() instead slides along what it
// hits and stops short of it. Dynamic bodies are pushed by it as by a kinematic body; it
// counts as a body for triggers. A Rigidbody on the same object is driven by the controller
// and acts as kinematic while the controller is enabled.
class CharacterController : public Collider {
  ENGINE_COMPONENT(CharacterController)
 public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  float slopeLimit = 45.0f;  // degrees; steeper hits are walls
  float skinWidth = 0.01f;   // gap kept to what it hits

  ColliderShape shape() const override;

  // Moves by `motion` in world space, sliding along surfaces; reports the hits at once.
  int Move(Vector3 motion);  // CollisionFlags
  bool isGrounded() const { return m_grounded; }
  int collisionFlags() const { return m_flags; }
  Vector3 velocity() const { return m_velocity; }  // of the last Move

 protected:
  bool isController() const override { return true; }

 private:
  friend class PhysicsSystem;
  bool m_grounded = false;
  int m_flags = kCollidedNone;
  Vector3 m_velocity;
};

}  // namespace engine
