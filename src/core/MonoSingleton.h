#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// Single-instance scene component: created on first access of Instance() (on a new object
// named after the type) or placed in a scene; kept across scene loads. A second one removes
// itself when it is created.
template <class T>
class MonoSingleton : public engine::Component {
 public:
  static T* Instance() {
    if (T* t = _instance.get()) return t;
    engine::GameObject* go = engine::GameObject::Create(T::StaticType().name);
    T* t = go->AddComponent<T>();
    return t;
  }
  static bool HasInstance() { return static_cast<bool>(_instance); }
  bool isDuplicate() const { return m_duplicate; }

  void Awake() override { InitSingleton(); }

 protected:
  // Subclasses that override Awake call this first and stop when it returns false.
  bool InitSingleton() {
    if (_instance && _instance.get() != this) {
      m_duplicate = true;
      SetEnabled(false);
      engine::Destroy(this);
      return false;
    }
    _instance = static_cast<T*>(this);
    engine::DontDestroyOnLoad(&gameObject());
    gameObject().SetName(GetType().name);
    return true;
  }
  static inline engine::Ref<T> _instance;

 private:
  bool m_duplicate = false;
};

// Single-instance plain object, created lazily under a lock. The pointer is read under the
// lock too: a read outside it races with a Reset or a first creation on another thread.
template <class T>
class Singleton {
 public:
  static T& Instance() {
    std::lock_guard<std::mutex> lock(lockObj);
    if (!instance) instance.reset(new T());
    return *instance;
  }
  // Drops the instance (tests and a restart of the start-up).
  static void Reset() {
    std::lock_guard<std::mutex> lock(lockObj);
    instance.reset();
  }

 protected:
  Singleton() = default;

 private:
  static inline std::unique_ptr<T> instance;
  static inline std::mutex lockObj;
};
