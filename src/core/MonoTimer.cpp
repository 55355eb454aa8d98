/*
 * Runs timers as coroutines on a component, one step per frame. The three factories attach a
 * component, store the callbacks and then start the matching routine, which reads them from the
 * component. Progress and update callbacks go through Call, which ends the timer if one fails, and
 * a routine that finishes has called Destroy first.
 */
#include "src/core/MonoTimer.h"


#include "engine/core/GameObject.h"
#include "engine/core/SafeCall.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_COMPONENT(MonoTimer, engine::Component) {}

MonoTimer* MonoTimer::Attach(engine::GameObject* scope) {
  bool global = scope == nullptr;
  if (global) scope = engine::GameObject::Create("MonoTimer");
  MonoTimer* t = scope->AddComponent<MonoTimer>();
  t->isGlobalScope = global;
  return t;
}

MonoTimer* MonoTimer::Start(float time, std::function<void(float)> update, std::function<void()> complate,
                            engine::GameObject* Scope) {
  MonoTimer* t = Attach(Scope);
  t->m_progress = std::move(update);
  t->m_complate = std::move(complate);
  t->StartRoutine(t->RunStart(time));
  return t;
}

MonoTimer* MonoTimer::Loop(float time, std::function<void()> update, std::function<void()> complate,
                           engine::GameObject* Scope) {
  MonoTimer* t = Attach(Scope);
  t->m_update = std::move(update);
  t->m_complate = std::move(complate);
  t->StartRoutine(t->RunLoop(time));
  return t;
}

MonoTimer* MonoTimer::FrameLoop(std::function<void()> update, std::function<void()> complate, engine::GameObject* Scope) {
  MonoTimer* t = Attach(Scope);
  t->m_update = std::move(update);
  t->m_complate = std::move(complate);
  t->StartRoutine(t->RunFrameLoop());
  return t;
}

void MonoTimer::Destroy() {
  // Removing the object or component can lead back here through OnDisable; the flag makes the
  // second call return at once.
  if (m_ended) return;
  m_ended = true;
  StopAllRoutines();
  if (isGlobalScope)
    engine::Destroy(&gameObject());
  else
    engine::Destroy(this);
}

void MonoTimer::OnDisable() { Destroy(); }

// A failing callback ends the timer after its completion action.
bool MonoTimer::Call(const std::function<void()>& f) {
  if (!f || engine::SafeCall("timer callback failed", f)) return true;
  if (m_complate) m_complate();
  Destroy();
  return false;
}

bool MonoTimer::CallProgress(float v) {
  if (!m_progress) return true;
  return Call([&] { m_progress(v); });
}

engine::Routine MonoTimer::RunStart(float time) {
  _left = time;
  bool first = true;
  for (;;) {
    // Checked before the countdown, so completion comes one frame after progress reached 0. With
    // time 1 and frames of 0.4 the fractions are 0.6, 0.2 and 0, then complate runs.
    if (!first && _left <= 0) {
      // Copied to a local because the timer is ended before the callback runs.
      auto done = m_complate;
      Destroy();
      if (done) done();
      co_return;
    }
    first = false;
    _left -= engine::Time::deltaTime;
    if (_left < 0) _left = 0;
    if (!CallProgress(time > 0 ? _left / time : 0.0f)) co_return;
    co_await engine::NextFrame();
  }
}

engine::Routine MonoTimer::RunLoop(float time) {
  _left = time;
  for (;;) {
    _left -= engine::Time::deltaTime;
    if (_left <= 0 && !Call(m_update)) co_return;
    if (_left < 0) _left = 0;
    co_await engine::NextFrame();
    // Starts a full interval and drops the overshoot: with time 1 and frames of 0.4, update runs
    // on every third frame.
    if (_left <= 0) _left = time;
  }
}

engine::Routine MonoTimer::RunFrameLoop() {
  for (;;) {
    if (!Call(m_update)) co_return;
    co_await engine::NextFrame();
  }
}
