#include "engine/physics/PhysicsSystem.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace physics_detail {

struct BodyRec;

// The exact shape parameters a Bullet shape was built from; a change rebuilds it.
struct ShapeKey {
  ColliderShape::Kind kind = ColliderShape::Kind::Box;
  Vector3 center, size, scale;
  float radius = 0, height = 0, pointSum = 0;
  int axis = 0;
  const void* points = nullptr;
  size_t pointCount = 0;

  bool operator==(const ShapeKey& o) const {
    auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    return kind == o.kind && same(center, o.center) && same(size, o.size) && same(scale, o.scale) &&
           radius == o.radius && height == o.height && pointSum == o.pointSum && axis == o.axis &&
           points == o.points && pointCount == o.pointCount;
  }
};

struct ColliderRec {
  Collider* collider = nullptr;
  uint32_t serial = 0;
  bool controller = false;
  std::unique_ptr<btCollisionShape> shape;  // null when the collider has no usable shape
  ShapeKey key;
  bool built = false;
  // Where it is: a child of its owner's compound, or an object of its own (static or trigger).
  BodyRec* owner = nullptr;
  bool trigger = false;
  int childIndex = -1;
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  bool placed = false;
  Vector3 pos;  // last world placement (own object) or placement relative to the body (child)
  Quaternion rot;
  int layer = 0;
};

struct BodyRec {
  Rigidbody* rb = nullptr;                   // null for a controller's own body
  CharacterController* controller = nullptr; // set for a controller's own body
  GameObject* go = nullptr;
  uint32_t serial = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRec*> solids;
  // One collider at the body's origin is the body's shape itself: pairs with a compound cost
  // an allocation each in Bullet, and most bodies have a single collider.
  bool direct = false;
  bool inWorld = false;
  bool configured = false;
  bool kinematic = true;
  bool gravity = true;
  float mass = 1;
  float drag = -1, angularDrag = -1;
  int constraints = -1;
  CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
  bool placed = false;
  Vector3 pos;
  Quaternion rot;
  int layer = 0;
  // A controller's position at the last fixed step, where its next carried sweep starts.
  bool sweepPlaced = false;
  Vector3 sweepFrom;
  // Colliders met by the last carried sweep: still being passed through, not reported again.
  std::array<uint32_t, 16> touching{};
  int touchingCount = 0;
};

}  // namespace physics_detail

using physics_detail::BodyRec;
using physics_detail::ColliderRec;
using physics_detail::ShapeKey;

namespace {

constexpr int kTagBody = 1;
constexpr int kTagCollider = 2;
constexpr float kTriggerDepth = 0.0f;      // a trigger overlaps once shapes touch
constexpr float kContactOffset = 0.01f;    // solids touch within this gap
constexpr float kMinExtent = 1e-3f;

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 Ev(const btVector3& v) { return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())}; }
Quaternion Eq(const btQuaternion& q) {
  return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}
bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool IsTriggerObject(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

struct TriggerPair {
  uint64_t key;
  ColliderRec* a;
  ColliderRec* b;
  bool operator<(const TriggerPair& o) const { return key < o.key; }
};

struct ContactPair {
  uint64_t key;
  ColliderRec* a;
  ColliderRec* b;
  Vector3 relativeVelocity;  // a's side minus b's
  int count;
  std::array<ContactPoint, 4> points;  // normals point from b to a
  bool operator<(const ContactPair& o) const { return key < o.key; }
};

enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter, ControllerHit };

struct Event {
  EventKind kind;
  Ref<Collider> a;
  Ref<Collider> b;
  ContactPair contact;  // CollisionEnter
  ControllerColliderHit hit;  // ControllerHit; pointers re-read from the refs
};

// Calls `fn` on every component of `go`, surviving callbacks that add, remove or destroy.
template <class Fn>
void ForEachComponent(GameObject& go, Fn&& fn) {
  Ref<GameObject> keep(&go);
  for (size_t i = 1; keep && i < go.components().size(); ++i) fn(*go.components()[i]);
}

}  // namespace

