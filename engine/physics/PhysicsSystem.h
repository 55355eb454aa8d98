#pragma once
#include <memory>
#include <vector>

#include "engine/core/System.h"
#include "engine/physics/Collision.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
class CharacterJoint;
class GameObject;

// Runs the physics world (Bullet inside). At each fixed step it reads every transform that
// was moved by hand (kinematic bodies, static colliders and controllers follow; dynamic
// bodies are placed there), steps, writes the dynamic bodies' poses back and reports
// trigger enter/exit and collision enter to every component on the objects involved (and on
// the body's object for a collider on a child). Trigger pairs need a body or a controller on
// at least one side: static scenery never triggers itself.
//
// A collider that is disabled, deactivated or destroyed leaves the world at once and is
// forgotten by the triggers it was in without an exit callback.
class PhysicsSystem : public System {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  void FixedStep(float dt) override;
  void OnObjectDestroyed(GameObject& go) override;
  SystemOrder order() const override { return SystemOrder::Physics; }

  // Brings the physics world up to date with the transforms (queries do this themselves).
  void SyncTransforms();

  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit, int layerMask, bool hitTriggers);
  void OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, int layerMask, bool hitTriggers);
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  Vector3 gravity() const;
  void SetGravity(Vector3 g);
  // See Physics::SetKillPlane.
  void SetKillPlane(float y, void (*fell)(GameObject&));
  void ClearKillPlane();

  // Objects currently in the physics world (bodies, static colliders, triggers).
  int worldObjectCount() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterController;
  friend class CharacterJoint;
  void Register(Collider& c);
  void Unregister(Collider& c);
  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  int Move(CharacterController& cc, Vector3 motion);
  // Joints (PhysicsJoints.cpp).
  void Register(CharacterJoint& j);
  void Unregister(CharacterJoint& j);
  bool IsJoined(const CharacterJoint& j) const;

  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace engine
