#pragma once
#include "engine/core/Component.h"

namespace engine {

class Rigidbody;

// Joins the body on its object to `connectedBody` at `anchor` (a point in this object's own
// space), like a shoulder or a neck: the bodies keep that point together, `axis` (in this
// object's space) may twist by up to `twistLimit` degrees and swing by up to `swingLimit`
// degrees either way. A kinematic side leads and the dynamic side hangs from it; between two
// kinematic bodies the joint rests. The two bodies do not collide with each other.
class CharacterJoint : public Component {
  ENGINE_COMPONENT(CharacterJoint)
 public:
  Ref<Rigidbody> connectedBody;
  Vector3 anchor;
  Vector3 axis{0, 1, 0};
  float swingLimit = 45;
  float twistLimit = 20;

  // True while the joint holds its bodies together in the physics world.
  bool IsJoined() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;
  void* m_rec = nullptr;
};

}  // namespace engine
