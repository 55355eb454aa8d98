#pragma once
// The service seen from outside while it runs: /healthz, /readyz, /metrics, and one JSON log
// line per request when the log is JSON.
#include <functional>
#include <string>
#include <vector>

#include "service/LogLine.h"

namespace httplib {
class Server;
struct Response;
}  // namespace httplib

namespace nftservice {

struct Context;

// The labels requests are counted under: every path word of the route table and the areas
// outside /api/v1/.
std::vector<std::string> MetricWords();

// Runs `handle` for a request counted under `word` (a word not in MetricWords() is "unknown").
void Observed(Context& ctx, const std::string& word, httplib::Response& res, const std::function<void()>& handle);

void InstallObservability(Context& ctx, httplib::Server& server);

}  // namespace nftservice
