/*
 * Ties components to the Bullet world and sets the order of a fixed step. A registered component
 * carries an m_rec pointer to its record in the shared Impl, which doubles as the mark that it is
 * registered. Transforms are synced into Bullet before the step and dynamic poses written back
 * after it, so pairs are collected and dispatched with the new poses already in the transforms.
 * Bodies below the kill plane are taken out last.
 */
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace engine {

using namespace physics_detail;

PhysicsSystem::Impl::Impl() {
  filter.impl = this;
  dispatcher.impl = this;
  world.impl = this;
  dispatcher.setNearCallback(&Impl::NearCallback);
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

PhysicsSystem::Impl::~Impl() {
  // Constraints go first, since each refers to two bodies that must still exist while it is
  // removed.
  for (auto& j : joints) Unjoin(*j);
  for (auto& c : colliders)
    if (c->objectInWorld) world.removeCollisionObject(c->object.get());
  for (auto& b : bodies)
    if (b->inWorld) world.removeRigidBody(b->body.get());
}

// ---- PhysicsSystem -------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : m(std::make_unique<Impl>()) {}

PhysicsSystem::~PhysicsSystem() {
  // Components may outlive the system: with m_rec null, a later Unregister returns early instead
  // of reaching a freed record.
  for (auto& j : m->joints) j->joint->m_rec = nullptr;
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
  // Walks backwards because Unregister takes entries out of the list being walked.
  for (size_t i = m->bodies.size(); i-- > 0;)
    if (m->bodies[i]->rb && m->bodies[i]->go == &go) Unregister(*m->bodies[i]->rb);
}

// False leaves the controllers' sweep start alone, so a sync between steps does not use up the
// carried motion the next step must sweep.
void PhysicsSystem::SyncTransforms() { m->Sync(false); }

void PhysicsSystem::FixedStep(float dt) {
  m->Sync(true);
  // Joints need both bodies already in the world, which the sync above sees to.
  m->SyncJoints();
  m->SkipUnreachableSweeps();
  ++m->steps;
  // Zero substeps makes Bullet take one step of exactly dt, with no accumulator or interpolation.
  m->world.stepSimulation(dt, 0);
  m->WriteBack();
  m->CollectPairs();
  m->Dispatch();
  m->TakeOutFallen();
}

void PhysicsSystem::SetKillPlane(float y, void (*fell)(GameObject&)) {
  m->hasKillPlane = true;
  m->killY = y;
  m->fellOut = fell;
}

void PhysicsSystem::ClearKillPlane() {
  m->hasKillPlane = false;
  m->fellOut = nullptr;
}

// Bounds from the step's start are enough: a body falls a few centimetres in a step.
void PhysicsSystem::Impl::TakeOutFallen() {
  if (!hasKillPlane) return;
  fellBelow.clear();
  for (const auto& rec : bodies) {
    const BodyRec& b = *rec;
    // The top of the bounds must be below the plane: with killY at -10, a body spanning -10.5 to
    // -9.5 stays.
    if (b.rb && !b.kinematic && b.inWorld && b.body->getBroadphaseHandle()->m_aabbMax.y() < killY)
      fellBelow.emplace_back(b.go);
  }
  // Deactivating takes a body out at once: done after the walk over the bodies.
  for (const Ref<GameObject>& ref : fellBelow) {
    if (fellOut)
      if (GameObject* go = ref.get()) fellOut(*go);
    // Looked up again because the callback may have destroyed the object.
    if (GameObject* go = ref.get())
      if (go->activeSelf()) go->SetActive(false);
  }
  fellBelow.clear();
}

int PhysicsSystem::Move(CharacterController& cc, Vector3 motion) { return m->Move(cc, motion); }

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  if (GetIgnoreLayerCollision(a, b) == ignore) return;
  // Both directions are kept in step: layers 3 and 5 set bit 5 in ignore[3] and bit 3 in
  // ignore[5].
  auto set = [&](int x, int y) {
    if (ignore)
      m->ignore[x] |= 1u << y;
    else
      m->ignore[x] &= ~(1u << y);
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
  // Bullet's world setter passes over sleeping bodies, so each dynamic body that uses gravity is
  // set and woken here.
  for (auto& b : m->bodies)
    if (b->configured && !b->kinematic && b->gravity) {
      b->body->setGravity(Bt(g));
      b->body->activate(true);
    }
}

int PhysicsSystem::worldObjectCount() const { return m->world.getNumCollisionObjects(); }

}  // namespace engine
