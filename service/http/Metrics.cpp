/*
 * Counts requests and times store work under one mutex, and prints the result as Prometheus text.
 * Request and StoreTransaction add to the counters and histograms; Text walks the same maps under
 * the same lock, so the counters of one scrape agree with each other. TimedStore wraps a store in
 * Timed, which reports each transaction's duration through StoreTransaction. Label folds words
 * outside the fixed set into one, which bounds the number of series.
 */
#include "service/http/Metrics.h"

#include <chrono>
#include <cstdio>

#include "service/Store.h"

namespace nftservice {

namespace {

std::string Number(double v) {
  char buf[64];
  // Nine significant digits print the bound 0.0025 as 0.0025 and 1 as plain 1, with no trailing
  // zeros.
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

void HistogramLines(std::string& out, const std::string& name, const std::string& labels,
                    const std::array<unsigned long long, Metrics::kBuckets.size()>& le, unsigned long long count,
                    double sum) {
  // With no labels the comma and the outer braces must vanish: the store's histogram gives
  // _bucket{le="0.001"} and a bare _sum.
  const std::string sep = labels.empty() ? "" : ",";
  for (size_t i = 0; i < le.size(); ++i)
    out += name + "_bucket{" + labels + sep + "le=\"" + Number(Metrics::kBuckets[i]) + "\"} " + std::to_string(le[i]) +
           "\n";
  // A time above the last bound, 5 seconds, is in no bucket of the array, so +Inf takes the full
  // count.
  out += name + "_bucket{" + labels + sep + "le=\"+Inf\"} " + std::to_string(count) + "\n";
  const std::string braces = labels.empty() ? "" : "{" + labels + "}";
  out += name + "_sum" + braces + " " + Number(sum) + "\n";
  out += name + "_count" + braces + " " + std::to_string(count) + "\n";
}

class Timed final : public Store {
  struct Done {
    Metrics& m;
    std::chrono::steady_clock::time_point start;
    ~Done() { m.StoreTransaction(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()); }
  };

 public:
  Timed(std::unique_ptr<Store> inner, Metrics& metrics) : m_inner(std::move(inner)), m_metrics(metrics) {}
  void Transact(const std::function<void(DbTx&)>& work) override {
    // Done reports in its destructor, so a transaction that throws is timed too.
    Done done{m_metrics, std::chrono::steady_clock::now()};
    m_inner->Transact(work);
  }
  void TransactJoined(const std::function<void(DbTx&)>& work) override {
    Done done{m_metrics, std::chrono::steady_clock::now()};
    m_inner->TransactJoined(work);
  }
  DbResult Read(const std::string& sql, const DbParams& params) override { return m_inner->Read(sql, params); }
  std::string Kind() const override { return m_inner->Kind(); }

 private:
  std::unique_ptr<Store> m_inner;
  Metrics& m_metrics;
};

}  // namespace

std::string LabelValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    // The backslash is escaped as well, or a value ending in one would swallow the closing quote.
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

Metrics::Metrics(std::vector<std::string> words) : m_words(words.begin(), words.end()) {}

// The words do not change after construction, so this needs no lock, and the returned reference
// stays valid while the object lives.
const std::string& Metrics::Label(const std::string& word) const {
  static const std::string unknown = "unknown";
  auto it = m_words.find(word);
  return it == m_words.end() ? unknown : *it;
}

// Buckets are cumulative, as the format wants: 0.03 seconds raises the seven bounds from 0.05 to
// 5, while 7 seconds raises only count and sum.
void Metrics::Histogram::Add(double seconds) {
  for (size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++le[i];
  ++count;
  sum += seconds;
}

void Metrics::Request(const std::string& word, int code, double seconds) {
  const std::string& label = Label(word);
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_requests[{label, code}];
  m_latency[label].Add(seconds);
  if (code == 429) ++m_limited;
}

void Metrics::StoreTransaction(double seconds) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_store.Add(seconds);
}

std::string Metrics::Text() const {
  std::string out;
  // Called before the lock is taken, so the callback does not run while the counters are held.
  const long long open = openConnections ? openConnections() : 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  out += "# HELP nft_requests_total Requests answered, by path word and HTTP status code.\n";
  out += "# TYPE nft_requests_total counter\n";
  for (const auto& [key, n] : m_requests)
    out += "nft_requests_total{word=\"" + LabelValue(key.first) + "\",code=\"" + std::to_string(key.second) + "\"} " +
           std::to_string(n) + "\n";
  out += "# HELP nft_request_seconds Time to answer a request, by path word.\n";
  out += "# TYPE nft_request_seconds histogram\n";
  for (const auto& [word, h] : m_latency)
    HistogramLines(out, "nft_request_seconds", "word=\"" + LabelValue(word) + "\"", h.le, h.count, h.sum);
  out += "# HELP nft_rate_limited_total Requests refused by the per-address rate limit.\n";
  out += "# TYPE nft_rate_limited_total counter\n";
  out += "nft_rate_limited_total " + std::to_string(m_limited) + "\n";
  out += "# HELP nft_connections_open Connections open now.\n";
  out += "# TYPE nft_connections_open gauge\n";
  out += "nft_connections_open " + std::to_string(open) + "\n";
  out += "# HELP nft_store_transaction_seconds Time of one store transaction, retries included.\n";
  out += "# TYPE nft_store_transaction_seconds histogram\n";
  HistogramLines(out, "nft_store_transaction_seconds", "", m_store.le, m_store.count, m_store.sum);
  return out;
}

std::unique_ptr<Store> TimedStore(std::unique_ptr<Store> inner, Metrics& metrics) {
  return std::make_unique<Timed>(std::move(inner), metrics);
}

}  // namespace nftservice
