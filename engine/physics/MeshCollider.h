#pragma once
#include <string>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

// The convex hull of a point set: `points` when given, otherwise the unit primitive named by
// `mesh` ("cube", "sphere", "cylinder", "capsule"), scaled by the transform. Concave meshes
// are not supported; `convex` is kept for templates and is always treated as true.
class MeshCollider : public Collider {
  ENGINE_COMPONENT(MeshCollider)
 public:
  std::vector<Vector3> points;
  std::string mesh = "cube";
  bool convex = true;

  ColliderShape shape() const override;

  // Hull points of a unit primitive, or none for an unknown name.
  static const std::vector<Vector3>* PrimitivePoints(const std::string& name);

 private:
  // The primitive of the name last asked for: the physics reads the shape every step, and the
  // name almost never changes.
  mutable std::string m_primitiveName;
  mutable const std::vector<Vector3>* m_primitive = nullptr;
  mutable bool m_primitiveKnown = false;
};

}  // namespace engine
