/*
 * Draws many numbers from the shared static generator and checks bounds, coverage, empty ranges
 * and repeatability. InitState sets the generator's state, so a test that depends on particular
 * draws seeds it first.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

using engine::Random;

TEST(RandomTest, IntRangeExcludesItsUpperBoundAndReachesEveryOtherValue) {
  Random::InitState(7);
  struct Case {
    int lo, hi;
  };
  const Case cases[] = {{0, 3}, {-3, 3}, {10, 11}, {-5, -2}};
  for (const Case& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = Random::Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    // The draws are already known to be in bounds, so this count proves that no value was missed:
    // -3..3 must give 6 distinct ones.
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo) << c.lo << ".." << c.hi;
  }
  // The width here, 4294967295, does not fit in an int.
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, EmptyOrReversedRangesGiveTheLowerBound) {
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 4), 5);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
  EXPECT_EQ(Random::Range(2.5f, 1.0f), 2.5f);
}

TEST(RandomTest, FloatRangeStaysWithinBothBoundsAndSpreadsOverThem) {
  Random::InitState(11);
  // Both start outside the range, so the first draw replaces them.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 20000; ++i) {
    float v = Random::Range(-2.0f, 3.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 3.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    float u = Random::Value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_LT(lo, -1.99f);
  EXPECT_GT(hi, 2.99f);
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
  auto draw = [](uint64_t seed) {
    Random::InitState(seed);
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(static_cast<float>(Random::Range(0, 1000)));
      out.push_back(Random::Range(0.0f, 1.0f));
    }
    return out;
  };
  // Each call reseeds, so earlier draws cannot affect the comparison.
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
}

}  // namespace
