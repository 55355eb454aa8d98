#pragma once
#include <atomic>

namespace bench {
extern std::atomic<long long> g_allocations;

// Allocations made while it lives.
class AllocScope {
 public:
  AllocScope() : m_start(g_allocations.load()) {}
  long long count() const { return g_allocations.load() - m_start; }

 private:
  long long m_start;
};
}  // namespace bench
