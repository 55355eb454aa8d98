/*
 * Builds one JSON object from the current UTC time and the given fields, leaving out an empty
 * word, a negative duration and a zero code.
 */
#include "service/LogLine.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

namespace nftservice {

std::string JsonLogLine(const std::string& level, const std::string& message, const std::string& word, double ms,
                        int code) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char stamp[40];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
  char frac[8];
  std::snprintf(frac, sizeof frac, ".%03dZ", static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
  nlohmann::json line = {{"time", std::string(stamp) + frac}, {"level", level}, {"message", message}};
  if (!word.empty()) line["word"] = word;
  if (ms >= 0) line["duration_ms"] = ms;
  if (code) line["code"] = code;
  // Without the replace handler, dump throws on invalid UTF-8. Line breaks inside a message are
  // escaped, so the entry stays on one line.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace nftservice
