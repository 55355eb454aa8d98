/*
 * Rethrows the exception in flight so that typed handlers can pick out a message for the log.
 */
#include "engine/core/SafeCall.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

void LogCurrentException(std::string_view what) {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + ": " + e.what());
  } catch (...) {
    Log::Error(what);
  }
}

}  // namespace engine
