/*
 * A box collider with center and full edge lengths in local space.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  ENGINE_COMPONENT(BoxCollider)
 public:
  Vector3 center;
  Vector3 size{1, 1, 1};

  ColliderShape shape() const override;
};

}  // namespace engine
