#pragma once
// A token bucket per peer address: `perSecond` requests a second, bursts of twice that.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace nftservice {

class RateLimiter {
 public:
  explicit RateLimiter(double perSecond);  // 0 or less: no limit
  bool Allow(const std::string& peer);

 private:
  struct Bucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point last{};
  };
  double m_rate, m_burst;
  std::mutex m_mutex;
  std::unordered_map<std::string, Bucket> m_buckets;
};

}  // namespace nftservice
