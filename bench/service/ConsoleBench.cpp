// The operator console on a large store: the page load (the page, its style and modules, the
// session and the overview) and a player search by address, e-mail and name, timed on loopback.
//   build/bench_console [--players N] [--rounds R] [--db postgresql://…]
#include <httplib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "service/Crypto.h"
#include "service/Operators.h"
#include "service/Service.h"
#include "service/Store.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Fractional milliseconds; Clock is the steady clock, so a change of the wall clock during a run
// can't bend a sample.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the samples by value, so the sort leaves the caller's list alone. It needs at least one
// sample, which the lower bound of 1 on --rounds provides. With 30 rounds p50 is ms[15] and p95 is
// ms[28] (30 * 95 / 100, rounded down), so both indexes stay below the size.
void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s p50 %7.2f ms   p95 %7.2f ms   max %7.2f ms\n", what, ms[ms.size() / 2], ms[ms.size() * 95 / 100],
              ms.back());
}

// `n` players in batches, as the registration writes them (no keys: the console reads none).
void Fill(nftservice::Store& store, int n) {
  // No step here: the lambda moves `at` on by reference, one transaction for up to 5000 players.
  // 12000 players make transactions of 5000, 5000 and 2000.
  for (int at = 0; at < n;) {
    store.Transact([&](nftservice::DbTx& tx) {
      for (int end = std::min(n, at + 5000); at < end; ++at) {
        // The address follows from the player's number alone, so main can work out the address of
        // a player to search for without reading the store.
        const std::string hex = nftservice::Hex(nftservice::Sha256(std::to_string(at))).substr(0, 40);
        tx.Exec("INSERT INTO users (address, phrase_hash, phrase_sealed, key_sealed, name, email, avatar, country,"
                " timezone, gid, created) VALUES ($1, $2, '', '', $3, $4, '', 'DE', '+01:00', 1011, $5)",
                {"0x" + hex, hex, "Rider " + std::to_string(at), "p" + std::to_string(at) + "@example.org",
                 1700000000000LL + at});
        // The balance goes to user id at + 1, so the ids must count up from 1 in the order of
        // insertion, as they do in a store without earlier users.
        tx.Exec("INSERT INTO balances (user_id, account, asset, amount) VALUES ($1, 'spend', 'VXT', 1000)",
                {static_cast<long long>(at + 1)});
      }
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("the operator console on a large store");
  int players = 100000, rounds = 30;
  std::string db;
  app.add_option("--players", players, "players in the store")->check(CLI::Range(1, 10000000));
  app.add_option("--rounds", rounds, "timed rounds of each measure")->check(CLI::Range(1, 100000));
  app.add_option("--db", db, "a postgresql://… store instead of SQLite in a temporary folder");
  CLI11_PARSE(app, argc, argv);

  const fs::path dir = fs::temp_directory_path() / ("bench-console-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  nftservice::ServiceOptions opt;
  opt.dataDir = dir;
  opt.db = db;
  opt.quiet = true;
  opt.rateLimit = 0;
  opt.threads = 16;
  int code = 0;
  {
    // The service lives in its own block, so it is destroyed before its data folder is removed
    // below.
    nftservice::Service service(opt);
    const int port = service.Bind();
    std::thread run([&] { service.Run(); });
    service.WaitUntilRunning();
    auto t0 = Clock::now();
    Fill(service.store(), players);
    std::printf("store: %s, %d players written in %.1f s\n", service.store().Kind().c_str(), players,
                Ms(Clock::now() - t0) / 1000);
    // The password is made by this call and returned here; the sign-in below depends on it.
    const std::string password = nftservice::admin::AddOperator(service.store(), "bench", 0);

    httplib::SSLClient c("127.0.0.1", port);
    // The certificate check is on, so the client has to be given the authority that the service
    // names in CaFile().
    c.set_ca_cert_path(service.CaFile().c_str());
    c.enable_server_certificate_verification(true);
    c.set_keep_alive(true);
    auto in = c.Post("/admin/signin", nlohmann::json{{"name", "bench"}, {"password", password}}.dump(),
                     "application/json");
    if (!in || in->status != 200) {
      std::fprintf(stderr, "bench_console: sign-in failed\n");
      code = 1;
    } else {
      const std::string cookie = in->get_header_value("Set-Cookie");
      // Keeps the name=value pair of the cookie and drops its attributes: "a=b; Path=/" becomes
      // "a=b". Without a semicolon find gives npos and the whole text stays.
      httplib::Headers h = {{"Cookie", cookie.substr(0, cookie.find(';'))},
                            {"X-CSRF-Token", nlohmann::json::parse(in->body)["csrf"].get<std::string>()}};
      c.Post("/admin/api/password", h, nlohmann::json{{"password", password}, {"newPassword", password + "-own"}}.dump(),
             "application/json");
      // One sample is the whole list of paths fetched in turn over the same client, so the page
      // load is the sum of its seven requests. A failed request sets the exit code and stays in
      // the time; the round goes on.
      auto timed = [&](const std::vector<std::string>& paths) {
        std::vector<double> ms;
        for (int r = 0; r < rounds; ++r) {
          auto start = Clock::now();
          for (const auto& p : paths) {
            auto res = c.Get(p.c_str(), h);
            if (!res || res->status != 200) {
              std::fprintf(stderr, "bench_console: %s answered %d\n", p.c_str(), res ? res->status : -1);
              code = 1;
            }
          }
          ms.push_back(Ms(Clock::now() - start));
        }
        return ms;
      };
      // The player in the middle: 50000 of 100000. The same hash as in Fill gives the start of
      // that player's address, here its first 12 hex digits.
      const std::string mid = std::to_string(players / 2);
      const std::string address = nftservice::Hex(nftservice::Sha256(mid)).substr(0, 12);
      Report("page load (7 requests)", timed({"/admin/", "/admin/console.css", "/admin/console.js", "/admin/api.js",
                                              "/admin/dom.js", "/admin/api/session", "/admin/api/overview"}));
      Report("search by address start", timed({"/admin/api/players?q=0x" + address}));
      Report("search by e-mail", timed({"/admin/api/players?q=p" + mid + "%40example.org"}));
      // Matches one name start only: any longer number beginning with these digits is at least ten
      // times as large, beyond the last player.
      Report("search by name start", timed({"/admin/api/players?q=Rider%20" + mid}));
      Report("first page of all players", timed({"/admin/api/players?limit=50"}));
      Report("a page deep in the list", timed({"/admin/api/players?limit=50&before=" + mid}));
    }
    // Run() occupies its thread until the service is stopped, so Stop comes before join; a
    // std::thread destroyed while joinable would end the program.
    service.Stop();
    run.join();
  }
  std::error_code ec;
  // With an error code remove_all doesn't throw on a file it can't delete, and the exit code still
  // tells how the requests went.
  fs::remove_all(dir, ec);
  return code;
}
