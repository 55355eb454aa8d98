/*
 * Runs tables of operands through the saturating int helpers and checks that results past either
 * limit stop there, while results that fit stay exact.
 */
#include "engine/core/Saturate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(Saturate, SumsDifferencesAndProductsStopAtTheLimits) {
  // 0 - kMin would be 2147483648, one more than kMax, so it stops at kMax; kMin * -1 does the
  // same.
  struct Row {
    char op;
    int a, b, expected;
  } rows[] = {
      {'+', 2147483600, 80, kMax},
      {'+', kMax, 1, kMax},
      {'+', kMin, -1, kMin},
      {'+', 5, -7, -2},
      {'+', kMax, kMin, -1},
      {'-', kMin, 1, kMin},
      {'-', 0, kMin, kMax},
      {'-', kMax, -1, kMax},
      {'-', 10, 3, 7},
      {'*', 1 << 20, 1 << 12, kMax},
      {'*', -(1 << 20), 1 << 12, kMin},
      {'*', kMin, -1, kMax},
      {'*', -3, 4, -12},
      {'*', kMax, 0, 0},
  };
  for (const Row& r : rows) {
    int got = r.op == '+' ? engine::SatAdd(r.a, r.b) : r.op == '-' ? engine::SatSub(r.a, r.b) : engine::SatMul(r.a, r.b);
    EXPECT_EQ(got, r.expected) << r.a << " " << r.op << " " << r.b;
  }
}

TEST(Saturate, FloorOfAFloatStaysInsideInt) {
  // Rounds down and not towards zero, so -2.1 gives -3. NaN has no floor and gives 0.
  struct Row {
    double v;
    int expected;
  } rows[] = {{2.9, 2}, {-2.1, -3}, {-0.5, -1}, {3e9, kMax}, {-3e9, kMin}, {INFINITY, kMax}, {-INFINITY, kMin}, {NAN, 0}};
  for (const Row& r : rows) EXPECT_EQ(engine::SatFloor(r.v), r.expected) << r.v;
}

}  // namespace
