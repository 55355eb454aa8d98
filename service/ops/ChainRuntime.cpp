#include "service/ops/ChainRuntime.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "service/Crypto.h"
#include "service/Pki.h"
#include "service/chain/Contracts.h"
#include "service/chain/DevChain.h"

namespace nftservice::settle {

namespace ch = nftservice::chain;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr ch::U128 kWei = 1000000000000000000ull;
constexpr ch::U128 kDevUsdcSupply = ch::U128(1000000000) * 1000000;  // a billion test USDC

std::string ConfigValue(Store& store, const std::string& key) {
  DbResult r = store.Read("SELECT value FROM chain_config WHERE key = $1", {key});
  return r.empty() ? std::string() : r[0].Str("value");
}

void SetConfig(DbTx& tx, const std::string& key, const std::string& value) {
  tx.Exec(
      "INSERT INTO chain_config (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value ="
      " excluded.value",
      {key, value});
}

std::string TreasuryKey(Store& store, const std::string& sealKey) {
  std::string sealed = ConfigValue(store, "treasury_sealed");
  if (sealed.empty()) {
    std::string fresh = RandomBytes(32);
    ch::AddressOfKey(fresh);  // throws for the one-in-2^128 value that is not a key
    // Two processes may make one at once: the first one stored wins, and both read it back.
    store.Exec("INSERT INTO chain_config (key, value) VALUES ('treasury_sealed', $1) ON CONFLICT (key) DO NOTHING",
               {Hex(Seal(sealKey, fresh))});  // hex text: chain_config holds text
    sealed = ConfigValue(store, "treasury_sealed");
  }
  auto raw = FromHex(sealed);
  auto key = raw ? Open(sealKey, *raw) : std::nullopt;
  if (!key || key->size() != 32)
    throw ch::ChainError("the treasury key in the store does not open with this service's key");
  return *key;
}

bool HasCode(ch::RpcClient& rpc, const std::string& address) {
  json code = rpc.Call("eth_getCode", {address, "latest"});
  return code.is_string() && code.get<std::string>().size() > 2;
}

// Development chains only: enough gas money and test USDC for the treasury.
void TopUpDev(ch::RpcClient& rpc, const ChainSetup& s) {
  if (rpc.BalanceOf(s.treasury) < 1000 * kWei) ch::SetDevBalance(rpc, s.treasury, 1000000 * kWei);
  if (!s.usdc.empty() && ch::TokenBalance(rpc, s.usdc, s.treasury) < kDevUsdcSupply / 2)
    ch::SendAndWait(rpc, ch::Signer(s.key, s.chainId), s.usdc,
                    ch::AbiCall("mint(address,uint256)", {ch::AbiAddress(s.treasury), ch::AbiUint(kDevUsdcSupply)}));
}

}  // namespace

ChainSetup RecordedSetup(Store& store, const std::string& sealKey) {
  ChainSetup s;
  s.key = TreasuryKey(store, sealKey);
  s.treasury = ch::AddressOfKey(s.key);
  s.usdc = ConfigValue(store, "usdc");
  s.hippo = ConfigValue(store, "hippo");
  s.rpc = ConfigValue(store, "rpc");
  std::string id = ConfigValue(store, "chain_id");
  auto parsed = ch::ParseDecimal(id);
  s.chainId = parsed ? static_cast<uint64_t>(*parsed) : 0;
  return s;
}

