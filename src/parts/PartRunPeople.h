#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "src/parts/PartBase.h"

namespace engine {
class Animator;
}

// A bystander who falls over when the player runs into them.
class PartRunPeople : public PartBase {
  ENGINE_COMPONENT(PartRunPeople)
 public:
  engine::Vector3 m_triggerPos;
  engine::Vector3 m_targetPos;

  void Init() override;
  void TriggerEnter(engine::Collider& other) override;
  // The runner's start cue: run off along -z after the template's lead-in.
  void OnActive();

  engine::Vector3 TriggerPos() const;
  engine::Vector3 TargetPos() const;
  engine::Animator* animator() const { return m_animator.get(); }

 private:
  engine::Ref<engine::GameObject> m_target;
  engine::Ref<engine::GameObject> m_trigger;
  engine::Ref<engine::Animator> m_animator;
};
