#pragma once
#include <cstdint>

namespace engine {

// The engine's one seedable generator. Int ranges exclude the upper bound, float ranges
// include it, Value() lies in [0, 1].
class Random {
 public:
  static constexpr uint64_t kDefaultSeed = 12345;
  static void InitState(uint64_t seed);
  static uint64_t seed();  // the last InitState's seed (kDefaultSeed before any)
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float Value();
};

}  // namespace engine
