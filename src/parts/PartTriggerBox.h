#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "src/parts/PartBase.h"

namespace engine {
class Animator;
}

// A gift box: its floor sensor opens it, touching the box itself hides it.
class PartTriggerBox : public PartBase {
  ENGINE_COMPONENT(PartTriggerBox)
 public:
  void SetData(const PartTriggerBoxConfig& config);
  void Init() override;
  void TriggerFloor(engine::Collider& other) override;
  void TriggerEnter(engine::Collider& other) override;

  // The current local position of the child "trigger".
  engine::Vector3 TriggerPos() const;

  engine::Animator* animator() const { return m_animator.get(); }

 private:
  engine::Vector3 m_triggerPos;
  engine::Ref<engine::GameObject> m_target;
  engine::Ref<engine::GameObject> m_trigger;
  engine::Ref<engine::Animator> m_animator;
};
