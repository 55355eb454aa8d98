#pragma once
#include <limits>

namespace engine {

// Integer arithmetic that stops at the limits instead of wrapping: saved values and content
// values can sit anywhere in int's range, and a wrapped sum turns a fortune into a debt.
inline int SatAdd(int a, int b) {
  int r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

inline int SatSub(int a, int b) {
  int r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

inline int SatMul(int a, int b) {
  int r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return (a < 0) == (b < 0) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

// A float rounded down to int, stopping at int's limits (NaN gives 0); a plain cast past the
// limits is undefined.
inline int SatFloor(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  int i = static_cast<int>(v);
  return i > v ? i - 1 : i;
}

}  // namespace engine
