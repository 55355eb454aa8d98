#pragma once
// The service's chain at run time: the development chain it starts (or the endpoint it is
// given), the treasury key sealed in the store, the contracts (deployed on the development
// chain when missing), D/chain.json, and the settler.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "service/ChainOptions.h"
#include "service/ops/ChainSettle.h"

namespace nftservice::chain {
class DevChain;
}

namespace nftservice::settle {


// Reads the recorded chain settings and the sealed treasury key, making the key on first use.
ChainSetup RecordedSetup(Store& store, const std::string& sealKey);
// Deploys the contracts with the treasury key and records them (nft-service admin deploy): the
// hippo collection, and on a development chain the stand-in USDC (elsewhere `usdc` is the
// network's own).
void DeployAndRecord(Store& store, const std::string& sealKey, const std::string& url, uint64_t chainId,
                     const std::string& metadataBase, const std::string& usdc, bool devChain);

class ChainRuntime {
 public:
  // Throws chain::ChainError when the chain cannot be used as asked.
  ChainRuntime(Store& store, const std::string& sealKey, ChainOptions options, std::filesystem::path dataDir,
               std::string metadataBase, std::function<long long()> clock, std::function<void(const std::string&)> log);
  ~ChainRuntime();
  const ChainSetup& Setup() const { return m_setup; }
  Settler& settler() { return *m_settler; }
  // What an address holds on the chain: USDC in millionths and the native coin as exact decimal
  // text (18 places), read together and cached for a moment; while the chain does not answer,
  // the last figures it gave (nullopt when it never gave any), without waiting on it.
  struct Holdings {
    long long usdc = 0;
    std::string native;
  };
  std::optional<Holdings> HoldingsOf(const std::string& address);

 private:
  std::unique_ptr<chain::DevChain> m_dev;
  ChainSetup m_setup;
  std::unique_ptr<Settler> m_settler;
  std::mutex m_cacheMutex;
  // address -> (when read, holdings): the last figures the chain gave, kept while it is down.
  std::map<std::string, std::pair<std::chrono::steady_clock::time_point, Holdings>> m_holdings;
  std::chrono::steady_clock::time_point m_downUntil{};
};

}  // namespace nftservice::settle
