/*
 * Hands event texts to one shared sink, kept in a function-local static so that it is constructed
 * before its first use.
 */
#include "src/nft/api/NFTLog.h"

#include <utility>

namespace NFT {

namespace {
std::function<void(const std::string&)>& TheSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void NFTLog::Log(const std::string& str) {
  if (const auto& sink = TheSink()) sink(str);
}

void NFTLog::SetSink(std::function<void(const std::string&)> sink) { TheSink() = std::move(sink); }

}  // namespace NFT
