#pragma once
#include <cstdint>

namespace engine {

// The engine's one seedable generator. Int ranges exclude the upper bound, float ranges
// include it, Value() lies in [0, 1].
class Random {
 public:
  static void InitState(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float Value();
};

}  // namespace engine
