// Templates and scenes: any text is read or refused with a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  auto t = engine::Template::Parse(text, "fuzz.prefab.json", (data[0] & 1) != 0, &error);
  if (!t && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