void DeployAndRecord(Store& store, const std::string& sealKey, const std::string& url, uint64_t chainId,
                     const std::string& metadataBase, const std::string& usdc, bool devChain) {
  ChainSetup s = RecordedSetup(store, sealKey);
  ch::RpcClient rpc(url);
  if (rpc.ChainId() != chainId)
    throw ch::ChainError("the chain at " + url + " has chain id " + std::to_string(rpc.ChainId()) + ", not " +
                         std::to_string(chainId));
  if (devChain) TopUpDev(rpc, {url, chainId, "", "", s.treasury, s.key});
  auto code = ch::LoadCompiled(ch::DefaultContractsFile());
  if (!devChain && usdc.empty()) throw ch::ChainError("on a network the USDC contract's address is needed (--usdc)");
  ch::Deployment d = ch::Deploy(rpc, ch::Signer(s.key, chainId), code, metadataBase, devChain ? "" : usdc,
                                devChain ? kDevUsdcSupply : 0);
  store.Transact([&](DbTx& tx) {
    SetConfig(tx, "rpc", url);
    SetConfig(tx, "chain_id", std::to_string(chainId));
    SetConfig(tx, "usdc", d.usdc);
    SetConfig(tx, "hippo", d.hippo);
    SetConfig(tx, "metadata_base", metadataBase);
    // The follower reads the new collection from its deployment on.
    tx.Exec(
        "INSERT INTO chain_cursor (name, block) VALUES ('hippo', $1) ON CONFLICT (name) DO UPDATE SET block ="
        " excluded.block",
        {static_cast<long long>(rpc.BlockNumber()) - 2});
  });
}

namespace {

using Log = std::function<void(const std::string&)>;

// The development chain the service started: its contracts deployed unless they still are, the
// treasury topped up.
ChainSetup SetUpDevChain(Store& store, const std::string& sealKey, ch::RpcClient& rpc, const std::string& url,
                         const ChainSetup& recorded, uint64_t chainId, const std::string& metadataBase,
                         const Log& log) {
  bool deployed = !recorded.hippo.empty() && ConfigValue(store, "chain_id") == std::to_string(chainId) &&
                  HasCode(rpc, recorded.hippo);
  if (!deployed) {
    log("chain: deploying the contracts on the development chain");
    // A development chain whose state is gone took its tokens with it: the players' hippos
    // are minted again on the new collection.
    // Withdrawals in flight there are signed again on this one; the old nonces mean nothing.
    store.Transact([&](DbTx& tx) {
      tx.Exec("DELETE FROM settlements WHERE kind = 'mint'");
      tx.Exec("UPDATE hippos SET nft_id = 0 WHERE owner > 0");
      tx.Exec("UPDATE settlements SET nonce = NULL");
      tx.Exec(
          "UPDATE settlements SET status = 'queued', raw_tx = NULL, tx_hash = NULL, old_hashes = ''"
          " WHERE status = 'signed'");
    });
    DeployAndRecord(store, sealKey, url, chainId, metadataBase, "", true);
  }
  store.Transact([&](DbTx& tx) { SetConfig(tx, "rpc", url); });
  ChainSetup s = RecordedSetup(store, sealKey);
  TopUpDev(rpc, s);
  return s;
}

// The contracts a file names ({"usdc": "0x…", "hippo": "0x…"}), recorded.
void RecordContractsFile(Store& store, const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  json j = json::parse(text.str(), nullptr, false);
  auto usdc = j.is_object() && j.contains("usdc") && j["usdc"].is_string()
                  ? ch::NormalAddress(j["usdc"].get<std::string>())
                  : std::nullopt;
  auto hippo = j.is_object() && j.contains("hippo") && j["hippo"].is_string()
                   ? ch::NormalAddress(j["hippo"].get<std::string>())
                   : std::nullopt;
  if (!in || !usdc || !hippo) throw ch::ChainError(file.string() + " needs \"usdc\" and \"hippo\" addresses");
  store.Transact([&](DbTx& tx) {
    SetConfig(tx, "usdc", *usdc);
    SetConfig(tx, "hippo", *hippo);
  });
}

// A chain the service is given: its contracts must be recorded (deployed by the operator, or
// named in a file).
ChainSetup SetUpExternalChain(Store& store, const std::string& sealKey, const std::string& url,
                              const ChainOptions& options) {
  if (!options.contractsFile.empty()) RecordContractsFile(store, options.contractsFile);
  store.Transact([&](DbTx& tx) {
    SetConfig(tx, "rpc", url);
    SetConfig(tx, "chain_id", std::to_string(options.chainId));
  });
  ChainSetup s = RecordedSetup(store, sealKey);
  if (s.hippo.empty() || s.usdc.empty())
    throw ch::ChainError("no contracts for chain " + std::to_string(options.chainId) +
                         ": run `nft-service admin deploy --chain URL --chain-id N` or give --contracts FILE");
  return s;
}

void FollowMetadataBase(Store& store, ch::RpcClient& rpc, const ChainSetup& s, const std::string& metadataBase,
                        bool devChain, const Log& log) {
  const std::string recordedBase = ConfigValue(store, "metadata_base");
  if (recordedBase != metadataBase && devChain) {
    // The service moved (another port): the token URIs follow it. The development chain mines
    // at once; on a network the start does not wait for a block, and the operator is told.
    try {
      ch::SendAndWait(rpc, ch::Signer(s.key, s.chainId), s.hippo,
                      ch::AbiCall("setMetadataBase(string)", {ch::AbiString(metadataBase)}), 0, 10);
      store.Transact([&](DbTx& tx) { SetConfig(tx, "metadata_base", metadataBase); });
    } catch (const ch::ChainError& e) {
      log(std::string("chain: the token metadata address stays as it was: ") + e.what());
    }
  } else if (recordedBase != metadataBase) {
    log("chain: the collection's token URIs point at " + recordedBase + ", not at this service (" + metadataBase + ")");
  }
}

}  // namespace

