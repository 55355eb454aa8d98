#pragma once
// A small Ethereum JSON-RPC client over HTTP: plain http only to loopback, https (with the
// system's certificate checks) anywhere else.
#include <atomic>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "service/chain/Eth.h"

namespace nftservice::chain {

bool IsLoopbackHost(std::string_view host);

class RpcClient {
 public:
  // Throws ChainError for a URL it will not use (not http(s), or plain http off loopback).
  explicit RpcClient(const std::string& url, int timeoutSeconds = 10);
  const std::string& Url() const { return m_url; }
  // The call's "result"; throws ChainError for a transport failure or a JSON-RPC error.
  nlohmann::json Call(const std::string& method, const nlohmann::json& params);

  uint64_t ChainId();
  uint64_t BlockNumber();
  uint64_t NonceOf(const std::string& address, const std::string& block = "pending");
  U128 GasPrice();
  U128 BalanceOf(const std::string& address);
  // eth_sendRawTransaction; the node's hash of it.
  std::string SendRaw(std::string_view raw);
  // The receipt of a mined transaction, or nullopt while it is not mined.
  std::optional<nlohmann::json> Receipt(const std::string& txHash);
  // eth_call at the latest block: the returned bytes.
  std::string CallContract(const std::string& to, std::string_view data);
  uint64_t EstimateGas(const std::string& from, const std::string& to, std::string_view data);

 private:
  std::string m_url, m_base, m_path;
  int m_timeout;
  std::atomic<uint64_t> m_id{1};
};

}  // namespace nftservice::chain