struct PhysicsSystem::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return impl->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  } filter;

  std::vector<std::unique_ptr<ColliderRec>> colliders;  // registration order
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::pair<const GameObject*, BodyRec*>> bodyByObject;  // rigid bodies, sorted for lookup
  uint32_t nextSerial = 1;
  uint32_t ignore[32] = {};

  std::vector<TriggerPair> triggers, triggersNow;
  std::vector<ContactPair> contacts, contactsNow;
  std::vector<Event> events, dispatching;
  Vector3 gravity{0, -9.81f, 0};

  Impl() {
    filter.impl = this;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(Bt(gravity));
    world.setForceUpdateAllAabbs(false);  // sleeping and static objects are updated when moved
    triggers.reserve(256);
    triggersNow.reserve(256);
    contacts.reserve(256);
    contactsNow.reserve(256);
    events.reserve(256);
    dispatching.reserve(256);
  }

  ~Impl() {
    for (auto& c : colliders)
      if (c->objectInWorld) world.removeCollisionObject(c->object.get());
    for (auto& b : bodies)
      if (b->inWorld) world.removeRigidBody(b->body.get());
  }

  // ---- lookups ------------------------------------------------------------------------

  static ColliderRec* OwnCollider(const btCollisionObject* o) {
    return o->getUserIndex() == kTagCollider ? static_cast<ColliderRec*>(o->getUserPointer()) : nullptr;
  }
  static BodyRec* OwnerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kTagBody) return static_cast<BodyRec*>(o->getUserPointer());
    if (ColliderRec* c = OwnCollider(o)) return c->owner;
    return nullptr;
  }
  // The collider behind a hit on `o`; `child` is the compound child index for a body.
  static ColliderRec* ColliderOf(const btCollisionObject* o, int child) {
    if (ColliderRec* c = OwnCollider(o)) return c;
    if (o->getUserIndex() != kTagBody) return nullptr;
    if (!o->getCollisionShape()->isCompound()) return static_cast<ColliderRec*>(o->getCollisionShape()->getUserPointer());
    auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
    if (child < 0 || child >= compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderRec*>(compound->getChildShape(child)->getUserPointer());
  }
  static int LayerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kTagBody) return static_cast<BodyRec*>(o->getUserPointer())->layer;
    if (ColliderRec* c = OwnCollider(o)) return c->layer;
    return 0;
  }
  bool Ignored(int a, int b) const { return a >= 0 && a < 32 && b >= 0 && b < 32 && ((ignore[a] >> b) & 1u); }
  static bool Dynamic(const BodyRec* b) { return b && !b->kinematic; }

  bool ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
    BodyRec* b0 = OwnerOf(o0);
    BodyRec* b1 = OwnerOf(o1);
    if (!b0 && !b1) return false;  // static scenery never meets itself
    if (b0 == b1) return false;     // parts of one body
    if (Ignored(LayerOf(o0), LayerOf(o1))) return false;
    if (IsTriggerObject(o0) || IsTriggerObject(o1)) return true;
    return Dynamic(b0) || Dynamic(b1);
  }

  BodyRec* FindOwner(const GameObject& go) const {
    for (const GameObject* g = &go; g; g = g->parentObject()) {
      auto it = std::lower_bound(bodyByObject.begin(), bodyByObject.end(), g,
                                 [](const auto& e, const GameObject* k) { return e.first < k; });
      if (it != bodyByObject.end() && it->first == g) return it->second;
    }
    return nullptr;
  }

  void RebuildBodyIndex() {
    bodyByObject.clear();
    for (auto& b : bodies)
      if (b->rb) bodyByObject.emplace_back(b->go, b.get());
    std::sort(bodyByObject.begin(), bodyByObject.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
  }

  // ---- registration -------------------------------------------------------------------

  BodyRec* AddBody(Rigidbody* rb, CharacterController* cc, GameObject& go) {
    auto rec = std::make_unique<BodyRec>();
    rec->rb = rb;
    rec->controller = cc;
    rec->go = &go;
    rec->serial = nextSerial++;
    rec->compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec->compound.get(), btVector3(0, 0, 0));
    rec->body = std::make_unique<btRigidBody>(info);
    rec->body->setUserIndex(kTagBody);
    rec->body->setUserPointer(rec.get());
    BodyRec* raw = rec.get();
    bodies.push_back(std::move(rec));
    if (rb) RebuildBodyIndex();
    return raw;
  }

  void RemoveBody(BodyRec* b) {
    ForgetPairs(nullptr, b);
    // Its colliders become free; the next sync finds them a new home.
    for (ColliderRec* c : b->solids) {
      c->owner = nullptr;
      c->childIndex = -1;
    }
    b->solids.clear();
    for (auto& c : colliders)
      if (c->owner == b) Detach(*c);
    while (b->compound->getNumChildShapes() > 0) b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
    if (b->inWorld) world.removeRigidBody(b->body.get());
    bool indexed = b->rb != nullptr;
    bodies.erase(std::find_if(bodies.begin(), bodies.end(), [b](const auto& p) { return p.get() == b; }));
    if (indexed) RebuildBodyIndex();
  }

  ColliderRec* AddCollider(Collider& c) {
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &c;
    rec->serial = nextSerial++;
    rec->controller = c.isController();
    ColliderRec* raw = rec.get();
    colliders.push_back(std::move(rec));
    if (raw->controller) {
      BodyRec* own = AddBody(nullptr, static_cast<CharacterController*>(&c), c.gameObject());
      raw->owner = nullptr;
      (void)own;
    }
    return raw;
  }

  BodyRec* ControllerBody(const ColliderRec& c) const {
    for (auto& b : bodies)
      if (b->controller == c.collider) return b.get();
    return nullptr;
  }

  void RemoveCollider(ColliderRec* c) {
    Detach(*c);
    ForgetPairs(c, nullptr);
    if (c->controller)
      if (BodyRec* own = ControllerBody(*c)) RemoveBody(own);
    colliders.erase(std::find_if(colliders.begin(), colliders.end(), [c](const auto& p) { return p.get() == c; }));
  }

  // Drops remembered overlaps of a collider or a body that leaves, without callbacks.
  void ForgetPairs(ColliderRec* c, BodyRec* b) {
    auto involves = [&](ColliderRec* x) { return x == c || (b && x->owner == b); };
    triggers.erase(std::remove_if(triggers.begin(), triggers.end(),
                                  [&](const TriggerPair& p) { return involves(p.a) || involves(p.b); }),
                   triggers.end());
    contacts.erase(std::remove_if(contacts.begin(), contacts.end(),
                                  [&](const ContactPair& p) {
                                    return involves(p.a) || involves(p.b) || (b && (p.key >> 32 == b->serial || (p.key & 0xffffffffu) == b->serial));
                                  }),
                   contacts.end());
  }

  // ---- shapes -------------------------------------------------------------------------

  static ShapeKey MakeKey(const Collider& c, const ColliderShape& s) {
    ShapeKey k;
    k.kind = s.kind;
    k.center = s.center;
    k.size = s.size;
    k.radius = s.radius;
    k.height = s.height;
    k.axis = s.axis;
    k.scale = c.transform().lossyScale();
    if (s.points) {
      k.points = s.points->data();
      k.pointCount = s.points->size();
      for (Vector3 p : *s.points) k.pointSum += p.x + 3.0f * p.y + 7.0f * p.z;
    }
    return k;
  }

  static std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, const ColliderShape& s, Vector3 scale) {
    scale = Abs(scale);
    std::unique_ptr<btCollisionShape> out;
    switch (s.kind) {
      case ColliderShape::Kind::Box: {
        Vector3 h = Vector3::Scale(Abs(s.size), scale) * 0.5f;
        h = Vector3::Max(h, {kMinExtent, kMinExtent, kMinExtent});
        auto box = std::make_unique<btBoxShape>(Bt(h));
        box->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
        out = std::move(box);
        break;
      }
      case ColliderShape::Kind::Sphere:
        out = std::make_unique<btSphereShape>(std::max(kMinExtent, std::fabs(s.radius) * std::max({scale.x, scale.y, scale.z})));
        break;
      case ColliderShape::Kind::Capsule: {
        int a = std::clamp(s.axis, 0, 2);
        float r = std::max(kMinExtent, std::fabs(s.radius) * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]));
        float straight = std::max(0.0f, std::fabs(s.height) * scale[a] - 2.0f * r);
        if (a == 0) out = std::make_unique<btCapsuleShapeX>(r, straight);
        else if (a == 2) out = std::make_unique<btCapsuleShapeZ>(r, straight);
        else out = std::make_unique<btCapsuleShape>(r, straight);
        break;
      }
      case ColliderShape::Kind::Hull: {
        if (!s.points || s.points->size() < 4) {
          auto* mc = dynamic_cast<const MeshCollider*>(&c);
          std::string what = !s.points && mc ? "unknown mesh '" + mc->mesh + "'" : "a hull needs at least 4 points";
          Log::Error(std::string(c.GetType().name) + " on '" + c.gameObject().name() + "': " + what);
          return nullptr;
        }
        auto hull = std::make_unique<btConvexHullShape>();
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
  static void ShapePose(const Collider& c, const ColliderShape& s, Vector3& pos, Quaternion& rot) {
    const Transform& t = c.transform();
    pos = t.TransformPoint(s.center);
    rot = t.rotation();
  }

  static btTransform Pose(Vector3 p, Quaternion q) { return btTransform(Bt(q), Bt(p)); }

  // ---- placement ----------------------------------------------------------------------

  void Detach(ColliderRec& c) {
    if (c.objectInWorld) {
      world.removeCollisionObject(c.object.get());
      c.objectInWorld = false;
    }
    if (c.childIndex >= 0 && c.owner) {
      BodyRec* b = c.owner;
      b->solids.erase(std::remove(b->solids.begin(), b->solids.end(), &c), b->solids.end());
      c.childIndex = -1;
      c.owner = nullptr;
      RebuildCompound(*b);
    }
    c.owner = nullptr;
    c.placed = false;
  }

  void Attach(ColliderRec& c, BodyRec* owner, bool trigger, const ColliderShape& s) {
    c.trigger = trigger;
    c.owner = owner;
    c.layer = c.collider->gameObject().layer();
    if (owner && !trigger) {
      owner->solids.push_back(&c);
      std::sort(owner->solids.begin(), owner->solids.end(),
                [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; });
      c.childIndex = 0;  // real index set by the rebuild
      RebuildCompound(*owner);
      return;
    }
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
    c.pos = p;
    c.rot = q;
    c.placed = true;
    world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.objectInWorld = true;
  }

  // Where a body is in Bullet: its object's origin, or for a controller the capsule's centre
  // (so that the capsule is the body's own shape, not a compound).
  static void BodyPose(const BodyRec& b, Vector3& p, Quaternion& q) {
    const Transform& t = b.go->transform();
    p = b.controller ? t.TransformPoint(b.controller->center) : t.position();
    q = t.rotation();
  }

  // Child placement relative to the body's origin.
  static void RelativePose(const BodyRec& b, const ColliderRec& c, Vector3& p, Quaternion& q) {
    ColliderShape s = c.collider->shape();
    Vector3 wp;
    Quaternion wq;
    ShapePose(*c.collider, s, wp, wq);
    Vector3 bp;
    Quaternion bq;
    BodyPose(b, bp, bq);
    Quaternion inv = Quaternion::Inverse(bq);
    p = inv * (wp - bp);
    q = (inv * wq).normalized();
  }

  static bool AtOrigin(const ColliderRec& c) {
    return c.pos.sqrMagnitude() < 1e-12f && std::fabs(std::fabs(c.rot.w) - 1.0f) < 1e-7f;
  }

  void RebuildCompound(BodyRec& b) {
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
    bool direct = b.solids.size() == 1 && AtOrigin(*b.solids[0]);
    if (direct != b.direct || b.body->getCollisionShape() != (direct ? b.solids[0]->shape.get() : b.compound.get())) {
      b.direct = direct;
      b.body->setCollisionShape(direct ? b.solids[0]->shape.get() : b.compound.get());
    }
    if (b.configured) ApplyMass(b);
    if (b.inWorld) {
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &dispatcher);
      world.updateSingleAabb(b.body.get());
    }
  }

  void ApplyMass(BodyRec& b) {
    btRigidBody& body = *b.body;
    if (b.kinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));
    } else {
      btScalar m = std::max(1e-6f, b.mass);
      btVector3 inertia(0, 0, 0);
      if (!b.solids.empty()) b.body->getCollisionShape()->calculateLocalInertia(m, inertia);
      body.setMassProps(m, inertia);
    }
    // Mass 0 marks a body static in Bullet; ours are kinematic at most, so they keep moving.
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    body.updateInertiaTensor();
  }

  // ---- sync from the scene ------------------------------------------------------------

  void SyncColliders() {
    for (size_t i = 0; i < colliders.size(); ++i) {
      ColliderRec& c = *colliders[i];
      Collider& col = *c.collider;
      ColliderShape s = col.shape();
      ShapeKey key = MakeKey(col, s);
      BodyRec* want = c.controller ? ControllerBody(c) : FindOwner(col.gameObject());
      bool trig = !c.controller && col.isTrigger;
      bool attached = c.objectInWorld || c.childIndex >= 0;
      if (!c.built || !(key == c.key)) {
        Detach(c);
        c.shape = BuildShape(col, s, key.scale);
        if (c.shape) c.shape->setUserPointer(&c);
        c.key = key;
        c.built = true;
        attached = false;
      } else if (attached && (want != c.owner || trig != c.trigger)) {
        Detach(c);
        attached = false;
      }
      if (!c.shape) continue;
      if (!attached) {
        Attach(c, want, trig, s);
        continue;
      }
      int layer = col.gameObject().layer();
      if (c.objectInWorld) {
        if (layer != c.layer) {
          c.layer = layer;
          world.refreshBroadphaseProxy(c.object.get());
        }
        Vector3 p;
        Quaternion q;
        ShapePose(col, s, p, q);
        if (!Same(p, c.pos) || !Same(q, c.rot)) {
          c.object->setWorldTransform(Pose(p, q));
          world.updateSingleAabb(c.object.get());
          c.pos = p;
          c.rot = q;
        }
      } else {
        c.layer = layer;
      }
    }
  }

  void SyncBodies(bool stepping) {
    for (size_t i = 0; i < bodies.size(); ++i) {
      BodyRec& b = *bodies[i];
      Configure(b);
      Transform& t = b.go->transform();
      if (b.rb && b.rb->m_hasMovePosition) {
        t.SetPosition(b.rb->m_movePosition);
        b.rb->m_hasMovePosition = false;
      }
      if (b.rb && b.rb->m_hasMoveRotation) {
        t.SetRotation(b.rb->m_moveRotation);
        b.rb->m_hasMoveRotation = false;
      }
      // Children that moved inside the body.
      for (size_t k = 0; k < b.solids.size(); ++k) {
        ColliderRec& c = *b.solids[k];
        Vector3 p;
        Quaternion q;
        RelativePose(b, c, p, q);
        if (!Same(p, c.pos) || !Same(q, c.rot)) {
          c.pos = p;
          c.rot = q;
          b.compound->updateChildTransform(c.childIndex, Pose(p, q), true);
          if (b.direct != (b.solids.size() == 1 && AtOrigin(c))) RebuildCompound(b);
        }
      }
      Vector3 p;
      Quaternion q;
      BodyPose(b, p, q);
      bool moved = !b.placed || !Same(p, b.pos) || !Same(q, b.rot);
      if (b.controller && stepping) {
        if (b.sweepPlaced && !Same(p, b.sweepFrom)) SweepCarried(b, b.sweepFrom, p, q);
        b.sweepFrom = p;
        b.sweepPlaced = true;
      }
      if (moved) {
        btTransform pose = Pose(p, q);
        btRigidBody& body = *b.body;
        // A kinematic body moves (Bullet derives its velocity from the previous step's pose);
        // a dynamic one is placed there and keeps its velocity.
        if (!b.placed || !b.kinematic) body.setInterpolationWorldTransform(pose);
        body.setWorldTransform(pose);
        if (!b.kinematic) {
          body.updateInertiaTensor();
          body.activate(true);
        }
        if (b.inWorld) world.updateSingleAabb(&body);
        b.pos = p;
        b.rot = q;
        b.placed = true;
      }
      if (!b.inWorld) {
        AddToWorld(b);
      }
      if (b.rb) ApplyPending(b);
    }
  }

  // Reads a body's settings; a change of kind re-enters the world so pairs are re-filtered.
  void Configure(BodyRec& b) {
    bool kin = true, grav = false;
    float mass = 0, drag = 0, adrag = 0;
    int cons = 0;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
    if (Rigidbody* rb = b.rb) {
      CharacterController* cc = b.go->GetComponent<CharacterController>();
      kin = rb->isKinematic || (cc && cc->isActiveAndEnabled());
      grav = rb->useGravity;
      mass = rb->mass;
      drag = rb->drag;
      adrag = rb->angularDrag;
      cons = rb->constraints;
      ccd = rb->collisionDetectionMode;
    }
    if (b.configured && kin == b.kinematic && grav == b.gravity && mass == b.mass && drag == b.drag &&
        adrag == b.angularDrag && cons == b.constraints && ccd == b.ccd && b.go->layer() == b.layer)
      return;
    bool reenter = b.inWorld && (!b.configured || kin != b.kinematic || b.go->layer() != b.layer);
    btRigidBody& body = *b.body;
    if (reenter) {
      world.removeRigidBody(&body);
      b.inWorld = false;
    }
    bool kindChanged = !b.configured || kin != b.kinematic;
    b.kinematic = kin;
    b.gravity = grav;
    b.mass = mass;
    b.drag = drag;
    b.angularDrag = adrag;
    b.constraints = cons;
    b.ccd = ccd;
    b.layer = b.go->layer();
    b.configured = true;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    ApplyMass(b);
    if (kindChanged) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.forceActivationState(kin ? DISABLE_DEACTIVATION : ACTIVE_TAG);
      body.setDeactivationTime(0);
      if (b.rb) {
        b.rb->m_velocity = {};
        b.rb->m_angularVelocity = {};
      }
    }
    body.setFlags(grav ? (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (body.getFlags() | BT_DISABLE_WORLD_GRAVITY));
    body.setGravity(grav && !kin ? Bt(gravity) : btVector3(0, 0, 0));
    // Drag per second as the fraction of speed lost per second.
    body.setDamping(1.0f - std::exp(-std::max(0.0f, drag)), 1.0f - std::exp(-std::max(0.0f, adrag)));
    auto free = [cons](int flag) { return (cons & flag) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(free(kFreezePositionX), free(kFreezePositionY), free(kFreezePositionZ)));
    body.setAngularFactor(btVector3(free(kFreezeRotationX), free(kFreezeRotationY), free(kFreezeRotationZ)));
    if (!kin) {
      body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
      body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    }
    if (ccd != CollisionDetectionMode::Discrete && !b.solids.empty()) {
      btVector3 lo, hi;
      b.body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 ext = hi - lo;
      btScalar smallest = std::max<btScalar>(kMinExtent, ext[ext.minAxis()]);
      body.setCcdMotionThreshold(smallest * 0.5f);
      body.setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
      body.setCcdMotionThreshold(0);
    }
    if (reenter) AddToWorld(b);
  }

  void AddToWorld(BodyRec& b) {
    world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
  }

  void ApplyPending(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (!b.kinematic) {
      bool wake = false;
      if (rb.m_hasSetVelocity) body.setLinearVelocity(Bt(rb.m_setVelocity) * body.getLinearFactor()), wake = true;
      if (rb.m_hasSetAngularVelocity)
        body.setAngularVelocity(Bt(rb.m_setAngularVelocity) * body.getAngularFactor()), wake = true;
      if (rb.m_velocityChange.sqrMagnitude() > 0 || rb.m_angularChange.sqrMagnitude() > 0) {
        body.setLinearVelocity(body.getLinearVelocity() + Bt(rb.m_velocityChange) * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() + Bt(rb.m_angularChange) * body.getAngularFactor());
        wake = true;
      }
      if (rb.m_impulse.sqrMagnitude() > 0 || rb.m_angularImpulse.sqrMagnitude() > 0) {
        body.applyCentralImpulse(Bt(rb.m_impulse));
        body.applyTorqueImpulse(Bt(rb.m_angularImpulse));
        wake = true;
      }
      if (rb.m_force.sqrMagnitude() > 0 || rb.m_torque.sqrMagnitude() > 0) {
        body.applyCentralForce(Bt(rb.m_force));
        body.applyTorque(Bt(rb.m_torque));
        wake = true;
      }
      if (rb.m_sleepRequest) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(ISLAND_SLEEPING);
        rb.m_sleeping = true;
      } else if (wake || rb.m_wakeRequest) {
        body.activate(true);
        rb.m_sleeping = false;
      }
    }
    rb.m_force = rb.m_torque = rb.m_impulse = rb.m_angularImpulse = rb.m_velocityChange = rb.m_angularChange = {};
    rb.m_hasSetVelocity = rb.m_hasSetAngularVelocity = false;
    rb.m_sleepRequest = rb.m_wakeRequest = false;
  }

  void Sync(bool stepping) {
    SyncColliders();
    SyncBodies(stepping);
  }

  // ---- after the step -----------------------------------------------------------------

  void WriteBack() {
    for (size_t i = 0; i < bodies.size(); ++i) {
      BodyRec& b = *bodies[i];
      if (b.kinematic || !b.inWorld || !b.rb) continue;
      btRigidBody& body = *b.body;
      Rigidbody& rb = *b.rb;
      rb.m_sleeping = !body.isActive();
      if (rb.m_sleeping) {
        rb.m_velocity = {};
        rb.m_angularVelocity = {};
        continue;
      }
      const btTransform& tr = body.getWorldTransform();
      Transform& t = b.go->transform();
      t.SetPositionAndRotation(Ev(tr.getOrigin()), Eq(tr.getRotation()));
      b.pos = t.position();
      b.rot = t.rotation();
      rb.m_velocity = Ev(body.getLinearVelocity());
      rb.m_angularVelocity = Ev(body.getAngularVelocity());
    }
  }

  static Vector3 VelocityOf(const btCollisionObject* o) {
    if (o->getUserIndex() != kTagBody) return {};
    return Ev(static_cast<const btRigidBody*>(o)->getLinearVelocity());
  }

  void CollectPairs() {
    triggersNow.clear();
    contactsNow.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(i);
      int count = mf->getNumContacts();
      if (count == 0) continue;
      const btCollisionObject* o0 = mf->getBody0();
      const btCollisionObject* o1 = mf->getBody1();
      bool trigger = IsTriggerObject(o0) || IsTriggerObject(o1);
      if (trigger) {
        for (int k = 0; k < count; ++k) {
          const btManifoldPoint& pt = mf->getContactPoint(k);
          if (pt.getDistance() > kTriggerDepth) continue;
          ColliderRec* c0 = ColliderOf(o0, pt.m_index0);
          ColliderRec* c1 = ColliderOf(o1, pt.m_index1);
          if (!c0 || !c1 || Ignored(c0->layer, c1->layer)) continue;
          triggersNow.push_back({PairKey(c0->serial, c1->serial), c0, c1});
        }
        continue;
      }
      BodyRec* b0 = OwnerOf(o0);
      BodyRec* b1 = OwnerOf(o1);
      // Controllers report their own hits.
      if ((b0 && b0->controller) || (b1 && b1->controller)) continue;
      ContactPair cp{};
      for (int k = 0; k < count && cp.count < 4; ++k) {
        const btManifoldPoint& pt = mf->getContactPoint(k);
        if (pt.getDistance() > kContactOffset) continue;
        ColliderRec* c0 = ColliderOf(o0, pt.m_index0);
        ColliderRec* c1 = ColliderOf(o1, pt.m_index1);
        if (!c0 || !c1 || Ignored(c0->layer, c1->layer)) continue;
        if (!cp.a) {
          cp.a = c0;
          cp.b = c1;
        }
        ContactPoint& p = cp.points[static_cast<size_t>(cp.count++)];
        p.point = Ev(pt.getPositionWorldOnB());
        p.normal = Ev(pt.m_normalWorldOnB);
        p.separation = static_cast<float>(pt.getDistance());
      }
      if (!cp.a) continue;
      uint32_t s0 = b0 ? b0->serial : cp.a->serial;
      uint32_t s1 = b1 ? b1->serial : cp.b->serial;
      cp.key = PairKey(s0, s1);
      cp.relativeVelocity = VelocityOf(o0) - VelocityOf(o1);
      contactsNow.push_back(cp);
    }
    std::sort(triggersNow.begin(), triggersNow.end());
    triggersNow.erase(std::unique(triggersNow.begin(), triggersNow.end(),
                                  [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
                      triggersNow.end());
    // Plain sort (stable_sort would allocate); ties keep the lowest collider pair.
    std::sort(contactsNow.begin(), contactsNow.end(), [](const ContactPair& x, const ContactPair& y) {
      if (x.key != y.key) return x.key < y.key;
      return PairKey(x.a->serial, x.b->serial) < PairKey(y.a->serial, y.b->serial);
    });
    contactsNow.erase(std::unique(contactsNow.begin(), contactsNow.end(),
                                  [](const ContactPair& x, const ContactPair& y) { return x.key == y.key; }),
                      contactsNow.end());

    // New contacts, then new and ended overlaps, each in key order.
    size_t j = 0;
    for (const ContactPair& c : contactsNow) {
      while (j < contacts.size() && contacts[j].key < c.key) ++j;
      if (j < contacts.size() && contacts[j].key == c.key) continue;
      Event& e = events.emplace_back();
      e.kind = EventKind::CollisionEnter;
      e.a = c.a->collider;
      e.b = c.b->collider;
      e.contact = c;
    }
    size_t a = 0, b = 0;
    while (a < triggers.size() || b < triggersNow.size()) {
      if (b == triggersNow.size() || (a < triggers.size() && triggers[a].key < triggersNow[b].key)) {
        PushTrigger(EventKind::TriggerExit, triggers[a++]);
      } else if (a == triggers.size() || triggersNow[b].key < triggers[a].key) {
        PushTrigger(EventKind::TriggerEnter, triggersNow[b++]);
      } else {
        ++a;
        ++b;
      }
    }
    triggers.swap(triggersNow);
    contacts.swap(contactsNow);
  }

  void PushTrigger(EventKind kind, const TriggerPair& p) {
    Event& e = events.emplace_back();
    e.kind = kind;
    e.a = p.a->collider;
    e.b = p.b->collider;
  }

  // ---- callbacks ----------------------------------------------------------------------

  // The collider's object, then its body's object when that is another one.
  template <class Fn>
  static void ForEachReceiver(Collider& c, Fn&& fn) {
    GameObject& go = c.gameObject();
    Rigidbody* rb = c.attachedRigidbody();
    GameObject* bodyGo = rb ? &rb->gameObject() : nullptr;
    Ref<GameObject> keepBody(bodyGo);
    ForEachComponent(go, fn);
    if (bodyGo && bodyGo != &go && keepBody) ForEachComponent(*bodyGo, fn);
  }

  static bool Live(const Ref<Collider>& r) { return r && r->isActiveAndEnabled(); }

  static void DeliverTrigger(bool enter, const Ref<Collider>& self, const Ref<Collider>& other) {
    if (!Live(self) || !Live(other)) return;
    ForEachReceiver(*self, [&](Component& comp) {
      if (!Live(other)) return;
      if (enter) comp.OnTriggerEnter(*other);
      else comp.OnTriggerExit(*other);
    });
  }

  static void DeliverCollision(const Ref<Collider>& self, const Ref<Collider>& other, const ContactPair& cp, bool flip) {
    if (!Live(self) || !Live(other)) return;
    Collision col;
    col.collider = other.get();
    col.rigidbody = other->attachedRigidbody();
    col.relativeVelocity = flip ? -cp.relativeVelocity : cp.relativeVelocity;
    col.contactCount = cp.count;
    for (int i = 0; i < cp.count; ++i) {
      ContactPoint p = cp.points[static_cast<size_t>(i)];
      if (flip) p.normal = -p.normal;
      p.thisCollider = self.get();
      p.otherCollider = other.get();
      col.contacts[static_cast<size_t>(i)] = p;
    }
    ForEachReceiver(*self, [&](Component& comp) {
      if (Live(other)) comp.OnCollisionEnter(col);
    });
  }

  static void DeliverHit(const Ref<Collider>& controller, const Ref<Collider>& other, ControllerColliderHit hit) {
    if (!Live(controller) || !Live(other)) return;
    hit.controller = static_cast<CharacterController*>(controller.get());
    hit.collider = other.get();
    ForEachComponent(controller->gameObject(), [&](Component& comp) {
      if (Live(other)) comp.OnControllerColliderHit(hit);
    });
  }

  void Dispatch() {
    // Callbacks may move, add or remove physics objects; they take effect at the next sync.
    dispatching.swap(events);
    for (const Event& e : dispatching) {
      switch (e.kind) {
        case EventKind::TriggerEnter:
        case EventKind::TriggerExit: {
          bool enter = e.kind == EventKind::TriggerEnter;
          DeliverTrigger(enter, e.a, e.b);
          DeliverTrigger(enter, e.b, e.a);
          break;
        }
        case EventKind::CollisionEnter:
          DeliverCollision(e.a, e.b, e.contact, false);
          DeliverCollision(e.b, e.a, e.contact, true);
          break;
        case EventKind::ControllerHit:
          DeliverHit(e.a, e.b, e.hit);
          break;
      }
    }
    dispatching.clear();
  }

  // ---- sweeps -------------------------------------------------------------------------

  // Solid colliders met by a controller's capsule, nearest first.
  struct SweepHits : btCollisionWorld::ConvexResultCallback {
    const Impl* impl = nullptr;
    const BodyRec* self = nullptr;
    const BodyRec* selfBody = nullptr;  // a Rigidbody on the controller's object
    int layer = 0;
    bool closestOnly = true;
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
      if (owner && (owner == self || owner == selfBody)) return false;
      return !impl->Ignored(layer, LayerOf(o));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRec* c = ColliderOf(r.m_hitCollisionObject, child);
      if (!c || impl->Ignored(layer, c->layer)) return m_closestHitFraction;
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Moving away from something already touched is free.
      if (n.dot(dir) >= 0) return m_closestHitFraction;
      if (closestOnly) {
        count = 1;
        hits[0] = {c, r.m_hitFraction, r.m_hitPointLocal, n};
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
      }
      for (int i = 0; i < count; ++i)
        if (hits[static_cast<size_t>(i)].collider == c) return m_closestHitFraction;
      if (count < static_cast<int>(hits.size())) hits[static_cast<size_t>(count++)] = {c, r.m_hitFraction, r.m_hitPointLocal, n};
      return m_closestHitFraction;
    }
  };

  ColliderRec* ControllerRec(const BodyRec& b) const {
    return b.solids.empty() ? nullptr : b.solids.front();
  }

  void PrepareSweep(SweepHits& cb, const BodyRec& b, btVector3 dir) const {
    cb.impl = this;
    cb.self = &b;
    cb.selfBody = FindOwner(*b.go);
    cb.layer = b.go->layer();
    cb.dir = dir;
  }

  // A controller carried from `from` to `to` reports what it passed through.
  void SweepCarried(BodyRec& b, Vector3 from, Vector3 to, Quaternion rot) {
    ColliderRec* c = ControllerRec(b);
    if (!c || !c->shape) return;
    Vector3 delta = to - from;
    if (delta.sqrMagnitude() < 1e-12f) return;
    SweepHits cb;
    PrepareSweep(cb, b, Bt(delta));
    cb.closestOnly = false;
    Vector3 startCenter = from + rot * c->pos;
    auto* convex = static_cast<btConvexShape*>(c->shape.get());
    world.convexSweepTest(convex, Pose(startCenter, rot), Pose(startCenter + delta, rot), cb);
    std::sort(cb.hits.begin(), cb.hits.begin() + cb.count,
              [](const SweepHits::Hit& x, const SweepHits::Hit& y) { return x.fraction < y.fraction || (x.fraction == y.fraction && x.collider->serial < y.collider->serial); });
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

  int Move(CharacterController& cc, Vector3 motion) {
    Sync(false);
    ColliderRec* c = cc.m_rec;
    BodyRec* b = c ? ControllerBody(*c) : nullptr;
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
    float groundY = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
    auto* convex = static_cast<btConvexShape*>(c->shape.get());
    std::array<ControllerColliderHit, 4> hits{};
    std::array<Ref<Collider>, 4> hitColliders;
    int hitCount = 0;
    for (int iter = 0; iter < 4; ++iter) {
      float len = remaining.magnitude();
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
      float travel = std::max(0.0f, len * static_cast<float>(h.fraction) - std::max(0.0f, cc.skinWidth));
      pos += dir * travel;
      Vector3 n = Ev(h.normal).normalized();
      if (n.y > groundY) cc.m_flags |= kCollidedBelow;
      else if (n.y < -groundY) cc.m_flags |= kCollidedAbove;
      else cc.m_flags |= kCollidedSides;
      if (hitCount < 4) {
        ControllerColliderHit& hit = hits[static_cast<size_t>(hitCount)];
        hit.point = Ev(h.point);
        hit.normal = n;
        hit.moveDirection = moveDir;
        hit.moveLength = (pos - bodyStart).magnitude();
        hitColliders[static_cast<size_t>(hitCount)] = h.collider->collider;
        ++hitCount;
      }
      // Slide: what is left of the motion, without its part into the surface.
      Vector3 left = remaining - dir * travel;
      remaining = left - n * Vector3::Dot(left, n);
    }
    t.SetPosition(start + (pos - bodyStart));
    pos = t.position();
    cc.m_grounded = (cc.m_flags & kCollidedBelow) != 0;
    float dt = Time::deltaTime > 0 ? Time::deltaTime : Time::fixedDeltaTime;
    cc.m_velocity = (pos - start) / dt;
    // The capsule goes there now; the next step does not report this motion again.
    Vector3 p;
    Quaternion q;
    BodyPose(*b, p, q);
    b->body->setWorldTransform(Pose(p, q));
    if (b->inWorld) world.updateSingleAabb(b->body.get());
    b->pos = p;
    b->rot = q;
    b->sweepFrom = p;
    b->sweepPlaced = true;
    Ref<Collider> self(&cc);
    for (int i = 0; i < hitCount; ++i) DeliverHit(self, hitColliders[static_cast<size_t>(i)], hits[static_cast<size_t>(i)]);
    return cc.m_flags;
  }
};

