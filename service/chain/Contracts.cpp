/*
 * Takes compiled bytecode to contracts on a chain, then builds and runs calls on them. Deploy
 * appends ABI-encoded constructor arguments to the loaded creation code and passes the result to
 * SendAndWait, which reads the nonce, signs, sends and polls for the receipt. The call builders
 * only return data for a caller to put in a transaction, while the views run a contract call at
 * once and decode its answer from word 0. A receipt that does not come in time is an empty
 * optional from WaitReceipt but a ChainError from SendAndWait.
 */
#include "service/chain/Contracts.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace nftservice::chain {

using nlohmann::json;

CompiledContracts LoadCompiled(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw ChainError("no compiled contracts at " + file.string() + " (the build makes them with npm's solc)");
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, malformed text gives a discarded value that is not an object, so
  // the first lookup below reports it as a ChainError.
  json j = json::parse(text.str(), nullptr, false);
  CompiledContracts out;
  auto code = [&](const char* name) {
    if (!j.is_object() || !j.contains(name) || !j[name].contains("bytecode") || !j[name]["bytecode"].is_string())
      throw ChainError(file.string() + " has no " + name);
    auto bytes = FromHex0x(j[name]["bytecode"].get<std::string>());
    // A lone "0x" decodes to an empty string rather than nullopt, hence the second test.
    if (!bytes || bytes->empty()) throw ChainError(file.string() + ": the code of " + name + " is not hex");
    return *bytes;
  };
  out.hippoCode = code("Hippo");
  out.usdcCode = code("TestUsdc");
  out.compiler = j.value("compiler", "");
  return out;
}

Signer::Signer(std::string privateKey, uint64_t chain)
    : key(std::move(privateKey)), address(AddressOfKey(key)), chainId(chain) {}

std::optional<json> WaitReceipt(RpcClient& rpc, const std::string& txHash, double timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  // The pause doubles from 5 ms (5, 10, 20 ... 320) and then stays at 500. The receipt is asked
  // for before the clock is checked, so even a timeout of zero makes one request.
  for (int wait = 5;; wait = std::min(wait * 2, 500)) {
    if (auto r = rpc.Receipt(txHash)) return r;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
}

json SendAndWait(RpcClient& rpc, const Signer& signer, const std::string& to, std::string_view data, U128 value,
                 double timeoutSeconds) {
  LegacyTx tx;
  // Read afresh on each call: in Deploy the second transaction asks for its nonce only after the
  // first has its receipt.
  tx.nonce = rpc.NonceOf(signer.address);
  tx.gasPrice = rpc.GasPrice();
  tx.to = to;
  tx.value = value;
  tx.data = std::string(data);
  // A margin over the estimate: the estimate is exact only for the state it ran on.
  tx.gas = rpc.EstimateGas(signer.address, to, data) * 5 / 4 + 10000;
  SignedTx signedTx = SignLegacy(tx, signer.chainId, signer.key);
  rpc.SendRaw(signedTx.raw);
  auto receipt = WaitReceipt(rpc, signedTx.hash, timeoutSeconds);
  if (!receipt) throw ChainError("transaction " + signedTx.hash + " was not mined in time");
  // A reverted transaction is mined and has a receipt too, so the status decides. A receipt
  // without a status counts as reverted.
  if (receipt->value("status", "") != "0x1") throw ChainError("transaction " + signedTx.hash + " reverted");
  return *receipt;
}

Deployment Deploy(RpcClient& rpc, const Signer& signer, const CompiledContracts& code, const std::string& metadataBase,
                  const std::string& usdc, U128 usdcSupply) {
  Deployment d;
  auto created = [](const json& receipt) {
    auto a = receipt.contains("contractAddress") && receipt["contractAddress"].is_string()
                 ? NormalAddress(receipt["contractAddress"].get<std::string>())
                 : std::nullopt;
    if (!a) throw ChainError("the chain's receipt of a deployment has no contract address");
    return *a;
  };
  if (usdc.empty()) {
    // Constructor arguments follow the creation code directly, with no selector, hence AbiEncode
    // and not AbiCall.
    std::string init = code.usdcCode + AbiEncode({AbiAddress(signer.address), AbiUint(usdcSupply)});
    d.usdc = created(SendAndWait(rpc, signer, "", init));
  } else {
    auto a = NormalAddress(usdc);
    // Only the form of a given address is checked here, and usdcSupply plays no part in this
    // branch.
    if (!a) throw ChainError("not a USDC address: " + usdc);
    d.usdc = *a;
  }
  std::string init =
      code.hippoCode + AbiEncode({AbiAddress(signer.address), AbiAddress(signer.address), AbiString(metadataBase)});
  d.hippo = created(SendAndWait(rpc, signer, "", init));
  return d;
}

void SetDevBalance(RpcClient& rpc, const std::string& address, U128 wei) {
  // This is a Ganache method, not standard Ethereum JSON-RPC, so other nodes may refuse it.
  rpc.Call("evm_setAccountBalance", {address, Quantity(wei)});
}

std::string MintCall(const std::string& to, U128 tokenId) {
  return AbiCall("mint(address,uint256)", {AbiAddress(to), AbiUint(tokenId)});
}
std::string TransferCall(const std::string& to, U128 amount) {
  return AbiCall("transfer(address,uint256)", {AbiAddress(to), AbiUint(amount)});
}
// The signature text is hashed into the selector, so it must keep the canonical type names without
// spaces or parameter names.
std::string SafeTransferFromCall(const std::string& from, const std::string& to, U128 tokenId) {
  return AbiCall("safeTransferFrom(address,address,uint256)", {AbiAddress(from), AbiAddress(to), AbiUint(tokenId)});
}

std::string OwnerOf(RpcClient& rpc, const std::string& hippo, U128 tokenId) {
  return AbiWordAddress(rpc.CallContract(hippo, AbiCall("ownerOf(uint256)", {AbiUint(tokenId)})), 0);
}
std::string TokenUri(RpcClient& rpc, const std::string& hippo, U128 tokenId) {
  return AbiDynamicString(rpc.CallContract(hippo, AbiCall("tokenURI(uint256)", {AbiUint(tokenId)})), 0);
}
U128 TokenBalance(RpcClient& rpc, const std::string& token, const std::string& owner) {
  return AbiWordNumber(rpc.CallContract(token, AbiCall("balanceOf(address)", {AbiAddress(owner)})), 0);
}

// An event topic is the whole 32-byte hash, unlike the 4-byte selector of a function.
std::string TransferTopic() { return ToHex(Keccak("Transfer(address,address,uint256)")); }

}  // namespace nftservice::chain
