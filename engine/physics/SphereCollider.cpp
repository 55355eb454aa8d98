/*
 * Registers the sphere's fields and hands its center and radius, not yet scaled, to the physics
 * code as a ColliderShape.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SphereCollider, Collider) {
  fields.Add("center", &SphereCollider::center);
  fields.Add("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

}  // namespace engine