// ---- PhysicsSystem -------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : m(std::make_unique<Impl>()) {}

PhysicsSystem::~PhysicsSystem() {
  for (auto& c : m->colliders) c->collider->m_rec = nullptr;
  for (auto& b : m->bodies)
    if (b->rb) b->rb->m_rec = nullptr;
}

void PhysicsSystem::Register(Collider& c) {
  if (c.m_rec) return;
  c.m_rec = m->AddCollider(c);
}

void PhysicsSystem::Unregister(Collider& c) {
  if (!c.m_rec) return;
  ColliderRec* rec = c.m_rec;
  c.m_rec = nullptr;
  m->RemoveCollider(rec);
}

void PhysicsSystem::Register(Rigidbody& rb) {
  if (rb.m_rec) return;
  rb.m_rec = m->AddBody(&rb, nullptr, rb.gameObject());
}

void PhysicsSystem::Unregister(Rigidbody& rb) {
  if (!rb.m_rec) return;
  BodyRec* rec = rb.m_rec;
  rb.m_rec = nullptr;
  m->RemoveBody(rec);
}

void PhysicsSystem::OnObjectDestroyed(GameObject& go) {
  // Components leave in OnDisable/OnDestroy already; this catches any that did not.
  for (size_t i = m->colliders.size(); i-- > 0;)
    if (&m->colliders[i]->collider->gameObject() == &go) Unregister(*m->colliders[i]->collider);
  for (size_t i = m->bodies.size(); i-- > 0;)
    if (m->bodies[i]->rb && m->bodies[i]->go == &go) Unregister(*m->bodies[i]->rb);
}

