/*
 * Keeps the records that tie engine colliders and bodies to Bullet's objects, and finds the record
 * behind an object Bullet reports. An object's user index says whether its user pointer leads to a
 * body or to a free collider; solids of a body have no object of their own in the world and are
 * found through its shape. Records are made and taken apart here, while the sync places them in
 * the world. Game objects lead to their bodies through an index sorted by address, rebuilt when a
 * body with a Rigidbody comes or goes.
 */
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

ColliderRec* PhysicsSystem::Impl::OwnCollider(const btCollisionObject* o) {
  return o->getUserIndex() == kTagCollider ? static_cast<ColliderRec*>(o->getUserPointer()) : nullptr;
}

BodyRec* PhysicsSystem::Impl::OwnerOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kTagBody) return static_cast<BodyRec*>(o->getUserPointer());
  if (ColliderRec* c = OwnCollider(o)) return c->owner;
  return nullptr;
}

// The collider behind a hit on `o`; `child` is the compound child index for a body.
ColliderRec* PhysicsSystem::Impl::ColliderOf(const btCollisionObject* o, int child) {
  if (ColliderRec* c = OwnCollider(o)) return c;
  if (o->getUserIndex() != kTagBody) return nullptr;
  // A body with one collider at its origin carries that collider's shape directly, so the child
  // index means nothing here.
  if (!o->getCollisionShape()->isCompound()) return static_cast<ColliderRec*>(o->getCollisionShape()->getUserPointer());
  auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
  // Sweeps pass -1 when Bullet gives no shape info, and an empty compound has no valid index at
  // all.
  if (child < 0 || child >= compound->getNumChildShapes()) return nullptr;
  return static_cast<ColliderRec*>(compound->getChildShape(child)->getUserPointer());
}

int PhysicsSystem::Impl::LayerOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kTagBody) return static_cast<BodyRec*>(o->getUserPointer())->layer;
  if (ColliderRec* c = OwnCollider(o)) return c->layer;
  return 0;
}

bool PhysicsSystem::Impl::ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
  BodyRec* b0 = OwnerOf(o0);
  BodyRec* b1 = OwnerOf(o1);
  if (!b0 && !b1) return false;  // static scenery never meets itself
  if (b0 == b1) return false;    // parts of one body
  if (Ignored(LayerOf(o0), LayerOf(o1))) return false;
  // Triggers pair even when neither side is dynamic; the first test has already ensured that at
  // least one side has a body.
  if (IsTriggerObject(o0) || IsTriggerObject(o1)) return true;
  return Dynamic(b0) || Dynamic(b1);
}

// Climbs from the object towards the root, so the nearest body wins. The binary search relies on
// the address order set by RebuildBodyIndex.
BodyRec* PhysicsSystem::Impl::FindOwner(const GameObject& go) const {
  for (const GameObject* g = &go; g; g = g->parentObject()) {
    auto it = std::lower_bound(bodyByObject.begin(), bodyByObject.end(), g,
                               [](const auto& e, const GameObject* k) { return e.first < k; });
    if (it != bodyByObject.end() && it->first == g) return it->second;
  }
  return nullptr;
}

void PhysicsSystem::Impl::RebuildBodyIndex() {
  // Colliders cache the owner they found along with this number. Without the increment
  // SyncColliders could reuse a pointer to a removed body.
  ++bodiesVersion;
  bodyByObject.clear();
  // Controller bodies have no Rigidbody and stay out of the index, so FindOwner never returns one.
  for (auto& b : bodies)
    if (b->rb) bodyByObject.emplace_back(b->go, b.get());
  std::sort(bodyByObject.begin(), bodyByObject.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
}

BodyRec* PhysicsSystem::Impl::AddBody(Rigidbody* rb, CharacterController* cc, GameObject& go) {
  auto rec = std::make_unique<BodyRec>();
  rec->rb = rb;
  rec->controller = cc;
  rec->go = &go;
  rec->serial = nextSerial++;
  // Bullet wants a shape from the start; the compound stays empty until colliders attach. Mass is
  // 0 here and is set by ApplyMass once the body is configured.
  rec->compound = std::make_unique<btCompoundShape>(true, 0);
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec->compound.get(), btVector3(0, 0, 0));
  rec->body = std::make_unique<btRigidBody>(info);
  rec->body->setUserIndex(kTagBody);
  // The record is held by a unique_ptr, so this address stays valid when the vector grows.
  rec->body->setUserPointer(rec.get());
  BodyRec* raw = rec.get();
  bodies.push_back(std::move(rec));
  if (rb) RebuildBodyIndex();
  return raw;
}

