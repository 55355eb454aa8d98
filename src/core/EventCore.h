#pragma once
#include <map>
#include <vector>

#include "src/core/ReferencePool.h"

// Root of all event records.
class BaseEventArgs : public IReference {
 public:
  virtual int ID() const = 0;
};

// A handler: a member function bound to its object, or a free function. Comparable, so that
// the same handler can be unregistered; never allocates.
template <class T>
class EventHandler {
 public:
  EventHandler() = default;
  template <class C, void (C::*M)(T*)>
  static EventHandler Bind(C* object) {
    EventHandler h;
    h.m_target = object;
    h.m_call = [](void* o, T* args) { (static_cast<C*>(o)->*M)(args); };
    h.m_key = reinterpret_cast<const void*>(&Tag<C, M>::id);
    return h;
  }
  static EventHandler Function(void (*fn)(T*)) {
    EventHandler h;
    h.m_target = reinterpret_cast<void*>(fn);
    h.m_call = [](void* f, T* args) { reinterpret_cast<void (*)(T*)>(f)(args); };
    h.m_key = nullptr;
    return h;
  }
  void operator()(T* args) const { m_call(m_target, args); }
  bool operator==(const EventHandler& o) const { return m_target == o.m_target && m_key == o.m_key; }

 private:
  template <class C, void (C::*M)(T*)>
  struct Tag {
    static inline const char id = 0;
  };
  void* m_target = nullptr;
  void (*m_call)(void*, T*) = nullptr;
  const void* m_key = nullptr;
};

// The event bus: id → handlers in registration order.
template <class T>
class EventCore {
 public:
  using Handler = EventHandler<T>;

  bool Register(int eventID, Handler handler) {
    m_eventList[eventID].push_back(handler);
    return true;
  }

  bool Unregister(int eventID, Handler handler) {
    auto it = m_eventList.find(eventID);
    if (it == m_eventList.end()) return false;
    auto& list = it->second;
    for (size_t i = list.size(); i-- > 0;)
      if (list[i] == handler) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    if (list.empty()) m_eventList.erase(it);
    return true;
  }

  // Hands the record to every handler, then gives it back to its pool.
  void Fire(T* eventArgs) {
    Dispatch(eventArgs->ID(), eventArgs);
    ReferencePool::Release(eventArgs);
  }
  void Fire(int eventID) { Dispatch(eventID, nullptr); }

  size_t HandlerCount(int eventID) const {
    auto it = m_eventList.find(eventID);
    return it == m_eventList.end() ? 0 : it->second.size();
  }

 private:
  void Dispatch(int id, T* args) {
    auto it = m_eventList.find(id);
    if (it == m_eventList.end()) return;
    // Handlers run from a snapshot, so one may register or unregister others; small lists
    // are copied onto the stack.
    const auto& list = it->second;
    const size_t n = list.size();
    if (n <= kInline) {
      Handler local[kInline];
      for (size_t i = 0; i < n; ++i) local[i] = list[i];
      for (size_t i = 0; i < n; ++i) local[i](args);
      return;
    }
    std::vector<Handler> copy(list);
    for (const Handler& h : copy) h(args);
  }
  static constexpr size_t kInline = 16;
  std::map<int, std::vector<Handler>> m_eventList;
};
