/*
 * Registers the capsule's fields and copies them into a fresh ColliderShape on each call.
 */
#include "engine/physics/CapsuleCollider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CapsuleCollider, Collider) {
  fields.Add("center", &CapsuleCollider::center);
  fields.Add("radius", &CapsuleCollider::radius);
  fields.Add("height", &CapsuleCollider::height);
  fields.Add("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  // Copied as it stands; ShapeBounds clamps it to 0..2, so 5 counts as z there.
  s.axis = direction;
  return s;
}

}  // namespace engine
