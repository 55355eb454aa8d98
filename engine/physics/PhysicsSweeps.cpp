/*
 * Sweeps a controller's capsule through the world, for moves asked for by code and for controllers
 * carried along by their transform. Both use the same Bullet callback: Move takes the closest hit,
 * stops short of it and slides on, while SweepCarried collects one hit per collider and leaves the
 * position alone. Move delivers its hits directly at its end, whereas SweepCarried queues events.
 * Both rely on the controller's capsule being attached to its own body by the sync.
 */
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

using namespace physics_detail;

// Solid colliders met by a controller's capsule, nearest first.
struct PhysicsSystem::Impl::SweepHits : btCollisionWorld::ConvexResultCallback {
  const Impl* impl = nullptr;
  const BodyRec* self = nullptr;
  const BodyRec* selfBody = nullptr;  // a Rigidbody on the controller's object
  int layer = 0;
  bool closestOnly = true;
  // Only its sign against a normal is used, so it need not have unit length.
  btVector3 dir;
  struct Hit {
    ColliderRec* collider;
    btScalar fraction;
    btVector3 point, normal;
  };
  std::array<Hit, 16> hits{};
  int count = 0;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (IsTriggerObject(o)) return false;
    const BodyRec* owner = OwnerOf(o);
    // Scenery has no owner and selfBody may be null too; without the first test all scenery would
    // count as the controller itself.
    if (owner && (owner == self || owner == selfBody)) return false;
    return !impl->Ignored(layer, LayerOf(o));
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // For a compound Bullet passes the child's index in the triangle field.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = ColliderOf(r.m_hitCollisionObject, child);
    // The layer is checked again because a child collider may be on another layer than its body.
    // Returning the fraction unchanged ignores the hit.
    if (!c || impl->Ignored(layer, c->layer)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Moving away from something already touched is free.
    if (n.dot(dir) >= 0) return m_closestHitFraction;
    // Lowering the closest fraction makes Bullet drop anything farther away. The other mode leaves
    // it alone, so colliders behind the first are reported as well.
    if (closestOnly) {
      count = 1;
      hits[0] = {c, r.m_hitFraction, r.m_hitPointLocal, n};
      m_closestHitFraction = r.m_hitFraction;
      return r.m_hitFraction;
    }
    for (int i = 0; i < count; ++i)
      if (hits[static_cast<size_t>(i)].collider == c) return m_closestHitFraction;
    // Once all 16 places are taken, further colliders are left out.
    if (count < static_cast<int>(hits.size()))
      hits[static_cast<size_t>(count++)] = {c, r.m_hitFraction, r.m_hitPointLocal, n};
    return m_closestHitFraction;
  }
};

ColliderRec* PhysicsSystem::Impl::ControllerRec(const BodyRec& b) const {
  return b.solids.empty() ? nullptr : b.solids.front();
}

void PhysicsSystem::Impl::PrepareSweep(SweepHits& cb, const BodyRec& b, btVector3 dir) const {
  cb.impl = this;
  cb.self = &b;
  // The search also climbs the parents, so a Rigidbody above the controller is passed over as
  // well.
  cb.selfBody = FindOwner(*b.go);
  cb.layer = b.go->layer();
  cb.dir = dir;
}

// A controller carried from `from` to `to` reports what it passed through.
void PhysicsSystem::Impl::SweepCarried(BodyRec& b, Vector3 from, Vector3 to, Quaternion rot) {
  ColliderRec* c = ControllerRec(b);
  if (!c || !c->shape) return;
  Vector3 delta = to - from;
  // Below a distance of 1e-6 nothing is swept, and the list of touched colliders stays as it was.
  if (delta.sqrMagnitude() < 1e-12f) return;
  SweepHits cb;
  PrepareSweep(cb, b, Bt(delta));
  cb.closestOnly = false;
  Vector3 startCenter = from + rot * c->pos;
  // Each kind of shape that BuildShape makes is convex, which the cast depends on.
  auto* convex = static_cast<btConvexShape*>(c->shape.get());
  world.convexSweepTest(convex, Pose(startCenter, rot), Pose(startCenter + delta, rot), cb);
  // Events go out nearest first; equal fractions fall back on serials, so Bullet's reporting order
  // does not matter.
  std::sort(cb.hits.begin(), cb.hits.begin() + cb.count, [](const SweepHits::Hit& x, const SweepHits::Hit& y) {
    return x.fraction < y.fraction || (x.fraction == y.fraction && x.collider->serial < y.collider->serial);
  });
  // Only newly met colliders raise an event. If the last sweep touched serials 4 and 7 and this
  // one meets 7 and 9, the list becomes 7 and 9 and only 9 is reported.
  std::array<uint32_t, 16> before = b.touching;
  int beforeCount = b.touchingCount;
  b.touchingCount = 0;
  for (int i = 0; i < cb.count; ++i) {
    const SweepHits::Hit& h = cb.hits[static_cast<size_t>(i)];
    b.touching[static_cast<size_t>(b.touchingCount++)] = h.collider->serial;
    if (std::find(before.begin(), before.begin() + beforeCount, h.collider->serial) != before.begin() + beforeCount)
      continue;
    Event& e = events.emplace_back();
    e.kind = EventKind::ControllerHit;
    e.a = c->collider;
    e.b = h.collider->collider;
    e.hit.point = Ev(h.point);
    e.hit.normal = Ev(h.normal).normalized();
    e.hit.moveDirection = delta.normalized();
    e.hit.moveLength = delta.magnitude() * static_cast<float>(h.fraction);
  }
}

