/*
 * Coroutines advance by polling: an await records in the promise what it waits for and in which
 * frame, and ResumeIfReady later tests that record and resumes the body once it holds. A nested
 * routine is advanced through its parent, so polling the outermost one drives the chain.
 */
#include "engine/core/Routine.h"


#include "engine/core/SafeCall.h"
#include "engine/core/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() { LogCurrentException("routine stopped by an exception"); }

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (m_handle) m_handle.destroy();
    m_handle = std::exchange(o.m_handle, {});
  }
  return *this;
}

Routine::~Routine() {
  if (m_handle) m_handle.destroy();
}

bool Routine::Ready(promise_type& p) {
  // A wait lasts at least until the next frame, even one of zero seconds. A child is exempt
  // because its own stamp is checked below.
  if (p.suspendFrame == Time::frameCount && p.wait != WaitKind::Child) return false;
  switch (p.wait) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::GameTime: return Time::timeAsDouble >= p.until - 1e-7;
    case WaitKind::RealTime: return Time::realtimeAsDouble >= p.until - 1e-7;
    case WaitKind::Until: return p.predicate && p.predicate();
    case WaitKind::Child: {
      Handle c = p.child;
      if (!c || c.done()) return true;
      // Testing the child also advances it; if that finishes it, the parent goes on in the same
      // frame.
      if (Ready(c.promise())) c.resume();
      return c.done();
    }
  }
  return false;
}

bool Routine::ResumeIfReady(Handle h) {
  if (!h || h.done()) return false;
  promise_type& p = h.promise();
  if (!Ready(p)) return false;
  // Cleared before resuming, because the body may record its next wait during resume.
  p.wait = WaitKind::None;
  p.predicate = nullptr;
  p.child = {};
  h.resume();
  return true;
}

bool Routine::await_suspend(Handle parent) {
  m_handle.resume();
  // The child ran at once up to its first wait; if it already finished, false lets the parent
  // continue without suspending.
  if (m_handle.done()) return false;
  auto& p = parent.promise();
  p.wait = WaitKind::Child;
  p.child = m_handle;
  p.suspendFrame = Time::frameCount;
  return true;
}

void WaitAwaiter::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = kind;
  p.suspendFrame = Time::frameCount;
  if (kind == Routine::WaitKind::GameTime) p.until = Time::timeAsDouble + seconds;
  if (kind == Routine::WaitKind::RealTime) p.until = Time::realtimeAsDouble + seconds;
}

void WaitUntilAwaiter::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = Routine::WaitKind::Until;
  p.suspendFrame = Time::frameCount;
  p.predicate = std::move(predicate);
}

}  // namespace engine
