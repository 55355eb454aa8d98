/*
 * Builds Bullet shapes from collider descriptions and puts them in place, either as children of a
 * body's compound or as free objects in the world. The sync compares shape keys to decide when to
 * build again, and pairs Detach with Attach around each change. Whenever a body's solids change,
 * RebuildCompound places all of them anew, chooses the shape the body shows to Bullet and renews
 * its mass. Compounds hold plain pointers to child shapes, so a collider must be detached before
 * its shape is replaced.
 */
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"

namespace engine {

using namespace physics_detail;

ShapeKey PhysicsSystem::Impl::MakeKey(const ColliderShape& s, Vector3 scale) {
  ShapeKey k;
  k.kind = s.kind;
  k.center = s.center;
  k.size = s.size;
  k.radius = s.radius;
  k.height = s.height;
  k.axis = s.axis;
  k.scale = scale;
  // Points are told apart by address and count rather than copied. In the sum the weights separate
  // the axes: moving a point from (1,0,0) to (0,1,0) changes its share from 1 to 3.
  if (s.points) {
    k.points = s.points->data();
    k.pointCount = s.points->size();
    // Own points may be edited in place: their sum notices it.
    if (!s.pointsFixed)
      for (Vector3 p : *s.points) k.pointSum += p.x + 3.0f * p.y + 7.0f * p.z;
  }
  return k;
}

std::unique_ptr<btCollisionShape> PhysicsSystem::Impl::BuildShape(const Collider& c, const ColliderShape& s,
                                                                  Vector3 scale) {
  // A mirrored transform has negative scale, while Bullet's extents and radii must be positive.
  scale = Abs(scale);
  std::unique_ptr<btCollisionShape> out;
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 h = Vector3::Scale(Abs(s.size), scale) * 0.5f;
      // A flat box still gets a thickness, at least kMinExtent to each side of its centre.
      h = Vector3::Max(h, {kMinExtent, kMinExtent, kMinExtent});
      auto box = std::make_unique<btBoxShape>(Bt(h));
      // The margin lies inside the box and must stay below its half extents. A unit cube gets
      // 0.04; with a smallest half extent of 0.02 it drops to 0.01.
      box->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
      out = std::move(box);
      break;
    }
    case ColliderShape::Kind::Sphere:
      // A sphere cannot be stretched, so the largest scale decides its radius.
      out = std::make_unique<btSphereShape>(
          std::max(kMinExtent, std::fabs(s.radius) * std::max({scale.x, scale.y, scale.z})));
      break;
    case ColliderShape::Kind::Capsule: {
      // The axis indexes the scale below, so it is kept within 0 to 2.
      int a = std::clamp(s.axis, 0, 2);
      float r = std::max(kMinExtent, std::fabs(s.radius) * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]));
      // Bullet measures a capsule without its caps: height 2 and radius 0.5 leave a straight part
      // of 1. When the caps alone are taller than the height, it becomes 0 and the capsule is a
      // sphere.
      float straight = std::max(0.0f, std::fabs(s.height) * scale[a] - 2.0f * r);
      if (a == 0)
        out = std::make_unique<btCapsuleShapeX>(r, straight);
      else if (a == 2)
        out = std::make_unique<btCapsuleShapeZ>(r, straight);
      else
        out = std::make_unique<btCapsuleShape>(r, straight);
      break;
    }
    case ColliderShape::Kind::Hull: {
      // The sync stores the key even when no shape results, so the error is logged once per change
      // of key and not on each sync. The collider stays out of the world meanwhile.
      if (!s.points || s.points->size() < 4) {
        auto* mc = dynamic_cast<const MeshCollider*>(&c);
        std::string what = !s.points && mc ? "unknown mesh '" + mc->mesh + "'" : "a hull needs at least 4 points";
        Log::Error(std::string(c.GetType().name) + " on '" + c.gameObject().name() + "': " + what);
        return nullptr;
      }
      auto hull = std::make_unique<btConvexHullShape>();
      // The scale goes into the points themselves. Passing false puts off the bounds, which are
      // then computed once for all points.
      for (Vector3 p : *s.points) hull->addPoint(Bt(Vector3::Scale(p, scale)), false);
      hull->recalcLocalAabb();
      hull->setMargin(0.005f);  // the default margin would swell small pieces visibly
      out = std::move(hull);
      break;
    }
  }
  return out;
}

// World pose of a collider's shape: its transform moved to the shape's centre.
void PhysicsSystem::Impl::ShapePose(const Collider& c, const ColliderShape& s, Vector3& pos, Quaternion& rot) {
  const Transform& t = c.transform();
  pos = t.TransformPoint(s.center);
  rot = t.rotation();
}

void PhysicsSystem::Impl::Detach(ColliderRec& c) {
  if (c.objectInWorld) {
    world.removeCollisionObject(c.object.get());
    c.objectInWorld = false;
  }
  // A child index marks a solid inside a compound; a trigger with an owner has none and left the
  // world above.
  if (c.childIndex >= 0 && c.owner) {
    BodyRec* b = c.owner;
    b->solids.erase(std::remove(b->solids.begin(), b->solids.end(), &c), b->solids.end());
    c.childIndex = -1;
    c.owner = nullptr;
    // Runs after the collider is off the list, so the compound lets go of its shape before the
    // caller may replace it.
    RebuildCompound(*b);
  }
  c.owner = nullptr;
  c.placed = false;
}

