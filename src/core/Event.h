#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

// A multicast callback. Subscribers may name an owner; a subscriber whose owner was
// destroyed is skipped and dropped.
template <class... Args>
class Event {
 public:
  void Add(std::function<void(Args...)> f) { m_subs.push_back({{}, false, std::move(f)}); }
  template <class O>
  void Add(O* owner, std::function<void(Args...)> f) {
    m_subs.push_back({engine::Ref<engine::Object>(static_cast<engine::Object*>(owner)), true, std::move(f)});
  }
  void Clear() { m_subs.clear(); }
  size_t size() const { return m_subs.size(); }
  void operator()(Args... args) {
    auto subs = m_subs;
    for (auto& s : subs)
      if (!s.owned || s.owner) s.fn(args...);
    std::erase_if(m_subs, [](const Sub& s) { return s.owned && !s.owner; });
  }

 private:
  struct Sub {
    engine::Ref<engine::Object> owner;
    bool owned;
    std::function<void(Args...)> fn;
  };
  std::vector<Sub> m_subs;
};
