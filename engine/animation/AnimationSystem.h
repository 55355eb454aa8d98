#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/System.h"

namespace engine {

class Animator;

// Steps every enabled animator once per frame, after routines and before tweens and timers,
// with the frame's game time.
class AnimationSystem : public System {
 public:
  void LateSystems() override;
  SystemOrder order() const override { return SystemOrder::Animation; }

  void Add(Animator& a);
  void Remove(Animator& a);
  size_t count() const { return m_animators.size(); }

 private:
  std::vector<Animator*> m_animators;
};

}  // namespace engine