void PhysicsSystem::Impl::Attach(ColliderRec& c, BodyRec* owner, bool trigger, const ColliderShape& s) {
  c.trigger = trigger;
  c.owner = owner;
  c.layer = c.collider->gameObject().layer();
  if (owner && !trigger) {
    owner->solids.push_back(&c);
    // Sorting by serial makes the child order independent of the order in which colliders were
    // attached.
    std::sort(owner->solids.begin(), owner->solids.end(),
              [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; });
    c.childIndex = 0;  // real index set by the rebuild
    RebuildCompound(*owner);
    return;
  }
  // The object outlives Detach and is used again, but its shape may be new and is set each time.
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserIndex(kTagCollider);
    c.object->setUserPointer(&c);
  }
  c.object->setCollisionShape(c.shape.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  // Static scenery sleeps (it is refreshed when moved); a body's triggers stay awake so
  // they meet sleeping scenery.
  c.object->forceActivationState(owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  Vector3 p;
  Quaternion q;
  ShapePose(*c.collider, s, p, q);
  c.object->setWorldTransform(Pose(p, q));
  // For a free object this pose is in world space; for a body's solid the same fields hold the
  // pose relative to the body.
  c.pos = p;
  c.rot = q;
  c.placed = true;
  c.movedAt = steps;
  world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  c.objectInWorld = true;
}

// Where a body is in Bullet: its object's origin, or for a controller the capsule's centre
// (so that the capsule is the body's own shape, not a compound).
void PhysicsSystem::Impl::BodyPose(const BodyRec& b, Vector3& p, Quaternion& q) {
  const Transform& t = b.go->transform();
  p = b.controller ? t.TransformPoint(b.controller->center) : t.position();
  q = t.rotation();
}

// Child placement relative to the body's origin.
void PhysicsSystem::Impl::RelativePose(const BodyRec& b, const ColliderRec& c, Vector3& p, Quaternion& q) {
  ColliderShape s = c.collider->shape();
  Vector3 wp;
  Quaternion wq;
  ShapePose(*c.collider, s, wp, wq);
  Vector3 bp;
  Quaternion bq;
  BodyPose(b, bp, bq);
  Quaternion inv = Quaternion::Inverse(bq);
  // Only position and rotation are undone, not scale: the shapes are already scaled, so offsets
  // stay in world units.
  p = inv * (wp - bp);
  q = (inv * wq).normalized();
}

bool PhysicsSystem::Impl::AtOrigin(const ColliderRec& c) {
  // The limit is a distance of 1e-6. A w of 1 and of -1 both mean no rotation, hence the inner
  // fabs.
  return c.pos.sqrMagnitude() < 1e-12f && std::fabs(std::fabs(c.rot.w) - 1.0f) < 1e-7f;
}

void PhysicsSystem::Impl::RebuildCompound(BodyRec& b) {
  b.movedAt = steps;
  btCompoundShape& cs = *b.compound;
  while (cs.getNumChildShapes() > 0) cs.removeChildShapeByIndex(cs.getNumChildShapes() - 1);
  for (size_t i = 0; i < b.solids.size(); ++i) {
    ColliderRec& c = *b.solids[i];
    RelativePose(b, c, c.pos, c.rot);
    cs.addChildShape(Pose(c.pos, c.rot), c.shape.get());
    c.childIndex = static_cast<int>(i);
    c.placed = true;
  }
  cs.recalculateLocalAabb();
  // A lone collider at the origin can stand for the body without the compound around it. With no
  // solids the empty compound is used, so the body always has a shape.
  bool direct = b.solids.size() == 1 && AtOrigin(*b.solids[0]);
  if (direct != b.direct || b.body->getCollisionShape() != (direct ? b.solids[0]->shape.get() : b.compound.get())) {
    b.direct = direct;
    b.body->setCollisionShape(direct ? b.solids[0]->shape.get() : b.compound.get());
  }
  // Before Configure has run, the record does not hold the body's real mass or kind yet.
  if (b.configured) ApplyMass(b);
  if (b.inWorld) {
    // Cached pairs keep collision algorithms made for the old shape, so they are dropped and found
    // again.
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &dispatcher);
    world.updateSingleAabb(b.body.get());
  }
}

void PhysicsSystem::Impl::ApplyMass(BodyRec& b) {
  btRigidBody& body = *b.body;
  if (b.kinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    // The floor keeps the inverse mass finite for a mass of 0.
    btScalar m = std::max(1e-6f, b.mass);
    btVector3 inertia(0, 0, 0);
    // Without solids the inertia stays zero, which Bullet takes as a body that cannot be turned.
    if (!b.solids.empty()) b.body->getCollisionShape()->calculateLocalInertia(m, inertia);
    body.setMassProps(m, inertia);
  }
  // Mass 0 marks a body static in Bullet; ours are kinematic at most, so they keep moving.
  body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
  // The world-space tensor is derived from the inertia just set and must follow it.
  body.updateInertiaTensor();
}

}  // namespace engine
