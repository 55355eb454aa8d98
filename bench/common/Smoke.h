#pragma once
// ./test runs every benchmark program once under the sanitizers, to catch crashes, not to
// measure: with CHASERUN_BENCH_SMOKE set, fixed iteration counts shrink to a couple.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace bench {
inline int64_t Iterations(int64_t n) { return std::getenv("CHASERUN_BENCH_SMOKE") ? std::min<int64_t>(n, 2) : n; }
}  // namespace bench
