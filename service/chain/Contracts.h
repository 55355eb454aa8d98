#pragma once
// The service's two contracts: loading their compiled form, deploying them, and the calls the
// service makes on them.
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "service/chain/Rpc.h"

namespace nftservice::chain {

struct CompiledContracts {
  std::string hippoCode, usdcCode;  // creation bytecode
  std::string compiler;
};
// Throws ChainError when the file is missing or is not what the build writes.
CompiledContracts LoadCompiled(const std::filesystem::path& file);

// A key that signs on one chain.
struct Signer {
  std::string key;  // 32 bytes
  std::string address;
  uint64_t chainId = 0;
  Signer() = default;
  Signer(std::string privateKey, uint64_t chain);
};

// Signs `data` to `to` ("" creates a contract) at the signer's next nonce, sends it, and waits
// for its receipt; throws ChainError when it is refused, reverts or is not mined in time. For
// one-off operator steps (deploy, funding), not for settlements, whose transactions are kept.
nlohmann::json SendAndWait(RpcClient& rpc, const Signer& signer, const std::string& to, std::string_view data,
                           U128 value = 0, double timeoutSeconds = 60);
// Polls for a receipt until the deadline; nullopt when there is none by then.
std::optional<nlohmann::json> WaitReceipt(RpcClient& rpc, const std::string& txHash, double timeoutSeconds);

struct Deployment {
  std::string hippo, usdc;  // addresses
};
// Deploys the hippo collection (admin and minter: the signer) with its metadata base
// ("…/nft/hippo/"), and, when `usdc` is empty, the stand-in USDC with `usdcSupply` units minted
// to the signer.
Deployment Deploy(RpcClient& rpc, const Signer& signer, const CompiledContracts& code, const std::string& metadataBase,
                  const std::string& usdc, U128 usdcSupply);

// Development chains only: sets an account's native balance.
void SetDevBalance(RpcClient& rpc, const std::string& address, U128 wei);

// Call data of the service's transactions.
std::string MintCall(const std::string& to, U128 tokenId);
std::string TransferCall(const std::string& to, U128 amount);                                    // ERC-20
std::string SafeTransferFromCall(const std::string& from, const std::string& to, U128 tokenId);  // ERC-721

// Views; an ownerOf of a token that does not exist throws ChainError.
std::string OwnerOf(RpcClient& rpc, const std::string& hippo, U128 tokenId);
std::string TokenUri(RpcClient& rpc, const std::string& hippo, U128 tokenId);
U128 TokenBalance(RpcClient& rpc, const std::string& token, const std::string& owner);

// keccak("Transfer(address,address,uint256)"), the first topic of ERC-20 and ERC-721 transfers.
std::string TransferTopic();

}  // namespace nftservice::chain
