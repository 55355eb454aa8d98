#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Collision.h"

namespace engine {

namespace physics_detail {
struct ColliderRec;
}

// A collider's shape in its own transform's space, before the transform's scale.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Hull };
  Kind kind = Kind::Box;
  Vector3 center;
  Vector3 size{1, 1, 1};                         // box
  float radius = 0.5f;                           // sphere, capsule
  float height = 2.0f;                           // capsule, end to end
  int axis = 1;                                  // capsule: 0 = x, 1 = y, 2 = z
  const std::vector<Vector3>* points = nullptr;  // hull; null when there is no usable shape
  bool pointsFixed = false;                      // points that never change (a primitive's)
};

// Base of the colliders. A collider on an object (or below one) with a Rigidbody belongs to
// that body; otherwise it is static scenery that follows its transform. A trigger reports
// overlaps (OnTriggerEnter/Exit) instead of pushing.
class Collider : public Component {
  ENGINE_COMPONENT(Collider)
 public:
  bool isTrigger = false;

  virtual ColliderShape shape() const = 0;
  // World-space box around the shape, with the transform's scale.
  Bounds bounds() const;
  // The body this collider belongs to (on its object or the nearest parent), or none.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  friend class PhysicsSystem;
  virtual bool isController() const { return false; }
  physics_detail::ColliderRec* m_rec = nullptr;
};

// World-space axis-aligned bounds of a shape placed by a transform.
Bounds ShapeBounds(const ColliderShape& s, const Transform& t);

}  // namespace engine
