#pragma once
// Reusable records: taken from a per-type pool, filled, used, given back.
#include <functional>
#include <memory>
#include <stack>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

class IReference {
 public:
  virtual ~IReference() = default;
  virtual void Clear() = 0;
};

// Last-in-first-out store of idle objects.
template <class T>
class PoolCore {
 public:
  explicit PoolCore(std::function<void(T*)> onRelease = nullptr) : m_onRelease(std::move(onRelease)) {}
  ~PoolCore() { Clear(); }
  PoolCore(const PoolCore&) = delete;
  PoolCore& operator=(const PoolCore&) = delete;

  int Count() const { return static_cast<int>(m_stack.size()); }
  // Pops the most recently released object, or none.
  T* Get() {
    if (m_stack.empty()) return nullptr;
    T* top = m_stack.back().release();
    m_stack.pop_back();
    return top;
  }
  bool Release(T* element) {
    if (!element) return false;
    if (m_onRelease) m_onRelease(element);
    m_stack.emplace_back(element);
    return true;
  }
  void Clear() { m_stack.clear(); }

 private:
  std::vector<std::unique_ptr<T>> m_stack;
  std::function<void(T*)> m_onRelease;
};

class ReferencePool {
 public:
  static constexpr int warningCount = 20;

  template <class T>
  static T* Acquire() {
    static_assert(std::is_base_of_v<IReference, T>, "records implement IReference");
    if (IReference* r = GetPool(typeid(T)).Get()) return static_cast<T*>(r);
    return new T();
  }
  // By run-time type name; throws std::invalid_argument for a name that is not a record type.
  static IReference* Acquire(std::string_view typeFullName);
  static void Release(IReference* reference);
  static int IdleCount(std::type_index type);
  static std::string TypeName(std::type_index type);

  // Record types that can be acquired by name register here (see REFERENCE_TYPE).
  static void RegisterType(std::type_index type, std::string name, IReference* (*create)());

 private:
  static PoolCore<IReference>& GetPool(std::type_index type);
};

// Registers a record type so that Acquire by name knows it.
#define REFERENCE_TYPE(T) \
  static const bool T##_reference_registered = \
      (ReferencePool::RegisterType(typeid(T), #T, []() -> IReference* { return new T(); }), true)
