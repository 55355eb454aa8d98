/*
 * Implements the chainable settings and queries shared by tween and sequence handles. A handle
 * holds only an id, so each call looks its record up again through Live, edits or reads it if it
 * is still there, and a setter then returns a new handle with the same id for the next call in the
 * chain. Settings that fail their check are logged and leave the record unchanged.
 */
#include "engine/tween/TweenHandle.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

namespace {
// Null when there is no tween system, or when the tween was killed, even if its record has not
// been handed back yet.
TweenRecord* Live(TweenId id) {
  TweenSystem* s = TweenSystem::Find();
  return s ? s->Lookup(id) : nullptr;
}
}  // namespace

template <class Self>
Self BasicTween<Self>::SetEase(Ease ease) const {
  if (TweenRecord* r = Live(m_id)) r->def.ease = GetEaseFunction(ease);
  return Self(m_id);
}

template <class Self>
Self BasicTween<Self>::SetEase(EaseFunction ease) const {
  if (TweenRecord* r = Live(m_id)) {
    if (ease)
      r->def.ease = ease;
    else
      Log::Error("a tween's ease function cannot be empty; the ease is unchanged");
  }
  return Self(m_id);
}

template <class Self>
Self BasicTween<Self>::SetDelay(float seconds) const {
  if (TweenRecord* r = Live(m_id)) {
    // NaN and infinity are refused along with negative delays.
    if (seconds >= 0 && std::isfinite(seconds))
      r->def.delay = seconds;
    else
      Log::Error("a tween's delay must be 0 s or more; got " + std::to_string(seconds));
  }
  return Self(m_id);
}

template <class Self>
Self BasicTween<Self>::SetLoops(int loops, LoopType type) const {
  if (TweenRecord* r = Live(m_id)) {
    // 0 and anything below -1 are refused, and the loop type is then left alone too.
    if (loops == -1 || loops >= 1) {
      r->def.loops = loops;
      r->def.loopType = type;
    } else {
      Log::Error("a tween's loop count must be 1 or more, or -1 for ever; got " + std::to_string(loops));
    }
  }
  return Self(m_id);
}

template <class Self>
Self BasicTween<Self>::SetTarget(const Object* target) const {
  if (TweenRecord* r = Live(m_id)) {
    // A null target takes the tween out of its group. The object being animated is kept separately
    // and does not change.
    r->def.hasTarget = target != nullptr;
    r->def.target = Ref<Object>(const_cast<Object*>(target));
  }
  return Self(m_id);
}

template <class Self>
Self BasicTween<Self>::SetUpdate(bool unscaledTime) const {
  if (TweenRecord* r = Live(m_id)) r->def.unscaled = unscaledTime;
  return Self(m_id);
}

template <class Self>
Self BasicTween<Self>::OnUpdate(std::function<void()> fn) const {
  // Replaces the earlier callback; an empty function removes it.
  if (TweenRecord* r = Live(m_id)) r->def.onUpdate = std::move(fn);
  return Self(m_id);
}

template <class Self>
Self BasicTween<Self>::OnComplete(std::function<void()> fn) const {
  if (TweenRecord* r = Live(m_id)) r->def.onComplete = std::move(fn);
  return Self(m_id);
}

template <class Self>
Self BasicTween<Self>::Pause() const {
  if (TweenRecord* r = Live(m_id)) r->paused = true;
  return Self(m_id);
}

template <class Self>
Self BasicTween<Self>::Play() const {
  if (TweenRecord* r = Live(m_id)) r->paused = false;
  return Self(m_id);
}

template <class Self>
void BasicTween<Self>::Kill(bool complete) const {
  if (TweenSystem* s = TweenSystem::Find()) s->Kill(m_id, complete);
}

template <class Self>
bool BasicTween<Self>::IsActive() const {
  return Live(m_id) != nullptr;
}

template <class Self>
bool BasicTween<Self>::IsPlaying() const {
  const TweenRecord* r = Live(m_id);
  return r && !r->paused;
}

template <class Self>
float BasicTween<Self>::Duration() const {
  const TweenRecord* r = Live(m_id);
  if (!r) return 0;
  // A sequence's length grows as items are added, so it has no fixed duration of its own.
  return r->def.kind == TweenKind::Sequence ? static_cast<float>(r->def.length) : r->def.duration;
}

template <class Self>
float BasicTween<Self>::Elapsed() const {
  const TweenRecord* r = Live(m_id);
  return r ? static_cast<float>(r->run.elapsed) : 0.0f;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
  // Read when the tween begins, so a change after that has no effect on its goal.
  if (TweenRecord* r = Live(m_id)) r->def.relative = relative;
  return *this;
}

// The template bodies exist only in this file; these instantiations supply the code that the
// headers declare extern.
template class BasicTween<TweenHandle>;
template class BasicTween<Sequence>;

}  // namespace engine