void PhysicsSystem::Impl::RemoveBody(BodyRec* b) {
  // Must come first: pairs are matched through their colliders' owner, which the steps below
  // clear.
  ForgetPairs(nullptr, b);
  // Its colliders become free; the next sync finds them a new home.
  for (ColliderRec* c : b->solids) {
    // Cleared by hand, since Detach would rebuild the dying body's compound for each collider.
    c->owner = nullptr;
    c->childIndex = -1;
  }
  b->solids.clear();
  // What still names this body as owner are its triggers, which have objects of their own in the
  // world.
  for (auto& c : colliders)
    if (c->owner == b) Detach(*c);
  while (b->compound->getNumChildShapes() > 0) b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
  UnjoinBody(b->body.get());
  if (b->inWorld) world.removeRigidBody(b->body.get());
  // Read now, because the erase below frees the record.
  bool indexed = b->rb != nullptr;
  bodies.erase(std::find_if(bodies.begin(), bodies.end(), [b](const auto& p) { return p.get() == b; }));
  if (indexed) RebuildBodyIndex();
}

ColliderRec* PhysicsSystem::Impl::AddCollider(Collider& c) {
  auto rec = std::make_unique<ColliderRec>();
  rec->collider = &c;
  rec->serial = nextSerial++;
  rec->controller = c.isController();
  ColliderRec* raw = rec.get();
  colliders.push_back(std::move(rec));
  if (raw->controller) {
    controllerObjects.push_back(&c.gameObject());
    // A controller gets a body of its own, found again by ControllerBody. The collider joins it
    // only at the next sync, so its owner stays null until then.
    BodyRec* own = AddBody(nullptr, static_cast<CharacterController*>(&c), c.gameObject());
    raw->owner = nullptr;
    (void)own;
  }
  return raw;
}

BodyRec* PhysicsSystem::Impl::ControllerBody(const ColliderRec& c) const {
  for (auto& b : bodies)
    if (b->controller == c.collider) return b.get();
  return nullptr;
}

void PhysicsSystem::Impl::RemoveCollider(ColliderRec* c) {
  Detach(*c);
  ForgetPairs(c, nullptr);
  if (c->controller) {
    // One entry goes per controller, matching the one added by AddCollider.
    auto it = std::find(controllerObjects.begin(), controllerObjects.end(), &c->collider->gameObject());
    if (it != controllerObjects.end()) controllerObjects.erase(it);
    if (BodyRec* own = ControllerBody(*c)) RemoveBody(own);
  }
  colliders.erase(std::find_if(colliders.begin(), colliders.end(), [c](const auto& p) { return p.get() == c; }));
}

// Drops remembered overlaps of a collider or a body that leaves, without callbacks.
void PhysicsSystem::Impl::ForgetPairs(ColliderRec* c, BodyRec* b) {
  // Without the test of b, forgetting a single collider would also match every free collider, as
  // their owner is null too.
  auto involves = [&](ColliderRec* x) { return x == c || (b && x->owner == b); };
  triggers.erase(std::remove_if(triggers.begin(), triggers.end(),
                                [&](const TriggerPair& p) { return involves(p.a) || involves(p.b); }),
                 triggers.end());
  contacts.erase(std::remove_if(contacts.begin(), contacts.end(),
                                [&](const ContactPair& p) {
                                  // The key holds a body serial in each half: with 5 in the upper
                                  // and 9 in the lower, it matches body 5 and body 9. This finds
                                  // contacts whose colliders have changed owner since.
                                  return involves(p.a) || involves(p.b) ||
                                         (b && (p.key >> 32 == b->serial || (p.key & 0xffffffffu) == b->serial));
                                }),
                 contacts.end());
}

}  // namespace engine
