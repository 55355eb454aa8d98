#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

using namespace physics_detail;

void PhysicsSystem::Impl::SyncColliders() {
  for (size_t i = 0; i < colliders.size(); ++i) {
    ColliderRec& c = *colliders[i];
    Collider& col = *c.collider;
    ColliderShape s = col.shape();
    // An unchanged pose version means the same world pose, scale and parents as last time.
    uint32_t version = col.transform().poseVersion();
    bool still = c.built && version == c.poseVersion;
    c.poseVersion = version;
    ShapeKey key = MakeKey(s, still ? c.key.scale : col.transform().lossyScale());
    BodyRec* want;
    if (c.controller) {
      want = ControllerBody(c);
    } else if (still && c.bodiesVersion == bodiesVersion) {
      want = c.found;
    } else {
      want = c.found = FindOwner(col.gameObject());
      c.bodiesVersion = bodiesVersion;
    }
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
      if (still) continue;
      Vector3 p;
      Quaternion q;
      ShapePose(col, s, p, q);
      if (!Same(p, c.pos) || !Same(q, c.rot)) {
        c.object->setWorldTransform(Pose(p, q));
        world.updateSingleAabb(c.object.get());
        c.pos = p;
        c.rot = q;
        c.movedAt = steps;
      }
    } else {
      c.layer = layer;
    }
  }
}

void PhysicsSystem::Impl::SyncBodies(bool stepping) {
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
    uint32_t version = t.poseVersion();
    // Nothing below the body nor the body itself moved: every placement stands as it was.
    bool still = b.placed && version == b.poseVersion && (!b.controller || Same(b.controller->center, b.center));
    // Children that moved inside the body.
    for (size_t k = 0; k < b.solids.size(); ++k) {
      ColliderRec& c = *b.solids[k];
      uint32_t childVersion = c.collider->transform().poseVersion();
      if (still && childVersion == c.relativeVersion) continue;
      c.relativeVersion = childVersion;
      Vector3 p;
      Quaternion q;
      RelativePose(b, c, p, q);
      if (!Same(p, c.pos) || !Same(q, c.rot)) {
        c.pos = p;
        c.rot = q;
        b.compound->updateChildTransform(c.childIndex, Pose(p, q), true);
        b.movedAt = steps;
        if (b.direct != (b.solids.size() == 1 && AtOrigin(c))) RebuildCompound(b);
      }
    }
    Vector3 p = b.pos;
    Quaternion q = b.rot;
    if (!still) BodyPose(b, p, q);
    bool moved = !b.placed || !Same(p, b.pos) || !Same(q, b.rot);
    if (b.controller) b.center = b.controller->center;
    b.poseVersion = version;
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
      b.movedAt = steps;
    }
    if (!b.inWorld) {
      AddToWorld(b);
    }
    if (b.rb) ApplyPending(b);
  }
}

// Reads a body's settings; a change of kind re-enters the world so pairs are re-filtered.
void PhysicsSystem::Impl::Configure(BodyRec& b) {
  bool kin = true, grav = false;
  float mass = 0, drag = 0, adrag = 0;
  int cons = 0;
  CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
  if (Rigidbody* rb = b.rb) {
    kin = rb->isKinematic;
    // The look-up only when it can matter: most bodies are kinematic, and an enabled controller
    // of an active object is registered.
    if (!kin && std::find(controllerObjects.begin(), controllerObjects.end(), b.go) != controllerObjects.end()) {
      CharacterController* cc = b.go->GetComponent<CharacterController>();
      kin = cc && cc->isActiveAndEnabled();
    }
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
  b.movedAt = steps;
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
    b.ccdThreshold = smallest * 0.5f;
    body.setCcdSweptSphereRadius(smallest * 0.4f);
  } else {
    b.ccdThreshold = 0;
  }
  body.setCcdMotionThreshold(b.ccdThreshold);
  if (reenter) AddToWorld(b);
}

void PhysicsSystem::Impl::AddToWorld(BodyRec& b) {
  world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
  b.inWorld = true;
}

