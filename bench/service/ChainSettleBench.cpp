// Settlement on the development chain: withdrawals settled a second, and the time from
// "withdraw:apply" to the confirmed transfer (p50, p99), with a service in this process on a
// throwaway data folder and development chain.
//   build/bench_chain_settle [--withdrawals N] [--clients N]
#include <httplib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "service/Crypto.h"
#include "service/Economy.h"
#include "service/Service.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

// Starts a settlement service on its own thread over a temporary data folder, then drives it
// through HTTPS like real clients. Players are registered, logged in and funded one after another
// before the clock starts; then one thread per player sends withdrawals until the shared quota is
// used up. The main thread joins them, polls the settlements table until nothing is pending, and
// reads the latencies from the service's own store. Shutdown runs in order: stop the service, join
// its thread, destroy it, delete the folder.
int main(int argc, char** argv) {
  CLI::App app("withdrawals settled on the development chain");
  int withdrawals = 200, clients = 8;
  app.add_option("--withdrawals", withdrawals, "how many")->check(CLI::Range(1, 100000));
  app.add_option("--clients", clients, "parallel clients, each a player of its own")->check(CLI::Range(1, 256));
  CLI11_PARSE(app, argc, argv);

  fs::path dir = fs::temp_directory_path() / ("chain-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  nftservice::ServiceOptions opt;
  opt.dataDir = dir;
  opt.quiet = true;
  opt.rateLimit = 0;
  // Grows with the clients, so the default 8 give 12 and the count stays above the number of
  // kept-alive connections.
  opt.threads = clients + 4;
  opt.chain.mode = nftservice::settle::ChainOptions::Mode::Dev;
  int rc = 0;
  {
    // The enclosing block ends the service's lifetime before the folder under it is removed.
    nftservice::Service service(opt);
    const int port = service.Bind();
    std::thread server([&] { service.Run(); });
    service.WaitUntilRunning();
    auto connect = [&] {
      auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
      // Certificate checking stays on, so the client has to be given the service's own CA file for
      // the handshake to pass.
      c->set_ca_cert_path(service.CaFile().c_str());
      c->enable_server_certificate_verification(true);
      c->set_keep_alive(true);
      return c;
    };
    std::vector<std::string> tokens;
    for (int i = 0; i < clients; ++i) {
      auto c = connect();
      auto reg = c->Post("/api/v1/wallet:register",
                         httplib::Params{{"gid", "1011"},
                                         {"data", nftservice::Base64(service.EncryptForRegistration(
                                                      R"({"countryCode":"NL","timezone":"+01:00"})"))}});
      // With exceptions off, a malformed body parses to a discarded value and a failed request
      // becomes null; neither is an object, so both end in the error below.
      json r = reg ? json::parse(reg->body, nullptr, false) : json();
      if (!r.is_object() || !r.value("success", false)) {
        std::cerr << "registration failed\n";
        return 1;
      }
      auto login = c->Post("/api/v1/wallet:login", httplib::Params{{"mnemonic", r["data"]["words"].get<std::string>()}});
      json l = json::parse(login->body, nullptr, false);
      tokens.push_back(l["data"]["token"]);
      long long user = nftservice::UserByAddress(service.store(), l["data"]["walletAddress"]);
      nftservice::GrantBalance(service.store(), user, "spend", "USDC", 1000000000000LL, 0);
    }
    std::atomic<int> next{0}, refused{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t)
      threads.emplace_back([&, t] {
        auto c = connect();
        httplib::Headers h{{"authorization", tokens[static_cast<size_t>(t)]}};
        // The post-increment hands each number to one thread: with 200 withdrawals the values 0 to
        // 199 send a request, and each thread stops on its first value of 200 or more.
        while (next++ < withdrawals) {
          auto r = c->Post("/api/v1/withdraw:apply", h, httplib::Params{{"asset", "USDC"}, {"amount", "1"}});
          // Counts failed requests as well as refusals; the match needs compact JSON, with no
          // space after the colon.
          if (!r || r->body.find("\"success\":true") == std::string::npos) ++refused;
        }
      });
    for (auto& t : threads) t.join();
    // Settled when every settlement of a withdrawal is done.
    for (;;) {
      auto left = service.store().Read(
          "SELECT COUNT(*) AS n FROM settlements WHERE kind = 'withdraw' AND"
          " status <> 'done'");
      if (left[0].Int("n") == 0) break;
      // The limit runs from the first request, not from the start of this wait. Reaching it still
      // prints the figures for what has settled, but the exit code is 1.
      if (std::chrono::steady_clock::now() - start > std::chrono::minutes(5)) {
        std::cerr << "not settled within five minutes\n";
        rc = 1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The service's clock stamps both ends: the withdrawal's time and the settlement's.
    std::vector<long long> ms;
    for (const auto& row : service.store()
                               .Read("SELECT s.settled - w.time AS ms FROM settlements s JOIN withdrawals w ON w.id ="
                                     " s.ref_id WHERE s.kind = 'withdraw' AND s.status = 'done'")
                               .rows)
      ms.push_back(row.Int("ms"));
    std::sort(ms.begin(), ms.end());
    // Rounds the rank down: for 200 sorted samples p50 is index 99 and p99 is index 197 (0.99 *
    // 199 = 197.01).
    auto at = [&](double q) { return ms.empty() ? 0 : ms[static_cast<size_t>(q * static_cast<double>(ms.size() - 1))]; };
    std::cout << "withdrawals " << ms.size() << " (refused " << refused << ") from " << clients << " clients in "
              << seconds << " s: " << static_cast<double>(ms.size()) / seconds << " settled a second; apply to"
              << " confirmed transfer p50 " << at(0.5) << " ms, p99 " << at(0.99) << " ms\n";
    service.Stop();
    server.join();
  }
  fs::remove_all(dir);
  return rc;
}
