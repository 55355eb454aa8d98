#pragma once
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct ControllerColliderHit;

// What the scene inspector (--dump) writes of a component besides its transform.
class DumpWriter {
 public:
  virtual ~DumpWriter() = default;
  virtual void Field(std::string_view name, std::string_view value) = 0;
  virtual void Field(std::string_view name, float value) = 0;
  virtual void Field(std::string_view name, Vector2 value) = 0;
};

// Base of every behaviour attached to a game object. Life cycle in one frame: input ->
// fixed steps -> Start (not yet started, creation order) -> Update -> routines -> tweens and
// timers -> LateUpdate -> render -> deferred destroys. Awake/OnEnable run when the component
// first becomes active; OnDisable on deactivation, which also stops its routines.
class Component : public Object {
 public:
  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const;

  GameObject& gameObject() const { return *m_gameObject; }
  Transform& transform() const { return *m_transform; }
  const std::string& name() const;

  bool enabled() const { return m_enabled; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool started() const { return m_started; }

  template <class T>
  T* GetComponent() const;
  bool CompareTag(std::string_view tag) const;

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // After a template has written the serialised fields, before Awake.
  virtual void OnDeserialized() {}

  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnControllerColliderHit(const ControllerColliderHit&) {}
  virtual void OnTransformParentChanged() {}

  virtual void DumpFields(DumpWriter&) const {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  friend class Template;
  friend Component* MarkFrameCalls(Component* c, unsigned char calls);
  // Whether the frame calls it now: started and isActiveAndEnabled(). Kept up to date by every
  // change of those, so the frame loops read one flag next to the vtable pointer they load anyway.
  void SyncRunnable();
  GameObject* m_gameObject = nullptr;
  Transform* m_transform = nullptr;  // its object's, kept here to spare every call the object's memory
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_started = false;
  bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not yet
  bool m_destroying = false;
  bool m_runnable = false;
  // The frame loops it is in (FrameCall bits; all, unless its type is known to keep some empty),
  // and its place in each of the world's lists.
  unsigned char m_frameCalls = kFixedUpdateCall | kUpdateCall | kLateUpdateCall;
  int m_frameIndex[3] = {-1, -1, -1};
};

}  // namespace engine

#include "engine/core/GameObject.h"

template <class T>
T* engine::Component::GetComponent() const {
  return m_gameObject->GetComponent<T>();
}
