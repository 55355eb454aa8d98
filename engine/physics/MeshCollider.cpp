/*
 * Supplies a convex hull's points, either the collider's own or a named primitive's. The primitive
 * tables are built by stacking Ring and Cap, and shape() lends out a pointer to the chosen set
 * instead of copying it. Own points take precedence, and the last name lookup is cached in the
 * collider.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshCollider, Collider) {
  fields.Add("points", &MeshCollider::points);
  fields.Add("mesh", &MeshCollider::mesh);
  fields.Add("convex", &MeshCollider::convex);
}

namespace {

// Rings of points around y; the primitives' sizes match the render primitives: a unit cube,
// a sphere of diameter 1, a cylinder and a capsule of radius 0.5 and height 2.
void Ring(std::vector<Vector3>& out, float y, float r, int n) {
  for (int i = 0; i < n; ++i) {
    float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
    out.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
}

// Adds a half sphere without its equator, which the caller supplies with Ring. The rings sit at
// 22.5, 45 and 67.5 degrees; a fourth would shrink to the pole, so that is added once as a single
// point.
void Cap(std::vector<Vector3>& out, float centerY, float r, float sign) {
  for (int k = 1; k <= 3; ++k) {
    float phi = Mathf::PI * 0.5f * static_cast<float>(k) / 4.0f;
    Ring(out, centerY + sign * r * std::sin(phi), r * std::cos(phi), 16);
  }
  out.push_back({0, centerY + sign * r, 0});
}

}  // namespace

const std::vector<Vector3>* MeshCollider::PrimitivePoints(const std::string& name) {
  // Function statics are built once and keep their address, so the returned pointers can be
  // cached.
  static const std::vector<Vector3> cube = [] {
    std::vector<Vector3> p;
    for (int i = 0; i < 8; ++i) p.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    return p;
  }();
  static const std::vector<Vector3> sphere = [] {
    std::vector<Vector3> p;
    Ring(p, 0, 0.5f, 16);
    Cap(p, 0, 0.5f, 1);
    Cap(p, 0, 0.5f, -1);
    return p;
  }();
  static const std::vector<Vector3> cylinder = [] {
    std::vector<Vector3> p;
    Ring(p, 1, 0.5f, 24);
    Ring(p, -1, 0.5f, 24);
    return p;
  }();
  static const std::vector<Vector3> capsule = [] {
    std::vector<Vector3> p;
    // Rings at y 0.5 and -0.5 plus caps of radius 0.5 put the poles at 1 and -1.
    Ring(p, 0.5f, 0.5f, 16);
    Ring(p, -0.5f, 0.5f, 16);
    Cap(p, 0.5f, 0.5f, 1);
    Cap(p, -0.5f, 0.5f, -1);
    return p;
  }();
  if (name == "cube") return &cube;
  if (name == "sphere") return &sphere;
  if (name == "cylinder") return &cylinder;
  if (name == "capsule") return &capsule;
  return nullptr;
}

ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Hull;
  if (points.empty()) {
    // Null is also the cached answer for an unknown name, so a separate flag marks that a lookup
    // was made.
    if (!m_primitiveKnown || mesh != m_primitiveName) {
      m_primitiveName = mesh;
      m_primitive = PrimitivePoints(mesh);
      m_primitiveKnown = true;
    }
    s.points = m_primitive;
  } else {
    // Points into this collider, so the shape must not outlive it or a change to the vector.
    s.points = &points;
  }
  s.pointsFixed = points.empty();
  return s;
}

}  // namespace engine
