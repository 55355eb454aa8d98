// Joints: a cone-twist constraint per CharacterJoint, made when both of its bodies are in the
// world and dropped when either leaves it (or goes away), before Bullet could step a
// constraint whose body is gone.
#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// A rotation that turns +x (Bullet's twist axis) onto `axis`.
btQuaternion TwistFrame(const btVector3& axis) {
  btVector3 x(1, 0, 0);
  btVector3 a = axis.length2() > 1e-8f ? axis.normalized() : btVector3(0, 1, 0);
  btScalar d = x.dot(a);
  if (d > 0.99999f) return btQuaternion::getIdentity();
  if (d < -0.99999f) return btQuaternion(btVector3(0, 0, 1), SIMD_PI);
  return btQuaternion(x.cross(a).normalized(), btAcos(d));
}

}  // namespace

void PhysicsSystem::Register(CharacterJoint& j) {
  if (j.m_rec) return;
  auto rec = std::make_unique<JointRec>();
  rec->joint = &j;
  j.m_rec = rec.get();
  m->joints.push_back(std::move(rec));
}

void PhysicsSystem::Unregister(CharacterJoint& j) {
  auto* rec = static_cast<JointRec*>(j.m_rec);
  if (!rec) return;
  j.m_rec = nullptr;
  m->Unjoin(*rec);
  std::erase_if(m->joints, [rec](const auto& p) { return p.get() == rec; });
}

bool PhysicsSystem::IsJoined(const CharacterJoint& j) const {
  auto* rec = static_cast<const JointRec*>(j.m_rec);
  return rec && rec->constraint;
}

void PhysicsSystem::Impl::Unjoin(JointRec& j) {
  if (!j.constraint) return;
  world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
}

void PhysicsSystem::Impl::UnjoinBody(const btRigidBody* body) {
  if (!body) return;
  for (auto& j : joints)
    if (j->a == body || j->b == body) Unjoin(*j);
}

void PhysicsSystem::Impl::SyncJoints() {
  for (auto& jp : joints) {
    JointRec& j = *jp;
    CharacterJoint& joint = *j.joint;
    if (j.ownAt != bodiesVersion) {
      j.own = joint.gameObject().GetComponent<Rigidbody>();
      j.ownAt = bodiesVersion;
    }
    Rigidbody* own = j.own.get();
    Rigidbody* other = joint.connectedBody.get();
    BodyRec* a = own && own->isActiveAndEnabled() ? FindOwner(joint.gameObject()) : nullptr;
    BodyRec* b = other && other->isActiveAndEnabled() ? FindOwner(other->gameObject()) : nullptr;
    auto usable = [](const BodyRec* r) { return r && r->rb && r->body && r->inWorld; };
    // A kinematic side leads: the dynamic side hangs from it.
    bool wanted =
        a && b && a != b && usable(a) && usable(b) && (!a->kinematic || !b->kinematic) && joint.isActiveAndEnabled();
    if (j.constraint && (!wanted || j.a != a->body.get() || j.b != b->body.get())) Unjoin(j);
    if (!wanted || j.constraint) continue;

    // The joint's frame in the world: at the anchor, twisting about the axis. Bodies have
    // their centre of mass at their object's origin, so a body's pose is its object's.
    const Transform& t = joint.transform();
    btTransform frame(Bt(t.rotation()) * TwistFrame(Bt(joint.axis)), Bt(t.TransformPoint(joint.anchor)));
    btRigidBody& ra = *a->body;
    btRigidBody& rb = *b->body;
    btTransform inA = ra.getWorldTransform().inverse() * frame;
    btTransform inB = rb.getWorldTransform().inverse() * frame;
    j.constraint = std::make_unique<btConeTwistConstraint>(ra, rb, inA, inB);
    float swing = std::clamp(joint.swingLimit, 0.0f, 180.0f) * kDegToRad;
    float twist = std::clamp(joint.twistLimit, 0.0f, 180.0f) * kDegToRad;
    j.constraint->setLimit(swing, swing, twist, 0.9f, 0.3f, 1.0f);
    j.a = &ra;
    j.b = &rb;
    world.addConstraint(j.constraint.get(), /*disableCollisionsBetweenLinkedBodies=*/true);
    ra.activate(true);
    rb.activate(true);
  }
}

}  // namespace engine
