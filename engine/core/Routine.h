#pragma once
// Routines: C++20 coroutines owned by a component, resumed once per frame after Update.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, Child };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;
    int suspendFrame = -1;
    std::function<bool()> predicate;
    Handle child;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(Handle h) : m_handle(h) {}
  Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(m_handle); }
  bool done() const { return !m_handle || m_handle.done(); }
  Handle handle() const { return m_handle; }

  // Runs the routine until its next wait when that wait is over; true when it resumed.
  static bool ResumeIfReady(Handle h);

  // `co_await OtherRoutine()` runs the other one as a child and resumes when it ends.
  bool await_ready() const noexcept { return done(); }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  static bool Ready(promise_type& p);
  Handle m_handle;
};

// Awaiters. Waits are measured from the frame they start in and never end in that frame.
struct WaitAwaiter {
  Routine::WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitUntilAwaiter {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

inline WaitAwaiter Wait(float seconds) { return {Routine::WaitKind::GameTime, seconds}; }
inline WaitAwaiter WaitRealtime(float seconds) { return {Routine::WaitKind::RealTime, seconds}; }
inline WaitAwaiter NextFrame() { return {Routine::WaitKind::NextFrame, 0}; }
inline WaitUntilAwaiter WaitUntil(std::function<bool()> pred) { return {std::move(pred)}; }

struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace engine
