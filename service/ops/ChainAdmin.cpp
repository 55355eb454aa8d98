/*
 * Reports on and deploys the chain contracts from the command line, working from the settings
 * recorded in the store. SealKeyOf supplies the key that opens the treasury key, and the other two
 * functions take it as `sealKey`. DeployCommand has DeployAndRecord write the endpoint and
 * contract addresses that PrintChainReport later reads back.
 */
#include "service/ops/ChainAdmin.h"

#include <cstdlib>
#include <ostream>

#include "service/Crypto.h"
#include "service/Economy.h"
#include "service/Pki.h"
#include "service/SealingKey.h"
#include "service/chain/Contracts.h"
#include "service/chain/DevChain.h"
#include "service/ops/ChainRuntime.h"

namespace nftservice::settle {

namespace ch = nftservice::chain;

std::string SealKeyOf(const std::filesystem::path& dataDir, Store& store) {
  std::filesystem::path file = EnsureCredentials(dataDir).serviceKey;
  // An empty variable counts as unset, so the data folder's own key file stays in use.
  if (const char* env = std::getenv("CHASERUN_NFT_SERVICE_KEY"); env && *env) file = env;
  std::string key = LoadSealingKey(file);
  CheckSealingKey(store, key, file);
  return key;
}

int PrintChainReport(Store& store, const std::string& sealKey, std::ostream& out) {
  // On a store with no treasury key yet this makes and stores one, so even a report can write.
  ChainSetup s = RecordedSetup(store, sealKey);
  SettleCounts c = CountSettlements(store);
  out << "chain id " << s.chainId << "\nrpc " << (s.rpc.empty() ? "-" : s.rpc) << "\nusdc "
      << (s.usdc.empty() ? "-" : s.usdc) << "\nhippo " << (s.hippo.empty() ? "-" : s.hippo) << "\ntreasury " << s.treasury
      << "\nsettlements queued " << c.queued << ", sent " << c.sent << ", done " << c.done << ", failed " << c.failed
      << "\n";
  for (const auto& row :
       store.Read("SELECT id, kind, ref_id, tx_hash FROM settlements WHERE status = 'failed' ORDER BY id DESC LIMIT 10")
           .rows)
    out << "failed " << row.Str("kind") << " " << row.Str("ref_id") << " (settlement " << row.Str("id") << ")"
        << (row.Str("tx_hash").empty() ? "" : " " + row.Str("tx_hash")) << "\n";
  // With no endpoint recorded the report ends here, after the part that needs only the store.
  if (s.rpc.empty()) return 1;
  try {
    ch::RpcClient rpc(s.rpc, 5);
    uint64_t head = rpc.BlockNumber();
    out << "block " << head << "\ntreasury balance " << ch::DecimalUnits(rpc.BalanceOf(s.treasury), 18) << " (native)";
    if (!s.usdc.empty()) out << ", " << ch::DecimalUnits(ch::TokenBalance(rpc, s.usdc, s.treasury), 6) << " USDC";
    DbResult cursor = store.Read("SELECT block FROM chain_cursor WHERE name = 'hippo'");
    // With no cursor row the follower counts as at block -1, so a head of 100 shows as 101 behind.
    long long followed = cursor.empty() ? -1 : cursor[0].Int("block");
    out << "\nfollower at block " << followed << ", " << (static_cast<long long>(head) - followed) << " behind\n";
    return 0;
  } catch (const ch::ChainError& e) {
    out << e.what() << " (is the service that runs it up?)\n";
    return 1;
  }
}

int DeployCommand(Store& store, const std::string& sealKey, const std::filesystem::path& dataDir, const std::string& url,
                  uint64_t chainId, const std::string& usdc, std::ostream& out) {
  const std::string base = "https://127.0.0.1/nft/hippo/";  // the service points it at itself when it starts
  if (url.empty()) {
    // This chain lives only until the end of the block. ChainRuntime later starts its own on the
    // same folder and records that URL instead.
    ch::DevChain dev(ch::DevChainOptions{dataDir / "chain", chainId, {}, 60});
    DeployAndRecord(store, sealKey, dev.Url(), chainId, base, "", true);
  } else {
    DeployAndRecord(store, sealKey, url, chainId, base, usdc, false);
  }
  // Read back from the store, which needs no running chain.
  ChainSetup s = RecordedSetup(store, sealKey);
  out << "deployed on chain " << chainId << ": hippo " << s.hippo << ", usdc " << s.usdc << ", treasury " << s.treasury
      << "\n";
  return 0;
}

}  // namespace nftservice::settle
