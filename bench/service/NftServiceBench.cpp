// Load on the local NFT service: requests per second and p50/p99 latency of "server:status", a
// registration, a login and "game:earnedCalculation" at 1, 16 and 128 keep-alive clients. The
// service runs as its own process pinned to two cores; the clients run on the other cores.
//   build/bench_nft_service [--postgres | --db postgresql://…] [--seconds S] [--clients 1,16,128] [--cores 0,1]
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "service/Crypto.h"
#include "service/DevPostgres.h"
#include "service/Pki.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

struct Target {
  int port = 0;
  fs::path ca;
};

std::unique_ptr<httplib::SSLClient> Connect(const Target& t) {
  auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", t.port);
  c->set_ca_cert_path(t.ca.c_str());
  c->enable_server_certificate_verification(true);
  c->set_keep_alive(true);
  c->set_tcp_nodelay(true);
  c->set_read_timeout(30);
  return c;
}

json Call(httplib::SSLClient& c, bool post, const std::string& word, const httplib::Params& p, const std::string& token) {
  httplib::Headers h;
  if (!token.empty()) h.emplace("authorization", token);
  auto r = post ? c.Post(("/api/v1/" + word).c_str(), h, p) : c.Get(("/api/v1/" + word).c_str(), p, h);
  if (!r) return nullptr;
  return json::parse(r->body, nullptr, false);
}

struct Result {
  double perSecond, p50, p99;
  long long failures;
};

Result Run(const Target& t, int clients, double seconds,
           const std::function<void(httplib::SSLClient&, int, long long)>& op) {
  std::vector<std::vector<double>> lat(static_cast<size_t>(clients));
  std::atomic<long long> failures{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  auto end = Clock::now() + std::chrono::duration<double>(seconds + 0.5);
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&, i] {
      auto c = Connect(t);
      op(*c, i, -1);  // warm the connection (TLS handshake) outside the measurement
      while (!go) std::this_thread::yield();
      for (long long n = 0; Clock::now() < end; ++n) {
        auto t0 = Clock::now();
        try {
          op(*c, i, n);
        } catch (...) {
          ++failures;
        }
        lat[static_cast<size_t>(i)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
    });
  auto start = Clock::now();
  go = true;
  for (auto& th : threads) th.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) {
    return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
  };
  return {static_cast<double>(all.size()) / elapsed, pct(0.50), pct(0.99), failures.load()};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("NFT service load benchmark");
  std::string db, cores = "0,1", service = "";
  double seconds = 3;
  std::vector<int> clientCounts{1, 16, 128};
  app.add_option("--db", db, "postgresql://… (SQLite in a fresh data folder when absent)");
  app.add_option("--seconds", seconds, "seconds per measurement");
  app.add_option("--clients", clientCounts, "keep-alive client counts")->delimiter(',');
  app.add_option("--cores", cores, "cores the service is pinned to (taskset list)");
  app.add_option("--service", service, "the nft-service program (default: beside this one)");
  bool throwaway = false;
  app.add_flag("--postgres", throwaway, "serve a throwaway PostgreSQL cluster made for the run");
  CLI11_PARSE(app, argc, argv);
  std::unique_ptr<nftservice::ThrowawayPostgres> pg;
  if (throwaway) {
    pg = std::make_unique<nftservice::ThrowawayPostgres>();
    if (pg->url().empty()) {
      std::cerr << "no PostgreSQL cluster: " << pg->why() << "\n";
      return 1;
    }
    db = pg->url();
  }
  if (service.empty()) service = (fs::path(argv[0]).parent_path() / "nft-service").string();

  fs::path dir = fs::temp_directory_path() / ("nftsvc-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path out = dir / "out.txt";
  pid_t pid = fork();
  if (pid == 0) {
    freopen(out.c_str(), "w", stdout);
    // Every client comes from 127.0.0.1: the cap on connections per address is raised.
    std::vector<std::string> args{"taskset",         "-c",       cores,         service,        "--data-dir",
                                  dir.string(),      "--listen", "127.0.0.1:0", "--rate-limit", "0",
                                  "--level-seconds", "0",        "--quiet",     "--no-chain",  "--per-address",
                                  "4096"};
    if (!db.empty()) {
      args.push_back("--db");
      args.push_back(db);
    }
    std::vector<char*> cargs;
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    execvp("taskset", cargs.data());
    _exit(127);
  }
  Target t;
  for (int i = 0; i < 200 && !t.port; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    std::string line;
    if (std::getline(in, line)) {
      auto at = line.rfind(':');
      if (at != std::string::npos) t.port = std::atoi(line.c_str() + at + 1);
    }
  }
  if (!t.port) {
    std::cerr << "the service did not start\n";
    kill(pid, SIGTERM);
    return 1;
  }
  t.ca = dir / "ca.pem";
  // Pin the load to the cores the service does not use.
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c = 0; c < static_cast<int>(std::thread::hardware_concurrency()); ++c)
    if (cores.find(std::to_string(c)) == std::string::npos) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);

  nftservice::RegistrationKey key(dir / "registration.key");
  const std::string payload = nftservice::Base64(key.Encrypt(R"({"countryCode":"NL","timezone":"+01:00"})"));
  const httplib::Params regFields{{"gid", "1011"}, {"data", payload}};

  // Wallets for the login and earnings rows: one per client.
  int most = *std::max_element(clientCounts.begin(), clientCounts.end());
  std::vector<std::string> phrases, tokens;
  {
    auto c = Connect(t);
    for (int i = 0; i < most; ++i) {
      json r = Call(*c, true, "wallet:register", regFields, "");
      phrases.push_back(r["data"]["words"]);
      tokens.push_back(Call(*c, true, "wallet:login", {{"mnemonic", phrases.back()}}, "")["data"]["token"]);
    }
  }
  auto check = [](const json& r) {
    if (!r.is_object() || !r.contains("success")) throw std::runtime_error("no reply");
  };
  struct Op {
    const char* name;
    std::function<void(httplib::SSLClient&, int, long long)> fn;
  } ops[] = {
      {"server:status", [&](httplib::SSLClient& c, int, long long) { check(Call(c, false, "server:status", {}, "")); }},
      {"wallet:register",
       [&](httplib::SSLClient& c, int, long long) { check(Call(c, true, "wallet:register", regFields, "")); }},
      {"wallet:login",
       [&](httplib::SSLClient& c, int i, long long) {
         check(Call(c, true, "wallet:login", {{"mnemonic", phrases[static_cast<size_t>(i)]}}, ""));
       }},
      {"game:earnedCalculation",
       [&](httplib::SSLClient& c, int i, long long) {
         check(Call(c, true, "game:earnedCalculation", {}, tokens[static_cast<size_t>(i)]));
       }},
  };
  std::printf("store %s, service on cores %s, %.1f s per row\n", db.empty() ? "sqlite" : "postgresql", cores.c_str(),
              seconds);
  std::printf("%-24s %8s %12s %10s %10s %9s\n", "operation", "clients", "requests/s", "p50 ms", "p99 ms", "failures");
  for (const auto& op : ops)
    for (int n : clientCounts) {
      Result r = Run(t, n, seconds, op.fn);
      std::printf("%-24s %8d %12.0f %10.2f %10.2f %9lld\n", op.name, n, r.perSecond, r.p50, r.p99, r.failures);
      std::fflush(stdout);
    }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
  return 0;
}
