/*
 * Keeps a list of enabled animators and ticks them each frame; each animator stores its own list
 * index, so adding twice is harmless and removal needs no search.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"

namespace engine {

void AnimationSystem::Add(Animator& a) {
  if (a.m_systemIndex >= 0) return;
  a.m_systemIndex = static_cast<int>(m_animators.size());
  m_animators.push_back(&a);
}

// Moves the last animator into the gap, so tick order can change. The index is reset last, which
// also works when the removed one is itself last.
void AnimationSystem::Remove(Animator& a) {
  int i = a.m_systemIndex;
  if (i < 0 || i >= static_cast<int>(m_animators.size()) || m_animators[static_cast<size_t>(i)] != &a) return;
  Animator* last = m_animators.back();
  m_animators[static_cast<size_t>(i)] = last;
  last->m_systemIndex = i;
  m_animators.pop_back();
  a.m_systemIndex = -1;
}

void AnimationSystem::LateSystems() {
  // Ticking calls no game code, so the list cannot change underneath.
  for (Animator* a : m_animators)
    if (a->enabled()) a->Tick(Time::deltaTime);
}

}  // namespace engine
