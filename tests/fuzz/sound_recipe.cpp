// Sound recipes: rendered within the caps or refused with a message; rendered samples are finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/SoundRecipe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<float> samples;
  int rate = 0;
  std::string error;
  bool ok = engine::SynthesizeRecipe(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.sfx.json",
                                     samples, rate, &error);
  if (!ok) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (rate < 8000 || rate > 48000 || samples.empty()) __builtin_trap();
  for (float s : samples)
    if (!std::isfinite(s)) __builtin_trap();
  return 0;
}
