/*
 * Registers colliders with the physics system while they are enabled, and computes world-space
 * boxes for their shapes. bounds() passes the virtual shape() and the transform to ShapeBounds,
 * which either grows a box over transformed points or, for round shapes, works it out from center
 * and radius.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Collider, Component) { fields.Add("isTrigger", &Collider::isTrigger); }

void Collider::OnEnable() { World::Current().GetSystem<PhysicsSystem>().Register(*this); }

void Collider::OnDisable() {
  // Without a record or a current world there is nothing to unregister from.
  if (!m_rec || !World::HasCurrent()) return;
  if (auto* s = World::Current().FindSystem<PhysicsSystem>()) s->Unregister(*this);
}

void Collider::OnDestroy() { OnDisable(); }

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

Bounds Collider::bounds() const { return ShapeBounds(shape(), transform()); }

Bounds ShapeBounds(const ColliderShape& s, const Transform& t) {
  const Matrix4x4& m = t.localToWorldMatrix();
  // Starts inside out, so the first point added sets both corners.
  Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  auto add = [&](Vector3 local) {
    Vector3 w = m.MultiplyPoint3x4(local);
    lo = Vector3::Min(lo, w);
    hi = Vector3::Max(hi, w);
  };
  Vector3 sc = t.lossyScale();
  // Mirroring gives negative scale, but radii and lengths must stay positive.
  sc = {std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 h = s.size * 0.5f;
      // The low three bits of i pick the sign on x, y and z, giving all eight corners.
      for (int i = 0; i < 8; ++i)
        add(s.center + Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
      break;
    }
    case ColliderShape::Kind::Sphere: {
      Vector3 c = m.MultiplyPoint3x4(s.center);
      // The largest scale wins, keeping it a sphere: radius 0.5 at scale (1, 2, 1) becomes 1.
      float r = s.radius * std::max({sc.x, sc.y, sc.z});
      return {c, {r, r, r}};
    }
    case ColliderShape::Kind::Capsule: {
      int a = std::clamp(s.axis, 0, 2);
      float r = s.radius * std::max(sc[(a + 1) % 3], sc[(a + 2) % 3]);
      // Half the distance between the cap centers. Height 2 and radius 0.5 at unit scale give 0.5;
      // a capsule shorter than its diameter gives 0, a sphere.
      float half = std::max(0.0f, s.height * 0.5f * sc[a] - r);
      Vector3 dir = t.rotation() * Vector3{a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f};
      Vector3 c = m.MultiplyPoint3x4(s.center);
      // The inner segment's reach along each axis plus the radius: upright, those numbers give
      // (0.5, 1, 0.5).
      Vector3 e{std::fabs(dir.x) * half + r, std::fabs(dir.y) * half + r, std::fabs(dir.z) * half + r};
      return {c, e};
    }
    case ColliderShape::Kind::Hull:
      // With no points the inside-out corners would remain, so return a zero-size box at the
      // center.
      if (!s.points || s.points->empty()) return {m.MultiplyPoint3x4(s.center), {}};
      for (Vector3 p : *s.points) add(s.center + p);
      break;
  }
  return Bounds::FromMinMax(lo, hi);
}

GameObject& Collision::gameObject() const { return collider->gameObject(); }
GameObject& ControllerColliderHit::gameObject() const { return collider->gameObject(); }
Rigidbody* ControllerColliderHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

}  // namespace engine
