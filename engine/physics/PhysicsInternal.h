#pragma once
// Inside the physics system, shared by the engine/physics sources only (Bullet inside): the
// records behind colliders and bodies, and the world that PhysicsSystem runs. Each concern is
// a file of its own: registration and lookups (PhysicsRegistry.cpp), shapes and placement
// (PhysicsShapes.cpp), sync from the scene and write-back (PhysicsSync.cpp), contact and
// trigger events (PhysicsContacts.cpp), controller sweeps (PhysicsSweeps.cpp), queries
// (PhysicsQueries.cpp).
#include <btBulletDynamicsCommon.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace physics_detail {

struct BodyRec;

// The exact shape parameters a Bullet shape was built from; a change rebuilds it.
struct ShapeKey {
  ColliderShape::Kind kind = ColliderShape::Kind::Box;
  // Twelve floats in a row (compared four at a time below).
  Vector3 center, size, scale;
  float radius = 0, height = 0, pointSum = 0;
  int axis = 0;
  const void* points = nullptr;
  size_t pointCount = 0;

  // Every collider's key is compared every step. The floats compare as floats (-0 equals 0,
  // NaN equals nothing), lane by lane where SSE is there.
  bool operator==(const ShapeKey& o) const {
    if (kind != o.kind || axis != o.axis || points != o.points || pointCount != o.pointCount) return false;
#if defined(__SSE2__)
    const float* a = &center.x;
    const float* b = &o.center.x;
    const __m128 eq = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(_mm_loadu_ps(a), _mm_loadu_ps(b)),
                                            _mm_cmpeq_ps(_mm_loadu_ps(a + 4), _mm_loadu_ps(b + 4))),
                                 _mm_cmpeq_ps(_mm_loadu_ps(a + 8), _mm_loadu_ps(b + 8)));
    return _mm_movemask_ps(eq) == 0xf;
#else
    auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    return same(center, o.center) && same(size, o.size) && same(scale, o.scale) && radius == o.radius &&
           height == o.height && pointSum == o.pointSum;
#endif
  }
};
static_assert(offsetof(ShapeKey, pointSum) - offsetof(ShapeKey, center) == 11 * sizeof(float),
              "the key's floats must lie in a row");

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
  uint32_t movedAt = 0;  // the step count when its own object was last placed
  // Its transform's pose version when last synced, and the body it found then: a pose that did
  // not change (nor its parents, nor the set of bodies) places it as before.
  uint32_t poseVersion = 0;
  uint32_t bodiesVersion = 0;
  BodyRec* found = nullptr;
  uint32_t relativeVersion = 0;  // its pose version when its placement in the body was taken
};

struct BodyRec {
  Rigidbody* rb = nullptr;                    // null for a controller's own body
  CharacterController* controller = nullptr;  // set for a controller's own body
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
  uint32_t movedAt = 0;  // the step count when it was last placed, reshaped or reconfigured
  uint32_t poseVersion = 0;  // its transform's pose version at `pos` and `rot`
  Vector3 center;            // a controller's centre at `pos`
  float ccdThreshold = 0;     // the motion that starts swept tests, as configured
  bool fallen = false;        // below everything else and falling: nothing left to meet
  // The shape's bounding sphere, taken at the step `boundAt` (a reshape stamps `movedAt`).
  btVector3 boundCenter{0, 0, 0};
  btScalar boundRadius = 0;
  uint32_t boundAt = UINT32_MAX;
};

// A joint and the Bullet constraint made for it while both of its bodies are dynamic.
struct JointRec {
  CharacterJoint* joint = nullptr;
  std::unique_ptr<btConeTwistConstraint> constraint;
  btRigidBody* a = nullptr;  // the bodies the constraint was made between
  btRigidBody* b = nullptr;
  // The body on the joint's object, looked up again only when a body came or went.
  Ref<Rigidbody> own;
  uint32_t ownAt = 0;
};

inline constexpr int kTagBody = 1;
inline constexpr int kTagCollider = 2;
inline constexpr float kTriggerDepth = 0.0f;    // a trigger overlaps once shapes touch
inline constexpr float kContactOffset = 0.01f;  // solids touch within this gap
inline constexpr float kMinExtent = 1e-3f;

