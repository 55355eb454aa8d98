#pragma once
#include "engine/core/Component.h"

namespace engine {

namespace physics_detail {
struct BodyRec;
}

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Flags for Rigidbody::constraints, on world axes.
enum RigidbodyConstraints : int {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// A body moved by the physics step. Its colliders are those on its object and on children
// without a body of their own. Settings are plain fields, read at every fixed step, so they
// can change at run time (kinematic on and off, constraints, mass). The centre of mass is the
// object's origin. Forces and impulses are kept until the next fixed step applies them; a
// kinematic body ignores them and follows its transform instead.
class Rigidbody : public Component {
  ENGINE_COMPONENT(Rigidbody)
 public:
  float mass = 1.0f;
  float drag = 0.0f;  // per second
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  int constraints = kFreezeNone;  // RigidbodyConstraints flags
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

  Vector3 velocity() const { return m_velocity; }
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const { return m_angularVelocity; }  // radians per second
  void SetAngularVelocity(Vector3 w);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // Moves the body at the next fixed step (a kinematic body sweeps there, pushing others).
  void MovePosition(Vector3 worldPosition);
  void MoveRotation(Quaternion worldRotation);

  bool IsSleeping() const { return m_sleeping; }
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;
  void Accumulate(Vector3 linear, Vector3 angular, ForceMode mode);

  physics_detail::BodyRec* m_rec = nullptr;
  Vector3 m_velocity;
  Vector3 m_angularVelocity;
  bool m_sleeping = false;
  // Waiting for the next fixed step.
  Vector3 m_force, m_torque;                  // for one step
  Vector3 m_impulse, m_angularImpulse;        // momentum
  Vector3 m_velocityChange, m_angularChange;  // independent of mass
  Vector3 m_setVelocity, m_setAngularVelocity;
  Vector3 m_movePosition;
  Quaternion m_moveRotation;
  bool m_hasSetVelocity = false, m_hasSetAngularVelocity = false;
  bool m_hasMovePosition = false, m_hasMoveRotation = false;
  bool m_sleepRequest = false, m_wakeRequest = false;
  bool m_pending = false;  // any of the above (but the moves) waits for the step
};

}  // namespace engine
