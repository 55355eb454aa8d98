#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "tests/service/ServiceHarness.h"

using namespace service_test;

namespace {

// A scrape in exposition format: every sample by its name with labels, and every TYPE. Fails
// the test on a line that is neither a comment nor a sample.
struct Scrape {
  std::map<std::string, double> samples;
  std::map<std::string, std::string> types;
  double Get(const std::string& key) const {
    auto it = samples.find(key);
    return it == samples.end() ? 0 : it->second;
  }
};

Scrape Parse(const std::string& text) {
  static const std::regex sample(R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="([^"\\]|\\.)*",?)*\})? (-?[0-9.eE+-]+|\+Inf|NaN))");
  static const std::regex type(R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped))");
  Scrape s;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, type)) {
      s.types[m[1]] = m[2];
    } else if (line.rfind("# HELP ", 0) == 0) {
    } else if (std::regex_match(line, m, sample)) {
      const std::string name = m[1];
      std::string base = std::regex_replace(name, std::regex("_(bucket|sum|count)$"), "");
      EXPECT_TRUE(s.types.count(name) || s.types.count(base)) << "a sample before its TYPE: " << line;
      s.samples[line.substr(0, line.rfind(' '))] = std::stod(line.substr(line.rfind(' ') + 1));
    } else {
      ADD_FAILURE() << "not exposition format: " << line;
    }
  }
  return s;
}

Scrape Fetch(Harness& h) {
  auto r = h.Raw("/metrics");
  EXPECT_TRUE(r && r->status == 200);
  EXPECT_EQ(r->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
  return r ? Parse(r->body) : Scrape{};
}

}  // namespace

TEST(Metrics, CountRequestsByPathWordAndCodeWithoutPlayerData) {
  Harness h;
  std::string address;
  std::string token = h.NewPlayer(nullptr, &address);
  Scrape before = Fetch(h);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.Get("wallet:balance", {}, token).ok());
  h.Get("wallet:balance");  // no token: 401
  h.Get("no:such" + address);   // an unknown word, holding player data
  Scrape after = Fetch(h);

  const std::string ok = R"(nft_requests_total{word="wallet:balance",code="200"})";
  EXPECT_EQ(after.Get(ok) - before.Get(ok), 3);
  EXPECT_EQ(after.Get(R"(nft_requests_total{word="wallet:balance",code="401"})"), 1);
  EXPECT_GE(after.Get(R"(nft_requests_total{word="unknown",code="404"})"), 1);
  EXPECT_EQ(after.types["nft_requests_total"], "counter");
  EXPECT_EQ(after.types["nft_request_seconds"], "histogram");
  const std::string count = R"(nft_request_seconds_count{word="wallet:balance"})";
  EXPECT_EQ(after.Get(count) - before.Get(count), 4);
  EXPECT_EQ(after.Get(R"(nft_request_seconds_bucket{word="wallet:balance",le="+Inf"})"), after.Get(count));
  EXPECT_LE(after.Get(R"(nft_request_seconds_bucket{word="wallet:balance",le="0.001"})"),
            after.Get(R"(nft_request_seconds_bucket{word="wallet:balance",le="0.01"})"));
  EXPECT_GT(after.Get("nft_store_transaction_seconds_count"), 0);  // the registration wrote
  EXPECT_GE(after.Get("nft_connections_open"), 1);
  EXPECT_EQ(after.types["nft_ledger_units"], "gauge");
  EXPECT_GT(after.Get(R"(nft_ledger_units{asset="VXT",account="spend"})"), 0);
  EXPECT_EQ(after.Get(R"(nft_settlement_backlog{state="failed"})"), 0);
  EXPECT_EQ(after.samples.count("nft_rate_limited_total"), 1u);
  auto text = h.Raw("/metrics");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->body.find(address), std::string::npos);
  EXPECT_EQ(text->body.find(token), std::string::npos);
}

TEST(Metrics, HealthAndReadinessAnswer) {
  Harness h;
  for (const char* path : {"/healthz", "/readyz"}) {
    auto r = h.Raw(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
  }
}

TEST(Metrics, CountRateLimitRefusals) {
  nftservice::ServiceOptions opt;
  opt.rateLimit = 1;  // a burst of 2
  Harness h(opt);
  for (int i = 0; i < 5; ++i) h.Get("server:status");
  Scrape s = Fetch(h);
  EXPECT_GE(s.Get("nft_rate_limited_total"), 3);
  EXPECT_EQ(s.Get("nft_rate_limited_total"), s.Get(R"(nft_requests_total{word="server:status",code="429"})"));
}
