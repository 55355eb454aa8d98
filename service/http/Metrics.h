#pragma once
// What the service counts while it runs, for GET /metrics (Prometheus text format): requests by
// path word and HTTP code, their latency, store transaction time and the open connections.
// Labels hold path words from a fixed list only, never anything a client chose.
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace nftservice {

class Store;

class Metrics {
 public:
  // `words`: the labels a request may carry; any other is counted as "unknown".
  explicit Metrics(std::vector<std::string> words);
  const std::string& Label(const std::string& word) const;
  void Request(const std::string& word, int code, double seconds);
  void StoreTransaction(double seconds);
  // The server's open connections, read when scraped (unset: 0).
  std::function<long long()> openConnections;
  // The counters and histograms, in exposition format.
  std::string Text() const;

  static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                      0.1,   0.25,   0.5,   1,    2.5,   5};

 private:
  struct Histogram {
    std::array<unsigned long long, kBuckets.size()> le{};
    unsigned long long count = 0;
    double sum = 0;
    void Add(double seconds);
  };
  std::set<std::string> m_words;
  mutable std::mutex m_mutex;
  std::map<std::pair<std::string, int>, unsigned long long> m_requests;
  std::map<std::string, Histogram> m_latency;
  unsigned long long m_limited = 0;
  Histogram m_store;
};

// A store whose transactions and reads are timed into `metrics`.
std::unique_ptr<Store> TimedStore(std::unique_ptr<Store> inner, Metrics& metrics);

// One value of a label in exposition format ("\\", "\"" and line breaks escaped).
std::string LabelValue(const std::string& value);

}  // namespace nftservice
