/*
 * Answers ray and sphere queries against the Bullet world. Both reject unusable input, then sync
 * from the scene so that the answer reflects current transforms, and run a Bullet test whose
 * callback filters twice: triggers by object before the narrow test, layers by collider on each
 * result, since one body's compound can hold colliders of several layers.
 */
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

bool PhysicsSystem::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit, int layerMask,
                            bool hitTriggers) {
  Vector3 dir = direction.normalized();
  // Written as !(x > 0) so that a NaN distance is refused too.
  if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
  m->Sync(false);
  // The default 1e30 would overflow float when squared, so the ray's end is kept at a finite
  // reach.
  maxDistance = std::min(maxDistance, 1e6f);
  struct Cb : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    const Impl* impl = nullptr;
    int mask = 0;
    bool triggers = true;
    ColliderRec* found = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return triggers || !IsTriggerObject(o);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRec* c = Impl::ColliderOf(r.m_collisionObject, child);
      // Returning the old fraction leaves the ray unshortened, so a masked collider does not hide
      // those behind it. With layer 2 and mask ~(1 << 2), the shifted bit is 0 and the hit is
      // skipped.
      if (!c || !((mask >> c->layer) & 1)) return m_closestHitFraction;
      found = c;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  };
  btVector3 from = Bt(origin), to = Bt(origin + dir * maxDistance);
  Cb cb(from, to);
  cb.impl = m.get();
  cb.mask = layerMask;
  cb.triggers = hitTriggers;
  m->world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.found) return false;
  if (hit) {
    hit->collider = cb.found->collider;
    hit->point = Ev(cb.m_hitPointWorld);
    hit->normal = Ev(cb.m_hitNormalWorld).normalized();
    // The fraction is of the clamped length: 0.25 of a 40 unit ray gives 10.
    hit->distance = maxDistance * static_cast<float>(cb.m_closestHitFraction);
  }
  return true;
}

void PhysicsSystem::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, int layerMask,
                                  bool hitTriggers) {
  out.clear();
  if (!(radius > 0)) return;
  m->Sync(false);
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(Impl::Pose(center, Quaternion::identity()));
  struct Cb : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    int mask = 0;
    bool triggers = true;
    std::vector<Collider*>* out = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return o != probe && (triggers || !IsTriggerObject(o));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      // Bullet can also report points still a small gap apart; only touching or overlapping ones
      // count.
      if (cp.getDistance() > 0) return 0;
      const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
      auto* c = static_cast<ColliderRec*>(other->getCollisionShape()->getUserPointer());
      if (!c || !((mask >> c->layer) & 1)) return 0;
      // One collider can yield several contact points but is listed once.
      if (std::find(out->begin(), out->end(), c->collider) == out->end()) out->push_back(c->collider);
      return 0;
    }
  } cb;
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.triggers = hitTriggers;
  cb.out = &out;
  m->world.contactTest(&probe, cb);
}

}  // namespace engine
