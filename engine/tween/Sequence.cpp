/*
 * Builds a sequence by passing each step to the current TweenSystem under this handle's id, so the
 * timeline lives in the system's record. The chained methods return a copy of the handle, and
 * without a tween system they do nothing more.
 */
#include "engine/tween/Sequence.h"

#include <utility>

#include "engine/tween/TweenSystem.h"

namespace engine {

namespace {
TweenSystem* Sys() { return TweenSystem::Find(); }
}  // namespace

Sequence Sequence::Create() {
  TweenSystem* s = TweenSystem::ForNewTween();
  // With no system to hold it, the result is a default handle.
  return s ? Sequence(s->Create(TweenKind::Sequence)) : Sequence();
}

Sequence Sequence::Append(TweenHandle tween) const {
  if (TweenSystem* s = Sys()) {
    const TweenRecord* r = s->Lookup(m_id);
    // Appending means starting at the present length: after 2 s of steps, the next begins at 2.
    s->AddToSequence(m_id, tween.id(), r ? r->def.length : 0.0, false);
  }
  return *this;
}

Sequence Sequence::Join(TweenHandle tween) const {
  if (TweenSystem* s = Sys()) s->AddToSequence(m_id, tween.id(), 0.0, true);
  return *this;
}

Sequence Sequence::Insert(float atTime, TweenHandle tween) const {
  if (TweenSystem* s = Sys()) s->AddToSequence(m_id, tween.id(), atTime, false);
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
  if (TweenSystem* s = Sys()) s->AddIntervalToSequence(m_id, seconds, false);
  return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
  if (TweenSystem* s = Sys()) s->AddIntervalToSequence(m_id, seconds, true);
  return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> fn) const {
  if (TweenSystem* s = Sys()) {
    // The length is read at call time, so steps appended later don't move this callback.
    const TweenRecord* r = s->Lookup(m_id);
    s->AddCallbackToSequence(m_id, std::move(fn), r ? r->def.length : 0.0);
  }
  return *this;
}

Sequence Sequence::InsertCallback(float atTime, std::function<void()> fn) const {
  if (TweenSystem* s = Sys()) s->AddCallbackToSequence(m_id, std::move(fn), atTime);
  return *this;
}

}  // namespace engine
