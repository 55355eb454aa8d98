#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Listeners of a UI control (a click, a changed value). Invoking runs a snapshot, so a
// listener may add or remove listeners, or destroy the control, while it runs.
template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  int AddListener(Listener fn) {
    m_listeners.push_back({++m_nextId, std::move(fn)});
    return m_nextId;
  }
  void RemoveListener(int id) {
    for (size_t i = 0; i < m_listeners.size(); ++i)
      if (m_listeners[i].first == id) {
        m_listeners.erase(m_listeners.begin() + static_cast<long>(i));
        return;
      }
  }
  void RemoveAllListeners() { m_listeners.clear(); }
  size_t listenerCount() const { return m_listeners.size(); }

  void Invoke(Args... args) const {
    if (m_listeners.empty()) return;
    auto snapshot = m_listeners;
    for (auto& [id, fn] : snapshot)
      if (fn) fn(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> m_listeners;
  int m_nextId = 0;
};

}  // namespace engine
