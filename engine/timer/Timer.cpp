/*
 * Implements the timer handles and factories as a thin layer over TimerSystem, which owns the
 * records. A handle holds just an id and looks its record up on each call, so calls on an ended
 * timer do nothing and queries return zero or false. The factories create a record, fill in its
 * length and callback, and return the handle for further chained settings.
 */
#include "engine/timer/Timer.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/timer/TimerSystem.h"

namespace engine {

namespace {

TimerRecord* Live(TimerId id) {
  TimerSystem* s = TimerSystem::Find();
  return s ? s->Lookup(id) : nullptr;
}

// NaN fails the comparison and infinity the finite test, so both become 0 along with negative
// values.
double CheckedSeconds(float seconds, const char* what) {
  if (seconds >= 0 && std::isfinite(seconds)) return seconds;
  Log::Error(std::string("a timer's ") + what + " must be 0 s or more; got " + std::to_string(seconds) + ", using 0");
  return 0;
}

}  // namespace

TimerHandle TimerHandle::SetOwner(GameObject* owner, bool cancelWhenInactive) const {
  if (TimerRecord* r = Live(m_id)) {
    // Kept apart from the reference so that a destroyed owner can be told from no owner at all.
    r->hasOwner = owner != nullptr;
    r->cancelWhenInactive = cancelWhenInactive;
    r->ownerObject = Ref<GameObject>(owner);
    // A timer has one owner: setting an object drops a component set earlier, and the other
    // overload does the reverse.
    r->ownerComponent.reset();
  }
  return *this;
}

TimerHandle TimerHandle::SetOwner(Component* owner, bool cancelWhenInactive) const {
  if (TimerRecord* r = Live(m_id)) {
    r->hasOwner = owner != nullptr;
    r->cancelWhenInactive = cancelWhenInactive;
    r->ownerComponent = Ref<Component>(owner);
    r->ownerObject.reset();
  }
  return *this;
}

TimerHandle TimerHandle::SetUnscaled(bool unscaled) const {
  if (TimerRecord* r = Live(m_id)) r->unscaled = unscaled;
  return *this;
}

TimerHandle TimerHandle::OnUpdate(std::function<void(float)> fn) const {
  // There is one slot, so a second call replaces the first callback.
  if (TimerRecord* r = Live(m_id)) r->onUpdate = std::move(fn);
  return *this;
}

TimerHandle TimerHandle::SetRepeat(TimerRepeat mode) const {
  if (TimerRecord* r = Live(m_id)) r->repeat = mode;
  return *this;
}

void TimerHandle::Cancel() const {
  if (TimerSystem* s = TimerSystem::Find()) s->Cancel(m_id);
}

bool TimerHandle::IsActive() const { return Live(m_id) != nullptr; }

float TimerHandle::Elapsed() const {
  const TimerRecord* r = Live(m_id);
  return r ? static_cast<float>(r->elapsed) : 0.0f;
}

float TimerHandle::Remaining() const {
  const TimerRecord* r = Live(m_id);
  if (!r) return 0;
  switch (r->kind) {
    case TimerKind::Once: return static_cast<float>(std::max(0.0, r->duration - r->elapsed));
    // Counts from the last tick, not the start: period 2 with 0.5 s since the tick leaves 1.5.
    case TimerKind::Repeat: return static_cast<float>(std::max(0.0, r->duration - r->sinceTick));
    case TimerKind::EveryFrame: return 0;
  }
  return 0;
}

TimerHandle Timers::After(float seconds, std::function<void()> onDone) {
  TimerSystem* s = TimerSystem::ForNewTimer();
  // Without a world the caller still gets a handle, one that names no timer.
  if (!s) return {};
  TimerId id = s->Create(TimerKind::Once);
  // The lookup can be dereferenced directly because the record was created just above and isn't
  // cancelled.
  TimerRecord& r = *s->Lookup(id);
  r.duration = CheckedSeconds(seconds, "duration");
  r.onFire = std::move(onDone);
  return TimerHandle(id);
}

TimerHandle Timers::Every(float period, std::function<void()> onTick) {
  TimerSystem* s = TimerSystem::ForNewTimer();
  if (!s) return {};
  TimerId id = s->Create(TimerKind::Repeat);
  TimerRecord& r = *s->Lookup(id);
  r.duration = CheckedSeconds(period, "period");
  r.onFire = std::move(onTick);
  return TimerHandle(id);
}

TimerHandle Timers::EveryFrame(std::function<void(float)> onFrame) {
  TimerSystem* s = TimerSystem::ForNewTimer();
  if (!s) return {};
  TimerId id = s->Create(TimerKind::EveryFrame);
  TimerRecord& r = *s->Lookup(id);
  r.onFrame = std::move(onFrame);
  return TimerHandle(id);
}

int Timers::CancelAll(const Object* owner) {
  TimerSystem* s = TimerSystem::Find();
  return s ? s->CancelOwner(owner) : 0;
}

}  // namespace engine
