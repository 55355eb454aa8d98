#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// `height` runs end to end along `direction` (0 = x, 1 = y, 2 = z); the radius scales with
// the larger of the two other axes of the transform's scale.
class CapsuleCollider : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)
 public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  ColliderShape shape() const override;
};

}  // namespace engine
