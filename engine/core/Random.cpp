/*
 * Draws advance one shared Mersenne Twister, so equal seeds repeat the same results as long as the
 * calls come in the same order; an empty or reversed range draws nothing.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

static uint64_t g_seed = Random::kDefaultSeed;
static std::mt19937_64& Engine() {
  static std::mt19937_64 gen(Random::kDefaultSeed);
  return gen;
}

void Random::InitState(uint64_t seed) {
  g_seed = seed;
  Engine().seed(seed);
}
uint64_t Random::seed() { return g_seed; }

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened first: from -2000000000 to 2000000000 the span is 4000000000, more than an int holds.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  return static_cast<int>(lo + static_cast<int64_t>(Engine()() % span));
}

float Random::Range(float lo, float hi) {
  if (hi <= lo) return lo;
  return lo + (hi - lo) * Value();
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 are reachable.
  return static_cast<float>(Engine()() >> 40) / static_cast<float>((1u << 24) - 1);
}

}  // namespace engine
