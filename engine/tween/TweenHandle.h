#pragma once
#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"

namespace engine {

class Object;

enum class LoopType {
  Restart,  // every loop runs from the start value again
  Yoyo,     // every other loop runs backwards
};

// Names one running tween or sequence. Serials are never reused, so a handle kept after its
// tween ended (or after its world went away) simply reads as inactive.
struct TweenId {
  uint32_t index = 0;
  uint32_t serial = 0;
};

// What tweens and sequences share. A tween is created playing and begins with the next
// frame; each setter edits its settings and returns the handle, so a definition reads as one
// chain. Every call on an ended tween does nothing.
template <class Self>
class BasicTween {
 public:
  Self SetEase(Ease ease) const;
  Self SetEase(EaseFunction ease) const;
  Self SetDelay(float seconds) const;
  // `loops` cycles in all; -1 loops forever.
  Self SetLoops(int loops, LoopType type = LoopType::Restart) const;
  // Kill-by-target groups tweens under an object; the tween also ends, silently, when its
  // target is destroyed. Shortcuts on a transform or a UI element target it already.
  Self SetTarget(const Object* target) const;
  // true: runs on unscaled time, so it keeps going while the time scale is 0.
  Self SetUpdate(bool unscaledTime) const;
  // After every step that wrote a value.
  Self OnUpdate(std::function<void()> fn) const;
  // Once, when the last loop ends (or on Kill(true)).
  Self OnComplete(std::function<void()> fn) const;
  Self Pause() const;
  Self Play() const;

  // complete = true first jumps to the end value and runs OnComplete.
  void Kill(bool complete = false) const;
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  // One loop, without the delay; 0 when inactive.
  float Duration() const;
  // Seconds run since the tween began, delay included; 0 when inactive.
  float Elapsed() const;

  TweenId id() const { return m_id; }

 protected:
  TweenId m_id;
};

class TweenHandle : public BasicTween<TweenHandle> {
 public:
  TweenHandle() = default;
  explicit TweenHandle(TweenId id) { m_id = id; }

  // The end value counts from the start value (a move by, a spin by).
  TweenHandle SetRelative(bool relative = true) const;
};

extern template class BasicTween<TweenHandle>;

}  // namespace engine
