#pragma once
#include <array>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
class GameObject;

// One point of a contact, as seen by the object receiving the callback: the normal points
// from the other collider towards this one.
struct ContactPoint {
  Vector3 point;
  Vector3 normal;
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives. The pointers are valid during the callback only.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
  Vector3 relativeVelocity;        // this side's velocity minus the other's
  int contactCount = 0;
  std::array<ContactPoint, 4> contacts{};

  GameObject& gameObject() const;
  const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

// What OnControllerColliderHit receives while a character controller moves into a collider.
struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;         // surface normal of the collider hit, towards the controller
  Vector3 moveDirection;  // direction of the motion that ran into it
  float moveLength = 0;   // how far the controller got before the hit

  GameObject& gameObject() const;
  Rigidbody* rigidbody() const;
};

// The nearest hit of a ray.
struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;
  float distance = 0;

  Rigidbody* rigidbody() const;
};

}  // namespace engine
