/*
 * Refills a peer's bucket by the time since its last request and spends one token per allowed
 * request.
 */
#include "service/http/RateLimiter.h"

#include <algorithm>

namespace nftservice {

// The floor of 1 matters for slow rates: at 0.3 a second the burst would be 0.6, and no request
// could pass.
RateLimiter::RateLimiter(double perSecond) : m_rate(perSecond), m_burst(std::max(1.0, perSecond * 2)) {}

bool RateLimiter::Allow(const std::string& peer) {
  if (m_rate <= 0) return true;
  auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_buckets.size() > 10000) m_buckets.clear();  // bounded memory under address floods
  auto& b = m_buckets[peer];
  if (b.last.time_since_epoch().count() == 0) {
    b.tokens = m_burst;
    b.last = now;
  }
  b.tokens = std::min(m_burst, b.tokens + std::chrono::duration<double>(now - b.last).count() * m_rate);
  b.last = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace nftservice
