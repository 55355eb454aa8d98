// Animator controllers: read or refused with a message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/animation/AnimatorController.h"

// The view carries its length because the input has no closing zero. A null result with an empty
// error traps, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto c = engine::AnimatorController::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                             "fuzz.controller.json", &error);
  if (!c && error.empty()) __builtin_trap();
  return 0;
}
