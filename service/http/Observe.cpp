/*
 * Installs the health, readiness and metrics endpoints and measures the requests that pass through
 * Observed. Observed runs a handler, reads the status it left, and gives word, code and time to
 * the metrics and, if so configured, to the log. The three endpoints go through it as well. A
 * scrape joins the counters kept in memory with gauges that StoreGauges asks of the store and the
 * chain at that moment.
 */
#include "service/http/Observe.h"

#include <httplib.h>

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "service/Economy.h"
#include "service/chain/Rpc.h"
#include "service/http/Metrics.h"
#include "service/ops/ChainRuntime.h"
#include "service/ops/Context.h"
#include "service/ops/Routes.h"

namespace nftservice {

std::vector<std::string> MetricWords() {
  std::vector<std::string> words;
  for (const Route& r : Routes()) words.emplace_back(r.word);
  for (const char* area :
       {"pictures", "guide", "community", "play", "nft", "healthz", "readyz", "metrics", "admin", "admin_api"})
    words.emplace_back(area);
  return words;
}

void Observed(Context& ctx, const std::string& word, httplib::Response& res, const std::function<void()>& handle) {
  const auto start = std::chrono::steady_clock::now();
  handle();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // httplib holds a negative status until one is set, so a handler that sets only content counts
  // as 200.
  const int code = res.status < 0 ? 200 : res.status;
  if (!ctx.metrics) return;
  // The log gets the folded label too, so a path word a client made up does not reach it.
  const std::string& label = ctx.metrics->Label(word);
  ctx.metrics->Request(label, code, seconds);
  if (ctx.opt.jsonLog && !ctx.opt.quiet)
    std::cerr << JsonLogLine(code >= 500 ? "error" : "info", "request", label, seconds * 1000, code) + "\n"
              << std::flush;
}

namespace {

// The gauges read from the store (and the chain) when scraped.
std::string StoreGauges(Context& ctx) {
  std::string out;
  out += "# HELP nft_ledger_units Sum of the balances, by asset and account, in the asset's smallest units.\n";
  out += "# TYPE nft_ledger_units gauge\n";
  for (const DbRow& r : ctx.db->Read("SELECT asset, account, SUM(amount) AS total FROM balances GROUP BY asset, account"
                                     " ORDER BY asset, account")
                            .rows)
    out += "nft_ledger_units{asset=\"" + LabelValue(r.Str("asset")) + "\",account=\"" + LabelValue(r.Str("account")) +
           "\"} " + r.Str("total") + "\n";
  out += "# HELP nft_settlement_backlog Settlements not done, by state.\n";
  out += "# TYPE nft_settlement_backlog gauge\n";
  // Starting from zeros keeps a series for a state with no rows; a status outside these three is
  // left out.
  std::map<std::string, long long> states = {{"queued", 0}, {"signed", 0}, {"failed", 0}};
  for (const DbRow& r :
       ctx.db->Read("SELECT status, COUNT(*) AS n FROM settlements WHERE status <> 'done' GROUP BY status").rows)
    if (states.count(r.Str("status"))) states[r.Str("status")] = r.Int("n");
  for (const auto& [state, n] : states)
    out += "nft_settlement_backlog{state=\"" + state + "\"} " + std::to_string(n) + "\n";
  if (ctx.chain) {
    // -1 stands for no answer: a failure inside the try leaves it, and the scrape then says
    // nft_chain_up 0 and omits the lag.
    long long lag = -1;
    try {
      chain::RpcClient rpc(ctx.chain->Setup().rpc, 2);
      DbResult cursor = ctx.db->Read("SELECT block FROM chain_cursor WHERE name = 'hippo'");
      // Head 120 with the cursor at 100 gives 20; with no cursor row yet the lag is the whole
      // height.
      lag = static_cast<long long>(rpc.BlockNumber()) - (cursor.empty() ? 0 : cursor[0].Int("block"));
    } catch (const std::exception&) {
    }
    out += "# HELP nft_chain_up Whether the chain answered this scrape.\n# TYPE nft_chain_up gauge\n";
    out += std::string("nft_chain_up ") + (lag >= 0 ? "1" : "0") + "\n";
    if (lag >= 0)
      out += "# HELP nft_chain_follower_lag_blocks Blocks the transfer follower is behind the chain's head.\n"
             "# TYPE nft_chain_follower_lag_blocks gauge\nnft_chain_follower_lag_blocks " +
             std::to_string(lag) + "\n";
  }
  return out;
}

}  // namespace

// The handlers keep a reference to ctx, so it must outlive the server's use of them.
void InstallObservability(Context& ctx, httplib::Server& server) {
  using Req = const httplib::Request&;
  using Res = httplib::Response&;
  server.Get("/healthz", [&ctx](Req, Res res) {
    Observed(ctx, "healthz", res, [&] { res.set_content("ok\n", "text/plain"); });
  });
  server.Get("/readyz", [&ctx](Req, Res res) {
    Observed(ctx, "readyz", res, [&] {
      std::string why;
      try {
        ctx.db->Read("SELECT 1 AS one");
      } catch (const std::exception&) {
        why = "the store does not answer";
      }
      // The chain is asked only when the store answered, so the reply names the first failure.
      if (why.empty() && ctx.chain) {
        try {
          chain::RpcClient(ctx.chain->Setup().rpc, 2).BlockNumber();
        } catch (const std::exception&) {
          why = "the chain does not answer";
        }
      }
      res.status = why.empty() ? 200 : 503;
      res.set_content(why.empty() ? "ready\n" : why + "\n", "text/plain");
    });
  });
  server.Get("/metrics", [&ctx](Req, Res res) {
    Observed(ctx, "metrics", res, [&] {
      // Taken before Observed counts this request, so a scrape does not include itself.
      std::string text = ctx.metrics ? ctx.metrics->Text() : std::string();
      // If a gauge query fails, the counters already in text are still served.
      try {
        text += StoreGauges(ctx);
      } catch (const std::exception& e) {
        ctx.Log(std::string("metrics: ") + e.what());
      }
      res.set_content(text, "text/plain; version=0.0.4; charset=utf-8");
    });
  });
}

}  // namespace nftservice
