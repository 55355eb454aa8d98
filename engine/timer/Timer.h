#pragma once
// Timers of game time: one-shot, repeating and every-frame. A timer made during a frame counts
// from that frame's time and first steps in the next frame, like a routine's wait, so
// `Timers::After(15, f)` and `co_await Wait(15)` end in the same frame.
//
//   m_timer = Timers::Every(1.0f, [this] { Tick(); }).SetOwner(this, true);
//   ...
//   m_timer.Cancel();
#include <cstdint>
#include <functional>

namespace engine {

class Object;
class GameObject;
class Component;

enum class TimerRepeat {
  FixedRate,   // ticks at whole multiples of the period from the start; a late tick's overshoot counts
  FixedDelay,  // each period counts from the frame of the last tick; overshoot is dropped
};

struct TimerId {
  uint32_t index = 0;
  uint32_t serial = 0;
};

// Names one timer; safe to keep after the timer ended (it reads as inactive).
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(TimerId id) : m_id(id) {}

  // The timer is cancelled, silently, when its owner is destroyed, and with
  // `cancelWhenInactive` also as soon as the owner is inactive (a component: disabled or on an
  // inactive object).
  TimerHandle SetOwner(GameObject* owner, bool cancelWhenInactive = false) const;
  TimerHandle SetOwner(Component* owner, bool cancelWhenInactive = false) const;
  // true: counts unscaled time, so it runs on while the time scale is 0.
  TimerHandle SetUnscaled(bool unscaled = true) const;
  // Every frame the timer steps, with the seconds since it started (at most the duration of a
  // one-shot timer), before it fires.
  TimerHandle OnUpdate(std::function<void(float elapsed)> fn) const;
  TimerHandle SetRepeat(TimerRepeat mode) const;

  void Cancel() const;
  bool IsActive() const;
  // Seconds counted since the timer started; 0 when inactive.
  float Elapsed() const;
  // Seconds to the next firing; 0 when inactive or for every-frame timers.
  float Remaining() const;

  TimerId id() const { return m_id; }

 private:
  TimerId m_id;
};

class Timers {
 public:
  // Fires once when `seconds` have passed.
  static TimerHandle After(float seconds, std::function<void()> onDone);
  // Fires every `period` seconds until cancelled (at most once per frame).
  static TimerHandle Every(float period, std::function<void()> onTick);
  // Runs every frame with that frame's (scaled, or unscaled) time step until cancelled.
  static TimerHandle EveryFrame(std::function<void(float dt)> onFrame);
  // Cancels every timer owned by `owner`; the number cancelled.
  static int CancelAll(const Object* owner);
};

}  // namespace engine
