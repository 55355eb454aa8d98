/*
 * Sends JSON-RPC calls to an Ethereum node and turns its answers into checked values. The
 * constructor vets the URL once and splits it into the base and path that Call posts to; the typed
 * methods build the parameters, go through Call, and narrow the result it unwraps. A refused URL,
 * a silent node, an error answer and a result of the wrong type all surface as ChainError.
 */
#include "service/chain/Rpc.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace nftservice::chain {

using nlohmann::json;

bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  if (host.substr(0, 4) != "127.") return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.')
      ++dots;
    else if (c < '0' || c > '9')
      return false;
  }
  return dots == 3;
}

RpcClient::RpcClient(const std::string& url, int timeoutSeconds) : m_url(url), m_timeout(timeoutSeconds) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) throw ChainError("the chain's address is not a URL: " + url);
  std::string kind = url.substr(0, scheme);
  size_t pathAt = url.find('/', scheme + 3);
  std::string authority = url.substr(scheme + 3, pathAt == std::string::npos ? std::string::npos : pathAt - scheme - 3);
  m_path = pathAt == std::string::npos ? "/" : url.substr(pathAt);
  if (authority.empty() || authority.find('@') != std::string::npos)
    throw ChainError("the chain's address needs a host (and no user name): " + url);
  std::string host = authority;
  // An IPv6 address has colons of its own, so it is cut after its bracket and not at the last
  // colon.
  if (host[0] == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else if (size_t colon = host.rfind(':'); colon != std::string::npos) {
    host = host.substr(0, colon);
  }
  if (kind == "http") {
    if (!IsLoopbackHost(host)) throw ChainError("plain http is only for a chain on this machine; use https: " + url);
  } else if (kind != "https") {
    throw ChainError("the chain's address must be http(s): " + url);
  }
  m_base = kind + "://" + authority;
}

json RpcClient::Call(const std::string& method, const json& params) {
  // A client made per call leaves m_id as the only member that changes after construction, and it
  // is atomic.
  httplib::Client cli(m_base);
  // Connecting gets at most 3 seconds even when the timeout for an answer is longer, so an
  // unreachable node shows early.
  cli.set_connection_timeout(std::min(m_timeout, 3), 0);
  cli.set_read_timeout(m_timeout, 0);
  cli.set_write_timeout(m_timeout, 0);
  cli.enable_server_certificate_verification(true);
  json req = {{"jsonrpc", "2.0"}, {"id", m_id++}, {"method", method}, {"params", params}};
  auto res = cli.Post(m_path, req.dump(), "application/json");
  if (!res) throw ChainError("the chain does not answer (" + method + "): " + httplib::to_string(res.error()));
  if (res->status != 200) throw ChainError("the chain answered HTTP " + std::to_string(res->status) + " to " + method);
  // The false turns parse exceptions off; bad JSON comes back as a discarded value, caught on the
  // next line.
  json body = json::parse(res->body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) throw ChainError("the chain's answer to " + method + " is not JSON");
  if (body.contains("error")) {
    const json& e = body["error"];
    // Falls back to the whole error as JSON when it has no message text.
    std::string msg =
        e.is_object() && e.contains("message") && e["message"].is_string() ? e["message"].get<std::string>() : e.dump();
    throw ChainError(method + ": " + msg);
  }
  if (!body.contains("result")) throw ChainError("the chain's answer to " + method + " has no result");
  return body["result"];
}

namespace {

// Quantities travel as strings in Ethereum's JSON-RPC, so a bare JSON number is refused too.
U128 RpcNumber(const json& v, const char* what) {
  if (!v.is_string()) throw ChainError(std::string("the chain's ") + what + " is not a quantity");
  auto q = ParseQuantity(v.get<std::string>());
  if (!q) throw ChainError(std::string("the chain's ") + what + " is not a quantity");
  return *q;
}

uint64_t RpcSmall(const json& v, const char* what) {
  U128 q = RpcNumber(v, what);
  // Without this check the cast would drop the high bits: 2^64 would become 0.
  if (q > UINT64_MAX) throw ChainError(std::string("the chain's ") + what + " is too large");
  return static_cast<uint64_t>(q);
}

}  // namespace

uint64_t RpcClient::ChainId() { return RpcSmall(Call("eth_chainId", json::array()), "chain id"); }
uint64_t RpcClient::BlockNumber() { return RpcSmall(Call("eth_blockNumber", json::array()), "block number"); }
uint64_t RpcClient::NonceOf(const std::string& address, const std::string& block) {
  return RpcSmall(Call("eth_getTransactionCount", {address, block}), "nonce");
}
U128 RpcClient::GasPrice() { return RpcNumber(Call("eth_gasPrice", json::array()), "gas price"); }
U128 RpcClient::BalanceOf(const std::string& address) {
  return RpcNumber(Call("eth_getBalance", {address, "latest"}), "balance");
}

std::string RpcClient::SendRaw(std::string_view raw) {
  json r = Call("eth_sendRawTransaction", {ToHex(raw)});
  if (!r.is_string()) throw ChainError("the chain's transaction hash is not text");
  return r.get<std::string>();
}

std::optional<json> RpcClient::Receipt(const std::string& txHash) {
  json r = Call("eth_getTransactionReceipt", {txHash});
  if (r.is_null()) return std::nullopt;
  // A receipt without a block number counts as not mined yet. One with a number is returned
  // whatever its status field says, so the caller must look there for a revert.
  if (!r.is_object() || !r.contains("blockNumber") || r["blockNumber"].is_null()) return std::nullopt;
  return r;
}

std::string RpcClient::CallContract(const std::string& to, std::string_view data) {
  // The inner pairs become an object and the outer braces an array: [{to, data}, "latest"].
  json r = Call("eth_call", {{{"to", to}, {"data", ToHex(data)}}, "latest"});
  auto bytes = r.is_string() ? FromHex0x(r.get<std::string>()) : std::nullopt;
  if (!bytes) throw ChainError("the chain's eth_call answer is not hex");
  return *bytes;
}

uint64_t RpcClient::EstimateGas(const std::string& from, const std::string& to, std::string_view data) {
  json tx = {{"from", from}, {"data", ToHex(data)}};
  // A transaction without "to" creates a contract, so the field is left out, not sent empty.
  if (!to.empty()) tx["to"] = to;
  // The array is spelled out because some compilers take braces around a single json value as a
  // copy of it.
  return RpcSmall(Call("eth_estimateGas", json::array({tx})), "gas estimate");
}

}  // namespace nftservice::chain
