#pragma once
// The operator's chain commands: nft-service admin chain and admin deploy.
#include <filesystem>
#include <iosfwd>
#include <string>

#include "service/Store.h"

namespace nftservice::settle {

// The key that seals the treasury key: the data folder's service key file (or the one
// CHASERUN_NFT_SERVICE_KEY names), checked against the store.
std::string SealKeyOf(const std::filesystem::path& dataDir, Store& store);

// Chain id, block height, contracts, treasury balances, settlements pending and failed, and how
// far the follower is behind. Returns the exit status (1 when the chain does not answer).
int PrintChainReport(Store& store, const std::string& sealKey, std::ostream& out);

// Deploys and records the contracts: on `url` (chain `chainId`, USDC at `usdc`), or with an empty
// `url` on the development chain in the data folder (the service must not be running).
int DeployCommand(Store& store, const std::string& sealKey, const std::filesystem::path& dataDir, const std::string& url,
                  uint64_t chainId, const std::string& usdc, std::ostream& out);

}  // namespace nftservice::settle