inline btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 Ev(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline Quaternion Eq(const btQuaternion& q) {
  return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}
inline bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool Same(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
inline Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

inline bool IsTriggerObject(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

inline uint64_t PairKey(uint32_t a, uint32_t b) {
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
  ContactPair contact;        // CollisionEnter
  ControllerColliderHit hit;  // ControllerHit; pointers re-read from the refs
};

// Calls `fn` on every component of `go`, surviving callbacks that add, remove or destroy.
template <class Fn>
void ForEachComponent(GameObject& go, Fn&& fn) {
  Ref<GameObject> keep(&go);
  for (size_t i = 1; keep && i < go.components().size(); ++i) fn(*go.components()[i]);
}

}  // namespace physics_detail

using physics_detail::BodyRec;
using physics_detail::ColliderRec;
using physics_detail::ContactPair;
using physics_detail::Event;
using physics_detail::EventKind;
using physics_detail::JointRec;
using physics_detail::ShapeKey;
using physics_detail::TriggerPair;

struct PhysicsSystem::Impl {
  btDefaultCollisionConfiguration config;
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    Impl* impl = nullptr;
  } dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  struct World : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    Impl* impl = nullptr;
    void updateAabbs() override;
  } world{&dispatcher, &broadphase, &solver, &config};

  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return impl->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  } filter;

  std::vector<std::unique_ptr<ColliderRec>> colliders;  // registration order
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<JointRec>> joints;
  std::vector<std::pair<const GameObject*, BodyRec*>> bodyByObject;  // rigid bodies, sorted for lookup
  std::vector<const GameObject*> controllerObjects;                  // objects with a registered character controller
  uint32_t nextSerial = 1;
  uint32_t bodiesVersion = 1;  // changes whenever a rigid body comes or goes
  // Fixed steps begun; what is placed now is first seen by the next step's narrow phase.
  uint32_t steps = 0;
  uint32_t ignore[32] = {};

  // The inverses of the parents that dynamic bodies were written back under, each at the pose
  // version it was taken at: pieces of a thing that lies still share one for many steps.
  struct ParentInverse {
    Ref<Transform> parent;
    uint32_t version = 0;
    Matrix4x4 toParent;
    Quaternion toParentRotation;
    bool used = false;
  };
  std::vector<ParentInverse> parentInverses;
  const ParentInverse& InverseOf(const Transform& parent);

  std::vector<TriggerPair> triggers, triggersNow;
  std::vector<ContactPair> contacts, contactsNow;
  std::vector<Event> events, dispatching;
  Vector3 gravity{0, -9.81f, 0};
  // Dynamic bodies wholly below this height leave the world after the step (none when unset).
  bool hasKillPlane = false;
  float killY = 0;
  void (*fellOut)(GameObject&) = nullptr;
  std::vector<Ref<GameObject>> fellBelow;
  void TakeOutFallen();
  Impl();
  ~Impl();

  // lookups and registration (PhysicsRegistry.cpp)
  static ColliderRec* OwnCollider(const btCollisionObject* o);
  static BodyRec* OwnerOf(const btCollisionObject* o);
  static ColliderRec* ColliderOf(const btCollisionObject* o, int child);
  static int LayerOf(const btCollisionObject* o);
  bool Ignored(int a, int b) const { return a >= 0 && a < 32 && b >= 0 && b < 32 && ((ignore[a] >> b) & 1u); }
  static bool Dynamic(const BodyRec* b) { return b && !b->kinematic; }
  // The step count when `o` was last placed; the current count for an object that moves itself.
  uint32_t MovedAt(const btCollisionObject* o) const;
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
  bool ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const;
  BodyRec* FindOwner(const GameObject& go) const;
  void RebuildBodyIndex();
  BodyRec* AddBody(Rigidbody* rb, CharacterController* cc, GameObject& go);
  void RemoveBody(BodyRec* b);
  ColliderRec* AddCollider(Collider& c);
  BodyRec* ControllerBody(const ColliderRec& c) const;
  void RemoveCollider(ColliderRec* c);
  void ForgetPairs(ColliderRec* c, BodyRec* b);

  // shapes and placement (PhysicsShapes.cpp)
  static ShapeKey MakeKey(const ColliderShape& s, Vector3 scale);
  static std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, const ColliderShape& s, Vector3 scale);
  static void ShapePose(const Collider& c, const ColliderShape& s, Vector3& pos, Quaternion& rot);
  static btTransform Pose(Vector3 p, Quaternion q) { return btTransform(physics_detail::Bt(q), physics_detail::Bt(p)); }
  void Detach(ColliderRec& c);
  void Attach(ColliderRec& c, BodyRec* owner, bool trigger, const ColliderShape& s);
  static void BodyPose(const BodyRec& b, Vector3& p, Quaternion& q);
  static void RelativePose(const BodyRec& b, const ColliderRec& c, Vector3& p, Quaternion& q);
  static bool AtOrigin(const ColliderRec& c);
  void RebuildCompound(BodyRec& b);
  void ApplyMass(BodyRec& b);

  // sync from the scene, and back after the step (PhysicsSync.cpp)
  void SyncColliders();
  void SyncBodies(bool stepping);
  void Configure(BodyRec& b);
  void AddToWorld(BodyRec& b);
  void ApplyPending(BodyRec& b);
  void Sync(bool stepping);
  void WriteBack();
  void SkipUnreachableSweeps();

  // contacts, triggers and their callbacks (PhysicsContacts.cpp)
  static Vector3 VelocityOf(const btCollisionObject* o);
  void CollectPairs();
  void CollectTriggerPoints(const btPersistentManifold& mf);
  void CollectContact(const btPersistentManifold& mf);
  void SortPairs();
  void PushContactEvents();
  void PushTriggerEvents();
  void PushTrigger(EventKind kind, const TriggerPair& p);
  static bool Live(const Ref<Collider>& r);
  static void DeliverTrigger(bool enter, const Ref<Collider>& self, const Ref<Collider>& other);
  static void DeliverCollision(const Ref<Collider>& self, const Ref<Collider>& other, const ContactPair& cp, bool flip);
  static void DeliverHit(const Ref<Collider>& controller, const Ref<Collider>& other, ControllerColliderHit hit);
  void Dispatch();

  // joints (PhysicsJoints.cpp)
  void SyncJoints();
  void Unjoin(JointRec& j);
  void UnjoinBody(const btRigidBody* body);

  // character controller sweeps (PhysicsSweeps.cpp)
  struct SweepHits;
  ColliderRec* ControllerRec(const BodyRec& b) const;
  void PrepareSweep(SweepHits& cb, const BodyRec& b, btVector3 dir) const;
  void SweepCarried(BodyRec& b, Vector3 from, Vector3 to, Quaternion rot);
  int Move(CharacterController& cc, Vector3 motion);
};

}  // namespace engine
