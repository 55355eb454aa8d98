#pragma once
// The envelope every reply of the NFT service shares, and the reply step of every operation.
#include <functional>
#include <optional>
#include <string>

#include "engine/net/JsonMap.h"

namespace NFT {

template <class Data>
struct ServiceResult {
  std::string code;
  std::optional<Data> data;
  std::string msg;
  bool success = false;
  static void Map(engine::JsonMapper<ServiceResult>& m) {
    m("code", &ServiceResult::code)("data", &ServiceResult::data)("msg", &ServiceResult::msg)("success",
                                                                                              &ServiceResult::success);
  }
};

// Called exactly once with the mapped record, or with none for a failed or unreadable reply.
template <class R>
using ResultCallback = std::function<void(std::optional<R>)>;

// No text, empty text or text that is not the record's JSON: none.
template <class R>
std::optional<R> MapReply(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return engine::JsonMap::Read<R>(*text);
}

}  // namespace NFT
