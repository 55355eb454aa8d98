#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// Scaled by the largest axis of the transform's scale.
class SphereCollider : public Collider {
  ENGINE_COMPONENT(SphereCollider)
 public:
  Vector3 center;
  float radius = 0.5f;

  ColliderShape shape() const override;
};

}  // namespace engine
