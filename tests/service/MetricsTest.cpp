/*
 * Scrapes /metrics from an in-process service and compares the numbers with requests the tests
 * have just sent, then probes /healthz and /readyz. Fetch gets the page through a Harness and
 * hands its text to Parse, which fills maps that the tests look up by full sample name, labels
 * included. Where setup calls may already have counted, a test takes the difference of two
 * scrapes. The readiness test also runs a stub chain node on a thread of its own.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/service/ServiceHarness.h"

using namespace service_test;
namespace fs = std::filesystem;

namespace {

// A scrape in exposition format: every sample by its name with labels, and every TYPE. Fails
// the test on a line that is neither a comment nor a sample.
struct Scrape {
  std::map<std::string, double> samples;
  std::map<std::string, std::string> types;
  // An absent series reads as 0, so a difference works even if the first scrape lacked it; to
  // prove that a series exists, look in samples instead.
  double Get(const std::string& key) const {
    auto it = samples.find(key);
    return it == samples.end() ? 0 : it->second;
  }
};

Scrape Parse(const std::string& text) {
  static const std::regex sample(
      R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="([^"\\]|\\.)*",?)*\})? (-?[0-9.eE+-]+|\+Inf|NaN))");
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
      // A histogram declares one TYPE for its three kinds of sample: nft_request_seconds_bucket is
      // looked up as nft_request_seconds.
      std::string base = std::regex_replace(name, std::regex("_(bucket|sum|count)$"), "");
      EXPECT_TRUE(s.types.count(name) || s.types.count(base)) << "a sample before its TYPE: " << line;
      // Split at the last space, because a quoted label value may hold spaces itself. The key
      // keeps its labels exactly as printed, so lookups depend on label order.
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

// A loopback port that was free a moment ago and has no listener now: connections are refused.
int ClosedLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  // The port stays 0, so bind lets the kernel pick a free one and getsockname reads it back;
  // listen is never called.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

}  // namespace

TEST(Metrics, CountRequestsByPathWordAndCodeWithoutPlayerData) {
  Harness h;
  std::string address;
  std::string token = h.NewPlayer(nullptr, &address);
  // Taken after NewPlayer, so whatever its calls counted drops out of the differences below.
  Scrape before = Fetch(h);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.Get("wallet:balance", {}, token).ok());
  h.Get("wallet:balance");     // no token: 401
  // The address becomes part of the request path; the sample must carry the label "unknown" and
  // not the path itself.
  h.Get("no:such" + address);  // an unknown word, holding player data
  Scrape after = Fetch(h);

  const std::string ok = R"(nft_requests_total{word="wallet:balance",code="200"})";
  EXPECT_EQ(after.Get(ok) - before.Get(ok), 3);
  EXPECT_EQ(after.Get(R"(nft_requests_total{word="wallet:balance",code="401"})"), 1);
  EXPECT_GE(after.Get(R"(nft_requests_total{word="unknown",code="404"})"), 1);
  EXPECT_EQ(after.types["nft_requests_total"], "counter");
  EXPECT_EQ(after.types["nft_request_seconds"], "histogram");
  const std::string count = R"(nft_request_seconds_count{word="wallet:balance"})";
  // The histogram has no code label, so the refused call counts too: 3 with the token and 1
  // without make 4.
  EXPECT_EQ(after.Get(count) - before.Get(count), 4);
  // Buckets are cumulative: +Inf holds each observation and equals the count, and a lower bound
  // never exceeds a higher one.
  EXPECT_EQ(after.Get(R"(nft_request_seconds_bucket{word="wallet:balance",le="+Inf"})"), after.Get(count));
  EXPECT_LE(after.Get(R"(nft_request_seconds_bucket{word="wallet:balance",le="0.001"})"),
            after.Get(R"(nft_request_seconds_bucket{word="wallet:balance",le="0.01"})"));
  EXPECT_GT(after.Get("nft_store_transaction_seconds_count"), 0);  // the registration wrote
  EXPECT_GE(after.Get("nft_connections_open"), 1);
  EXPECT_EQ(after.types["nft_ledger_units"], "gauge");
  EXPECT_GT(after.Get(R"(nft_ledger_units{asset="VXT",account="spend"})"), 0);
  EXPECT_EQ(after.Get(R"(nft_settlement_backlog{state="failed"})"), 0);
  // Asks for presence, since Get could not tell a missing series from one at 0.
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

// Readiness with settlement on a chain: a chain node on loopback that answers (a JSON-RPC stub
// for the block height), one that answers only errors, and none at all (a port nobody listens
// on). The process stays healthy throughout; it is ready only while the chain answers.
TEST(Metrics, ReadinessFollowsTheSettlementChain) {
  httplib::Server node;
  // Written by the test thread and read by the node's handler thread, hence atomic.
  std::atomic<bool> answering{true};
  node.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
    // Parsing without exceptions turns a bad body into a non-object, which gets the error reply
    // below.
    json call = json::parse(req.body, nullptr, false);
    json reply = {{"jsonrpc", "2.0"}, {"id", call.is_object() ? call.value("id", json(0)) : json(0)}};
    if (answering && call.is_object() && call.value("method", "") == "eth_blockNumber")
      reply["result"] = "0x10";
    else
      reply["error"] = {{"code", -32000}, {"message", "not here"}};
    res.set_content(reply.dump(), "application/json");
  });
  // Binding comes before the thread starts, so the port is known when the cases are built.
  const int nodePort = node.bind_to_any_port("127.0.0.1");
  ASSERT_GT(nodePort, 0);
  std::thread serving([&] { node.listen_after_bind(); });
  const int closedPort = ClosedLoopbackPort();
  ASSERT_GT(closedPort, 0);

  struct Case {
    const char* what;
    int port;
    bool answering;
    int ready;
    const char* body;
  } cases[] = {
      {"a chain that answers", nodePort, true, 200, "ready\n"},
      {"a chain that answers only errors", nodePort, false, 503, "the chain does not answer\n"},
      {"no chain at the address", closedPort, true, 503, "the chain does not answer\n"},
  };
  // Each case starts its own service on its own folder; the Harness constructor must succeed even
  // when no chain answers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answering = c.answering;
    fs::path dir = TempDir("readyz");
    {
      // The inner block closes the stream, so the contracts are on disk before the service starts.
      std::ofstream contracts(dir / "contracts.json");
      contracts << R"({"usdc":"0x1000000000000000000000000000000000000001",)"
                << R"("hippo":"0x2000000000000000000000000000000000000002"})";
    }
    nftservice::ServiceOptions opt;
    opt.dataDir = dir;
    opt.chain.mode = nftservice::settle::ChainOptions::Mode::External;
    opt.chain.url = "http://127.0.0.1:" + std::to_string(c.port);
    opt.chain.contractsFile = dir / "contracts.json";
    Harness h(opt);
    auto ready = h.Raw("/readyz");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->status, c.ready);
    EXPECT_EQ(ready->body, c.body);
    auto healthy = h.Raw("/healthz");
    ASSERT_TRUE(healthy);
    EXPECT_EQ(healthy->status, 200);
  }
  // stop makes listen_after_bind return; without it the join would wait forever.
  node.stop();
  serving.join();
}

TEST(Metrics, CountRateLimitRefusals) {
  nftservice::ServiceOptions opt;
  opt.rateLimit = 1;  // a burst of 2
  Harness h(opt);
  // With a burst of 2, five quick calls leave 5 - 2 = 3 refused.
  for (int i = 0; i < 5; ++i) h.Get("server:status");
  // Fetch expects a 200 here although the burst is spent, so the scrape must not be limited.
  Scrape s = Fetch(h);
  EXPECT_GE(s.Get("nft_rate_limited_total"), 3);
  // Only server:status has been called, so its 429 samples must account for the whole total.
  EXPECT_EQ(s.Get("nft_rate_limited_total"), s.Get(R"(nft_requests_total{word="server:status",code="429"})"));
}
