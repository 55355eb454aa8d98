#pragma once
#include <string_view>
#include <utility>

namespace engine {

// Logs the exception being handled as "<what>: <its message>" (just "<what>" when it is not a
// std::exception). Call it only inside a catch block.
void LogCurrentException(std::string_view what);

// Runs a callback of game code for an engine system (a tween's or a timer's callback, getter or
// setter). A callback that throws does not unwind the frame: the failure is logged as
// "<what>: <message>" and the call returns false, so that the caller stops what it belonged to.
template <class Fn>
bool SafeCall(std::string_view what, Fn&& fn) {
  try {
    std::forward<Fn>(fn)();
    return true;
  } catch (...) {
    LogCurrentException(what);
    return false;
  }
}

}  // namespace engine
