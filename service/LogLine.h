#pragma once
// The service's log lines when the log is JSON: one object a line.
#include <string>

namespace nftservice {

// One log line as a JSON object: time (UTC, ISO 8601), level, message and any extra fields.
std::string JsonLogLine(const std::string& level, const std::string& message, const std::string& word = {},
                        double ms = -1, int code = 0);

}  // namespace nftservice