void PhysicsSystem::SyncTransforms() { m->Sync(false); }

void PhysicsSystem::FixedStep(float dt) {
  m->Sync(true);
  m->world.stepSimulation(dt, 0);
  m->WriteBack();
  m->CollectPairs();
  m->Dispatch();
}

int PhysicsSystem::Move(CharacterController& cc, Vector3 motion) { return m->Move(cc, motion); }

bool PhysicsSystem::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit, int layerMask,
                            bool hitTriggers) {
  Vector3 dir = direction.normalized();
  if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
  m->Sync(false);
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
      if (cp.getDistance() > 0) return 0;
      const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
      auto* c = static_cast<ColliderRec*>(other->getCollisionShape()->getUserPointer());
      if (!c || !((mask >> c->layer) & 1)) return 0;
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

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  if (GetIgnoreLayerCollision(a, b) == ignore) return;
  auto set = [&](int x, int y) {
    if (ignore) m->ignore[x] |= 1u << y;
    else m->ignore[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  // Pairs are filtered when they form: let every pair form again under the new rule.
  btCollisionObjectArray& objs = m->world.getCollisionObjectArray();
  for (int i = 0; i < objs.size(); ++i) m->world.refreshBroadphaseProxy(objs[i]);
}

bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const { return m->Ignored(a, b); }

Vector3 PhysicsSystem::gravity() const { return m->gravity; }

void PhysicsSystem::SetGravity(Vector3 g) {
  m->gravity = g;
  m->world.setGravity(Bt(g));
  for (auto& b : m->bodies)
    if (b->configured && !b->kinematic && b->gravity) {
      b->body->setGravity(Bt(g));
      b->body->activate(true);
    }
}

int PhysicsSystem::worldObjectCount() const { return m->world.getNumCollisionObjects(); }

}  // namespace engine
