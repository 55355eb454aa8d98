/*
 * Owns the pooled timer records and advances them once per frame in LateSystems. Cancelling only
 * marks a record; a sweep after the stepping pass returns marked ones to the pool and keeps the
 * rest in creation order. Step decides by kind which callbacks are due, and runs them through
 * Call, which cancels a timer whose callback fails.
 */
#include "engine/timer/TimerSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SafeCall.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// The tolerance of routine waits, so a timer and a wait of one length end together.
constexpr double kEps = 1e-7;
}  // namespace

TimerSystem::TimerSystem() {
  m_pool.Reserve(64);
  m_active.reserve(64);
  // Starting from the current clocks keeps the first pass from counting all the time before this
  // system existed.
  m_lastTime = Time::timeAsDouble;
  m_lastUnscaledTime = Time::unscaledTimeAsDouble;
}

TimerSystem& TimerSystem::Get() { return World::Current().GetSystem<TimerSystem>(); }

TimerSystem* TimerSystem::Find() { return World::HasCurrent() ? World::Current().FindSystem<TimerSystem>() : nullptr; }

TimerSystem* TimerSystem::ForNewTimer() {
  if (World::HasCurrent()) return &World::Current().GetSystem<TimerSystem>();
  Log::Error("cannot start a timer: there is no world");
  return nullptr;
}

TimerId TimerSystem::Create(TimerKind kind) {
  uint32_t index = m_pool.Take();
  TimerRecord& r = At(index);
  r.cancelled = false;
  r.kind = kind;
  // Lets LateSystems skip the timer during the frame it was made in.
  r.createdFrame = Time::frameCount;
  m_active.push_back(index);
  return {index, r.serial};
}

TimerRecord* TimerSystem::Lookup(TimerId id) {
  TimerRecord* r = m_pool.Find(id.index, id.serial);
  // A cancelled record reads as gone at once, even while it waits for the sweep.
  return r && !r->cancelled ? r : nullptr;
}

void TimerSystem::Cancel(TimerId id) {
  if (TimerRecord* r = Lookup(id)) r->cancelled = true;
}

int TimerSystem::CancelOwner(const Object* owner) {
  if (!owner) return 0;
  int n = 0;
  for (uint32_t index : m_active) {
    TimerRecord& r = At(index);
    if (!r.inUse || r.cancelled || !r.hasOwner) continue;
    // SetOwner leaves at most one of the two references set, so testing the object first is
    // enough.
    const Object* o = r.ownerObject ? static_cast<const Object*>(r.ownerObject.get())
                                    : static_cast<const Object*>(r.ownerComponent.get());
    if (o == owner) {
      r.cancelled = true;
      ++n;
    }
  }
  return n;
}

size_t TimerSystem::activeCount() const {
  size_t n = 0;
  for (uint32_t index : m_active) {
    const TimerRecord& r = m_pool.At(index);
    if (r.inUse && !r.cancelled) ++n;
  }
  return n;
}

// Records go back to the pool only after the pass, so a timer may cancel itself (and start
// others) from its own callback.
void TimerSystem::Release(uint32_t index) {
  TimerRecord& r = At(index);
  // Resetting also destroys the callbacks and whatever they captured.
  r = TimerRecord{};
  m_pool.Give(index);
}

bool TimerSystem::OwnerLost(const TimerRecord& r) const {
  if (!r.hasOwner) return false;
  if (const GameObject* go = r.ownerObject.get()) return r.cancelWhenInactive && !go->activeInHierarchy();
  if (const Component* c = r.ownerComponent.get()) return r.cancelWhenInactive && !c->isActiveAndEnabled();
  return true;  // destroyed
}

// A callback that throws cancels its timer.
bool TimerSystem::Call(TimerRecord& r, const std::function<void()>& fn) {
  // A missing callback counts as success.
  if (!fn || SafeCall("timer cancelled: its callback failed", fn)) return true;
  r.cancelled = true;
  return false;
}

bool TimerSystem::Call(TimerRecord& r, const std::function<void(float)>& fn, float arg) {
  if (!fn) return true;
  return Call(r, [&] { fn(arg); });
}

void TimerSystem::LateSystems() {
  const double now = Time::timeAsDouble;
  const double nowUnscaled = Time::unscaledTimeAsDouble;
  // A clock that moved backwards gives a step of 0, so timers never run in reverse.
  const double dt = std::max(0.0, now - m_lastTime);
  const double dtUnscaled = std::max(0.0, nowUnscaled - m_lastUnscaledTime);
  m_lastTime = now;
  m_lastUnscaledTime = nowUnscaled;

  // Timers started by callbacks of this pass wait for the next frame.
  const size_t count = m_active.size();
  // Callbacks may append to m_active and make it reallocate, hence the index and the count fixed
  // beforehand.
  for (size_t i = 0; i < count; ++i) {
    TimerRecord& r = At(m_active[i]);
    if (!r.inUse || r.cancelled || r.createdFrame == Time::frameCount) continue;
    if (OwnerLost(r)) {
      r.cancelled = true;
      continue;
    }
    Step(r, r.unscaled ? dtUnscaled : dt);
  }

  // Compacts in place over the full list, so timers both created and cancelled during this pass
  // are swept too.
  size_t w = 0;
  for (size_t i = 0; i < m_active.size(); ++i) {
    uint32_t index = m_active[i];
    if (At(index).cancelled) {
      Release(index);
      continue;
    }
    m_active[w++] = index;
  }
  m_active.resize(w);
}

void TimerSystem::Step(TimerRecord& r, double dt) {
  r.elapsed += dt;
  switch (r.kind) {
    case TimerKind::EveryFrame: Call(r, r.onFrame, static_cast<float>(dt)); return;
    case TimerKind::Once: {
      const bool due = r.elapsed >= r.duration - kEps;
      // On the final frame the callback gets the exact duration, not the overshoot: a 1 s timer at
      // 1.01 s reports 1. If it cancels the timer or fails, onFire is skipped.
      if (!Call(r, r.onUpdate, static_cast<float>(due ? r.duration : r.elapsed)) || r.cancelled) return;
      if (due) {
        r.cancelled = true;  // over before its callback runs, so the callback may start another
        Call(r, r.onFire);
      }
      return;
    }
    case TimerKind::Repeat: {
      r.sinceTick += dt;
      if (!Call(r, r.onUpdate, static_cast<float>(r.elapsed)) || r.cancelled) return;
      if (r.sinceTick < r.duration - kEps) return;
      // A zero period ticks every frame and must not reach the fmod below, which would yield NaN.
      if (r.repeat == TimerRepeat::FixedDelay || r.duration <= 0) {
        r.sinceTick = 0;
      } else {
        // At most one tick per frame; a frame longer than several periods keeps only the phase.
        r.sinceTick = std::fmod(r.sinceTick - r.duration, r.duration);
        // With period 1 and 2.3 s since the tick, 0.3 is left and the missed tick is not made up.
        // A tick let through early by kEps leaves a tiny negative rest, and a rest within kEps of
        // a full period would fire again next frame; both restart at 0.
        if (r.sinceTick < 0 || r.sinceTick > r.duration - kEps) r.sinceTick = 0;
      }
      // Runs after sinceTick is settled, so Remaining() inside the callback already refers to the
      // next tick.
      Call(r, r.onFire);
      return;
    }
  }
}

}  // namespace engine