void PhysicsSystem::Impl::ApplyPending(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  if (!rb.m_pending) return;  // most bodies, most steps
  rb.m_pending = false;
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

void PhysicsSystem::Impl::Sync(bool stepping) {
  SyncColliders();
  SyncBodies(stepping);
}

// A dynamic body that has fallen below everything else and still falls meets nothing this
// step, so its swept tests (continuous collision, predictive contacts) would find nothing:
// they are left out. Other fallen bodies are not counted, so these may pass through each other.
void PhysicsSystem::Impl::SkipUnreachableSweeps() {
  // The two lowest bottoms of what can still be met, so each body is compared without itself.
  btScalar low = BT_LARGE_FLOAT, second = BT_LARGE_FLOAT;
  const btCollisionObject* lowest = nullptr;
  const btCollisionObjectArray& objs = world.getCollisionObjectArray();
  for (int i = 0; i < objs.size(); ++i) {
    const btCollisionObject* o = objs[i];
    if (o->getUserIndex() == kTagBody && static_cast<const BodyRec*>(o->getUserPointer())->fallen) continue;
    btScalar y = o->getBroadphaseHandle()->m_aabbMin.y();
    if (y < low) {
      second = low;
      low = y;
      lowest = o;
    } else if (y < second) {
      second = y;
    }
  }
  // Room for what a step may add: the fall itself, and a push from another fallen body.
  constexpr btScalar kSpare = 1.0f;
  for (auto& rec : bodies) {
    BodyRec& b = *rec;
    if (!b.inWorld || b.kinematic) {
      b.fallen = false;
      continue;
    }
    btRigidBody& body = *b.body;
    b.fallen = false;
    if (gravity.y <= 0 && body.getLinearVelocity().y() < 0) {
      if (b.boundAt != b.movedAt) {
        body.getCollisionShape()->getBoundingSphere(b.boundCenter, b.boundRadius);
        b.boundAt = b.movedAt;
      }
      btScalar top = (body.getWorldTransform() * b.boundCenter).y() + b.boundRadius + kSpare;
      b.fallen = top < (&body == lowest ? second : low);
    }
    btScalar want = b.fallen ? 0 : b.ccdThreshold;
    if (body.getCcdMotionThreshold() != want) body.setCcdMotionThreshold(want);
  }
}

// Taken again only when the parent moved (or went and another came at its address).
const PhysicsSystem::Impl::ParentInverse& PhysicsSystem::Impl::InverseOf(const Transform& parent) {
  const uint32_t version = parent.poseVersion();
  ParentInverse* slot = nullptr;
  for (ParentInverse& p : parentInverses) {
    if (p.parent.get() == &parent) {
      slot = &p;
      break;
    }
  }
  if (!slot) {
    slot = &parentInverses.emplace_back();
    slot->parent = const_cast<Transform*>(&parent);
    slot->version = version + 1;  // not taken yet
  }
  if (slot->version != version) {
    slot->version = version;
    slot->toParent = parent.worldToLocalMatrix();
    slot->toParentRotation = Quaternion::Inverse(parent.rotation());
  }
  slot->used = true;
  return *slot;
}

void PhysicsSystem::Impl::WriteBack() {
  // Pieces of one thing share a parent: its inverse is taken once while it stays where it is,
  // and the poses are set with the same maths as Transform::SetPositionAndRotation.
  for (ParentInverse& p : parentInverses) p.used = false;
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
    Vector3 p = Ev(tr.getOrigin());
    Quaternion q = Eq(tr.getRotation());
    if (const Transform* up = t.parent()) {
      const ParentInverse& inv = InverseOf(*up);
      t.SetLocalPosition(inv.toParent.MultiplyPoint3x4(p));
      t.SetLocalRotation(inv.toParentRotation * q);
    } else {
      t.SetPositionAndRotation(p, q);
    }
    b.pos = t.position();
    b.rot = t.rotation();
    b.poseVersion = t.poseVersion();
    rb.m_velocity = Ev(body.getLinearVelocity());
    rb.m_angularVelocity = Ev(body.getAngularVelocity());
  }
  // Parents no body was written under this step are forgotten.
  std::erase_if(parentInverses, [](const ParentInverse& p) { return !p.used; });
}

}  // namespace engine