int PhysicsSystem::Impl::Move(CharacterController& cc, Vector3 motion) {
  // Brings the world in line with the transforms before sweeping; false keeps this sync from
  // running SweepCarried.
  Sync(false);
  ColliderRec* c = cc.m_rec;
  BodyRec* b = c ? ControllerBody(*c) : nullptr;
  // Cleared before the early return, so a controller without a placed capsule keeps no flags from
  // an earlier move.
  cc.m_flags = kCollidedNone;
  cc.m_grounded = false;
  if (!b || !c->shape || c->childIndex < 0) return kCollidedNone;
  Transform& t = cc.transform();
  Vector3 bodyStart;
  Quaternion rot;
  BodyPose(*b, bodyStart, rot);
  Vector3 start = t.position();
  Vector3 pos = bodyStart;  // the body's origin while sweeping
  Vector3 remaining = motion;
  Vector3 moveDir = motion.normalized();
  // The least upward part of a normal that counts as ground: a limit of 45 degrees gives about
  // 0.71.
  float groundY = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
  auto* convex = static_cast<btConvexShape*>(c->shape.get());
  std::array<ControllerColliderHit, 4> hits{};
  std::array<Ref<Collider>, 4> hitColliders;
  int hitCount = 0;
  for (int iter = 0; iter < 4; ++iter) {
    float len = remaining.magnitude();
    // Nothing worth moving is left, and the division below needs a length above zero.
    if (len < 1e-6f) break;
    Vector3 dir = remaining / len;
    SweepHits cb;
    PrepareSweep(cb, *b, Bt(dir));
    Vector3 center = pos + rot * c->pos;
    world.convexSweepTest(convex, Pose(center, rot), Pose(center + remaining, rot), cb);
    if (cb.count == 0) {
      pos += remaining;
      break;
    }
    const SweepHits::Hit& h = cb.hits[0];
    // Stops a skin's width early. A motion of 2 hit at fraction 0.5 with a skin of 0.1 travels
    // 0.9; when the surface is nearer than the skin, the capsule stays put instead of backing off.
    float travel = std::max(0.0f, len * static_cast<float>(h.fraction) - std::max(0.0f, cc.skinWidth));
    pos += dir * travel;
    Vector3 n = Ev(h.normal).normalized();
    // Flags add up over the slides, so one move can touch both ground and wall.
    if (n.y > groundY)
      cc.m_flags |= kCollidedBelow;
    else if (n.y < -groundY)
      cc.m_flags |= kCollidedAbove;
    else
      cc.m_flags |= kCollidedSides;
    if (hitCount < 4) {
      ControllerColliderHit& hit = hits[static_cast<size_t>(hitCount)];
      hit.point = Ev(h.point);
      hit.normal = n;
      hit.moveDirection = moveDir;
      // The straight distance from the start, not the length of the path along the slides.
      hit.moveLength = (pos - bodyStart).magnitude();
      hitColliders[static_cast<size_t>(hitCount)] = h.collider->collider;
      ++hitCount;
    }
    // Slide: what is left of the motion, without its part into the surface.
    Vector3 left = remaining - dir * travel;
    // With (1,-1,0) left on ground whose normal is (0,1,0), the dot product is -1 and (1,0,0)
    // remains.
    remaining = left - n * Vector3::Dot(left, n);
  }
  // The sweep tracked the capsule's centre, so only the displacement is applied to the transform.
  t.SetPosition(start + (pos - bodyStart));
  pos = t.position();
  cc.m_grounded = (cc.m_flags & kCollidedBelow) != 0;
  // The fixed step stands in while deltaTime is 0, which keeps the division valid.
  float dt = Time::deltaTime > 0 ? Time::deltaTime : Time::fixedDeltaTime;
  cc.m_velocity = (pos - start) / dt;
  // The capsule goes there now; the next step does not report this motion again.
  Vector3 p;
  Quaternion q;
  BodyPose(*b, p, q);
  b->body->setWorldTransform(Pose(p, q));
  if (b->inWorld) world.updateSingleAabb(b->body.get());
  // These fields mirror what SyncBodies stores, so the next sync sees this pose as already placed.
  // The version is read after SetPosition, which may have changed it.
  b->pos = p;
  b->rot = q;
  b->poseVersion = t.poseVersion();
  b->center = cc.center;
  b->movedAt = steps;
  b->sweepFrom = p;
  b->sweepPlaced = true;
  // Hits are delivered last, when position, flags and velocity are all final.
  Ref<Collider> self(&cc);
  for (int i = 0; i < hitCount; ++i) DeliverHit(self, hitColliders[static_cast<size_t>(i)], hits[static_cast<size_t>(i)]);
  return cc.m_flags;
}

}  // namespace engine
