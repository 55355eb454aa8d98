#include "engine/physics/PhysicsInternal.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

namespace {

// The collider's object, then its body's object when that is another one.
template <class Fn>
void ForEachReceiver(Collider& c, Fn&& fn) {
  GameObject& go = c.gameObject();
  Rigidbody* rb = c.attachedRigidbody();
  GameObject* bodyGo = rb ? &rb->gameObject() : nullptr;
  Ref<GameObject> keepBody(bodyGo);
  ForEachComponent(go, fn);
  if (bodyGo && bodyGo != &go && keepBody) ForEachComponent(*bodyGo, fn);
}

}  // namespace

uint32_t PhysicsSystem::Impl::MovedAt(const btCollisionObject* o) const {
  if (o->getUserIndex() == kTagBody) {
    const BodyRec* b = static_cast<const BodyRec*>(o->getUserPointer());
    return Dynamic(b) ? steps : b->movedAt;
  }
  if (const ColliderRec* c = OwnCollider(o)) return c->movedAt;
  return steps;
}

// A pair of objects that have not moved since its last narrow phase keeps its contacts: the
// same poses give the same points, so only the cost is saved (sleeping objects save it too).
// Dynamic bodies move themselves, and their contacts feed the solver: always tested.
void PhysicsSystem::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  const Impl& m = *static_cast<Dispatcher&>(d).impl;
  auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!d.needsCollision(o0, o1)) return;
  // m_internalTmpValue is free for the user: the step of the pair's last test.
  uint32_t tested = static_cast<uint32_t>(pair.m_internalTmpValue);
  if (pair.m_algorithm && tested > 0 && m.MovedAt(o0) < tested && m.MovedAt(o1) < tested) return;
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  pair.m_internalTmpValue = static_cast<int>(m.steps);
}

// Every awake object's bounds go to the broad phase each step, as Bullet does: that keeps its
// tree, and so the order pairs are found in, the same. Bounds of what has not been placed since
// the last step are known already, and are passed on as they are.
void PhysicsSystem::Impl::World::updateAabbs() {
  uint32_t since = impl->steps - 1;  // this step is counted already
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (!o->isActive()) continue;
    if (impl->MovedAt(o) >= since) {
      updateSingleAabb(o);
      continue;
    }
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
    getBroadphase()->setAabb(proxy, lo, hi, getDispatcher());
  }
}

Vector3 PhysicsSystem::Impl::VelocityOf(const btCollisionObject* o) {
  if (o->getUserIndex() != kTagBody) return {};
  return Ev(static_cast<const btRigidBody*>(o)->getLinearVelocity());
}

void PhysicsSystem::Impl::CollectPairs() {
  triggersNow.clear();
  contactsNow.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold& mf = *dispatcher.getManifoldByIndexInternal(i);
    if (mf.getNumContacts() == 0) continue;
    if (IsTriggerObject(mf.getBody0()) || IsTriggerObject(mf.getBody1()))
      CollectTriggerPoints(mf);
    else
      CollectContact(mf);
  }
  SortPairs();
  // New contacts, then new and ended overlaps, each in key order.
  PushContactEvents();
  PushTriggerEvents();
  triggers.swap(triggersNow);
  contacts.swap(contactsNow);
}

// Each touching point of a trigger manifold names a pair of colliders (compound children apart).
void PhysicsSystem::Impl::CollectTriggerPoints(const btPersistentManifold& mf) {
  const btCollisionObject* o0 = mf.getBody0();
  const btCollisionObject* o1 = mf.getBody1();
  int count = mf.getNumContacts();
  for (int k = 0; k < count; ++k) {
    const btManifoldPoint& pt = mf.getContactPoint(k);
    if (pt.getDistance() > kTriggerDepth) continue;
    ColliderRec* c0 = ColliderOf(o0, pt.m_index0);
    ColliderRec* c1 = ColliderOf(o1, pt.m_index1);
    if (!c0 || !c1 || Ignored(c0->layer, c1->layer)) continue;
    triggersNow.push_back({PairKey(c0->serial, c1->serial), c0, c1});
  }
}

// Up to four touching points of a solid manifold, as one pair of bodies (or colliders).
void PhysicsSystem::Impl::CollectContact(const btPersistentManifold& mf) {
  const btCollisionObject* o0 = mf.getBody0();
  const btCollisionObject* o1 = mf.getBody1();
  int count = mf.getNumContacts();
  BodyRec* b0 = OwnerOf(o0);
  BodyRec* b1 = OwnerOf(o1);
  // Controllers report their own hits.
  if ((b0 && b0->controller) || (b1 && b1->controller)) return;
  ContactPair cp{};
  for (int k = 0; k < count && cp.count < 4; ++k) {
    const btManifoldPoint& pt = mf.getContactPoint(k);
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
  if (!cp.a) return;
  uint32_t s0 = b0 ? b0->serial : cp.a->serial;
  uint32_t s1 = b1 ? b1->serial : cp.b->serial;
  cp.key = PairKey(s0, s1);
  cp.relativeVelocity = VelocityOf(o0) - VelocityOf(o1);
  contactsNow.push_back(cp);
}

void PhysicsSystem::Impl::SortPairs() {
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
}

void PhysicsSystem::Impl::PushContactEvents() {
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
}

void PhysicsSystem::Impl::PushTriggerEvents() {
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
}

void PhysicsSystem::Impl::PushTrigger(EventKind kind, const TriggerPair& p) {
  Event& e = events.emplace_back();
  e.kind = kind;
  e.a = p.a->collider;
  e.b = p.b->collider;
}

bool PhysicsSystem::Impl::Live(const Ref<Collider>& r) { return r && r->isActiveAndEnabled(); }

void PhysicsSystem::Impl::DeliverTrigger(bool enter, const Ref<Collider>& self, const Ref<Collider>& other) {
  if (!Live(self) || !Live(other)) return;
  ForEachReceiver(*self, [&](Component& comp) {
    if (!Live(other)) return;
    if (enter)
      comp.OnTriggerEnter(*other);
    else
      comp.OnTriggerExit(*other);
  });
}

void PhysicsSystem::Impl::DeliverCollision(const Ref<Collider>& self, const Ref<Collider>& other, const ContactPair& cp,
                                           bool flip) {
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

void PhysicsSystem::Impl::DeliverHit(const Ref<Collider>& controller, const Ref<Collider>& other,
                                     ControllerColliderHit hit) {
  if (!Live(controller) || !Live(other)) return;
  hit.controller = static_cast<CharacterController*>(controller.get());
  hit.collider = other.get();
  ForEachComponent(controller->gameObject(), [&](Component& comp) {
    if (Live(other)) comp.OnControllerColliderHit(hit);
  });
}

void PhysicsSystem::Impl::Dispatch() {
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
      case EventKind::ControllerHit: DeliverHit(e.a, e.b, e.hit); break;
    }
  }
  dispatching.clear();
}

}  // namespace engine
