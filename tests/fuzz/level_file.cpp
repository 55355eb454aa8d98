// The level file: any text is read or refused with a message; a file that reads writes back to
// text that reads to the same file (what level-export writes, the game reads).
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/game/LevelConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto first = LevelGroupConfigList::Parse(text, "LevelGroup.txt", &error);
  if (!first) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  std::string written = first->ToJson();
  auto second = LevelGroupConfigList::Parse(written, "LevelGroup.txt", &error);
  if (!second || second->ToJson() != written) __builtin_trap();
  return 0;
}