ChainRuntime::ChainRuntime(Store& store, const std::string& sealKey, ChainOptions options, fs::path dataDir,
                           std::string metadataBase, std::function<long long()> clock,
                           std::function<void(const std::string&)> log) {
  const bool dev = options.mode == ChainOptions::Mode::Dev;
  std::string url = options.url;
  if (dev) {
    m_dev = std::make_unique<ch::DevChain>(ch::DevChainOptions{dataDir / "chain", options.chainId, {}, 60});
    url = m_dev->Url();
  }
  ch::RpcClient rpc(url);  // refuses plain http off loopback before anything is sent
  m_setup = RecordedSetup(store, sealKey);
  m_setup = dev ? SetUpDevChain(store, sealKey, rpc, url, m_setup, options.chainId, metadataBase, log)
                : SetUpExternalChain(store, sealKey, url, options);
  FollowMetadataBase(store, rpc, m_setup, metadataBase, dev, log);
  m_setup.confirmations = options.confirmations;
  m_setup.replaceMs = options.replaceMs;
  json info = {{"rpc", m_setup.rpc},
               {"chainId", m_setup.chainId},
               {"usdc", m_setup.usdc},
               {"hippo", m_setup.hippo},
               {"treasury", m_setup.treasury}};
  WriteFileAtomic(dataDir / "chain.json", info.dump(2) + "\n", 0600);
  m_settler = std::make_unique<Settler>(store, m_setup, clock, log);
}

ChainRuntime::~ChainRuntime() {
  if (m_settler) m_settler->Stop();
  m_settler.reset();
  m_dev.reset();
}

std::optional<ChainRuntime::Holdings> ChainRuntime::HoldingsOf(const std::string& address) {
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  std::optional<Holdings> known;
  {
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    auto it = m_holdings.find(address);
    if (it != m_holdings.end()) {
      known = it->second.second;
      if (now - it->second.first < std::chrono::seconds(2)) return known;
    }
    // A chain that just failed is not asked again for a while: the game never waits on it.
    if (now < m_downUntil) return known;
  }
  try {
    ch::RpcClient rpc(m_setup.rpc, 1);
    ch::U128 units = ch::TokenBalance(rpc, m_setup.usdc, address);
    Holdings h;
    h.usdc = units > static_cast<ch::U128>(INT64_MAX) ? INT64_MAX : static_cast<long long>(units);
    h.native = ch::DecimalUnits(rpc.BalanceOf(address), 18);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (m_holdings.size() > 10000) m_holdings.clear();
    m_holdings[address] = {now, h};
    return h;
  } catch (const ch::ChainError&) {
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_downUntil = Clock::now() + std::chrono::seconds(5);
    return known;
  }
}

}  // namespace nftservice::settle
