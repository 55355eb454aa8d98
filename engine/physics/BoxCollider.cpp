/*
 * Registers the box's fields and copies them into a ColliderShape without scale, which ShapeBounds
 * later applies through the transform.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider, Collider) {
  fields.Add("center", &BoxCollider::center);
  fields.Add("size", &BoxCollider::size);
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

}  // namespace engine
