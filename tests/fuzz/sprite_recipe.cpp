// Sprite recipes: drawn or refused with a message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ui/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto s = engine::Sprites::FromRecipe(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", &error);
  if (!s && error.empty()) __builtin_trap();
  if (s) (void)s->texture();  // paints it
  return 0;
}
