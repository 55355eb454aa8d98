/*
 * Switches a component on and off and passes its name, tag and routine calls on to its game object
 * or the world. SetEnabled pairs OnEnable with OnDisable through m_enabledCalled, which
 * GameObject's activation code sets as well, so the two routes do not repeat each other's
 * callback. A change of m_started, m_enabled, m_destroying or the object's activity must be
 * followed by SyncRunnable.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

const TypeInfo& Component::StaticType() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "Component";
    t.isInstance = [](const Component*) { return true; };
    return t;
  }();
  return info;
}

const TypeInfo& Component::GetType() const { return StaticType(); }

Component* MarkFrameCalls(Component* c, unsigned char calls) {
  c->m_frameCalls = calls;
  return c;
}

void Component::SyncRunnable() { m_runnable = m_started && isActiveAndEnabled(); }

const std::string& Component::name() const { return m_gameObject->name(); }
bool Component::CompareTag(std::string_view tag) const { return m_gameObject->CompareTag(tag); }

bool Component::isActiveAndEnabled() const {
  return m_enabled && !m_destroying && m_gameObject && m_gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (m_enabled == on) return;
  m_enabled = on;
  SyncRunnable();
  // Only the flag changes in this case; Attach or RefreshActive runs OnEnable once the component
  // wakes or its object becomes active.
  if (!m_awoken || !m_gameObject->activeInHierarchy()) return;
  if (on && !m_enabledCalled) {
    // Set before the callback, so that a SetEnabled call made inside OnEnable sees the current
    // state.
    m_enabledCalled = true;
    OnEnable();
    if (!m_started) World::Current().QueueStart(this);
  } else if (!on && m_enabledCalled) {
    m_enabledCalled = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!m_gameObject->activeInHierarchy()) {
    Log::Error("routine not started: " + m_gameObject->name() + " is inactive");
    return {};
  }
  return World::Current().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle h) { World::Current().StopRoutine(h); }
void Component::StopAllRoutines() { World::Current().StopAllRoutines(*this); }

}  // namespace engine
