#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

// Shared between an object and every reference to it; cleared when the object dies.
struct LifeToken {
  Object* object = nullptr;
};

// Base of everything that lives in a scene (game objects and components).
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  // Scene objects come and go by the thousand: their memory is recycled by the object pool.
  static void* operator new(size_t bytes);
  static void operator delete(void* p, size_t bytes) noexcept;

  int64_t GetInstanceID() const { return m_id; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return m_life; }

 private:
  std::shared_ptr<LifeToken> m_life;
  int64_t m_id;
};

// A weak reference that reads as empty once its object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : m_ptr(p), m_token(p ? static_cast<const Object*>(p)->lifeToken() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : m_ptr(o.m_ptr), m_token(o.m_token) {}

  T* get() const { return (m_token && m_token->object) ? m_ptr : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() {
    m_ptr = nullptr;
    m_token.reset();
  }

 private:
  template <class U>
  friend class Ref;
  T* m_ptr = nullptr;
  std::shared_ptr<LifeToken> m_token;
};

}  // namespace engine
