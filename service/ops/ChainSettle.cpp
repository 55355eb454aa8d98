#include "service/ops/ChainSettle.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "service/Crypto.h"
#include "service/Economy.h"
#include "service/chain/Contracts.h"

namespace nftservice::settle {

namespace ch = nftservice::chain;
using nlohmann::json;

namespace {

// Fixed gas limits: an estimate fails for a transfer that would revert, and the limits are far
// above what the two calls use (about 35,000 and 120,000).
constexpr uint64_t kTransferGas = 100000, kMintGas = 300000;

std::string AddressOfUser(Store& store, long long user) {
  DbResult r = store.Read("SELECT address FROM users WHERE id = $1", {user});
  auto a = r.empty() ? std::nullopt : ch::NormalAddress(r[0].Str("address"));
  return a ? *a : std::string();
}

std::vector<std::string> SplitHashes(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t comma = text.find(',', at);
    std::string h = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!h.empty()) out.push_back(h);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "host";
  std::string out;
  for (char c : std::string(name))
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') out += c;
  return out.empty() ? "host" : out;
}

}  // namespace

void QueueWithdrawal(DbTx& tx, long long withdrawalId, long long user, long long units, long long now) {
  tx.Exec(
      "INSERT INTO settlements (kind, ref_id, user_id, units, status, created) VALUES ('withdraw', $1, $2, $3,"
      " 'queued', $4)",
      {withdrawalId, user, units, now});
}

void QueueMint(DbTx& tx, long long hippoId, long long user, long long now) {
  tx.Exec("UPDATE hippos SET nft_id = $1 WHERE id = $1", {hippoId});
  tx.Exec(
      "INSERT INTO settlements (kind, ref_id, user_id, units, status, created) VALUES ('mint', $1, $2, 1,"
      " 'queued', $3)",
      {hippoId, user, now});
}

bool ChainEnabled(DbTx& tx) { return !tx.Exec("SELECT 1 FROM chain_config WHERE key = 'hippo'").empty(); }

SettleCounts CountSettlements(Store& store) {
  SettleCounts c;
  for (const auto& row : store.Read("SELECT status, COUNT(*) AS n FROM settlements GROUP BY status").rows) {
    const std::string s = row.Str("status");
    (s == "queued" ? c.queued : s == "signed" ? c.sent : s == "done" ? c.done : c.failed) += row.Int("n");
  }
  return c;
}

// A row of the outbox, by column name.
struct Settler::Row {
  long long id = 0, ref = 0, user = 0, units = 0, nonce = -1, sentTime = 0;
  std::string kind, status, gasPrice, raw, hash, oldHashes;

  static Row From(const DbRow& r) {
    Row row;
    row.id = r.Int("id");
    row.kind = r.Str("kind");
    row.ref = r.Int("ref_id");
    row.user = r.Int("user_id");
    row.units = r.Int("units");
    row.status = r.Str("status");
    row.nonce = r.Int("nonce", -1);
    row.gasPrice = r.Str("gas_price");
    row.raw = r.Str("raw_tx");
    row.hash = r.Str("tx_hash");
    row.oldHashes = r.Str("old_hashes");
    row.sentTime = r.Int("sent_time");
    return row;
  }
};

Settler::Settler(Store& store, ChainSetup setup, std::function<long long()> clock,
                 std::function<void(const std::string&)> log)
    : m_store(store),
      m_setup(std::move(setup)),
      m_clock(std::move(clock)),
      m_log(std::move(log)),
      m_holder(HostName() + "/" + std::to_string(getpid()) + "/" + ch::ToHex(RandomBytes(8)).substr(2)) {}

Settler::~Settler() { Stop(); }

void Settler::Start(int intervalMs) {
  m_stop = false;
  m_thread = std::thread([this, intervalMs] {
    while (!m_stop) {
      Step();
      for (int waited = 0; waited < intervalMs && !m_stop; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

void Settler::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  // A settler that stops hands the lease on at once.
  try {
    m_store.Exec("UPDATE chain_config SET value = '' WHERE key = 'settler' AND value LIKE $1", {"%:" + m_holder});
  } catch (const std::exception&) {
  }
}

// One settler at a time over a store (several service processes on one PostgreSQL): a lease
// in the store that its holder renews on every pass and another takes once it has lapsed.
// The value is the lapse time, zero-padded so that text order is time order, then the holder
// (host/pid/random): a holder on this machine whose process is gone has lapsed at once.
bool Settler::HoldLease() {
  auto padded = [](long long ms) {
    std::string t = std::to_string(std::max(0LL, ms));
    return std::string(20 - std::min<size_t>(20, t.size()), '0') + t;
  };
  const long long now = m_clock();
  const std::string mine = padded(now + kLeaseMs) + ":" + m_holder;
  DbResult r = m_store.Exec("UPDATE chain_config SET value = $1 WHERE key = 'settler' AND (value < $2 OR value LIKE $3)",
                            {mine, padded(now), "%:" + m_holder});
  if (r.affected == 1) return true;
  if (m_store.Exec("INSERT INTO chain_config (key, value) VALUES ('settler', $1) ON CONFLICT (key) DO NOTHING", {mine})
          .affected == 1)
    return true;
  DbResult held = m_store.Read("SELECT value FROM chain_config WHERE key = 'settler'");
  if (held.empty()) return false;
  const std::string old = held[0].Str("value");
  const std::string holder = old.substr(std::min(old.size(), old.find(':') + 1));
  const std::string host = m_holder.substr(0, m_holder.find('/') + 1);
  if (holder.rfind(host, 0) != 0) return false;
  const long long pid = std::atoll(holder.c_str() + host.size());
  if (pid <= 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;
  return m_store.Exec("UPDATE chain_config SET value = $1 WHERE key = 'settler' AND value = $2", {mine, old}).affected ==
         1;
}

void Settler::Step() {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  try {
    if (!HoldLease()) return;
    std::vector<Row> rows;
    for (const auto& r : m_store
                             .Read("SELECT id, kind, ref_id, user_id, units, status, nonce, gas_price, raw_tx, tx_hash,"
                                   " old_hashes, sent_time FROM settlements WHERE status IN ('queued', 'signed')"
                                   " ORDER BY id LIMIT 256")
                             .rows)
      rows.push_back(Row::From(r));
    QueueNewHippos();
    bool anyQueued = false;
    long long highest = -1;
    for (auto& row : rows) {
      if (row.status == "signed") {
        CheckSent(row);
        highest = std::max(highest, row.nonce);
      } else {
        anyQueued = true;
      }
    }
    if (anyQueued) {
      ch::RpcClient rpc(m_setup.rpc);
      DbResult top = m_store.Read("SELECT MAX(nonce) AS top FROM settlements WHERE status = 'signed'");
      long long stored = top.empty() || top[0].IsNull("top") ? -1 : top[0].Int("top");
      // The chain counts what it has mined of this key (settled rows, deployment, operator
      // steps); rows still in flight may be past that.
      uint64_t nonce = std::max<uint64_t>(rpc.NonceOf(m_setup.treasury), static_cast<uint64_t>(stored + 1));
      for (auto& row : rows)
        if (row.status == "queued") SignAndSend(row, nonce++);
    }
    Follow();
    m_lastError.clear();
  } catch (const std::exception& e) {
    // A chain that is down fails every pass the same way: said once.
    if (m_lastError != e.what()) m_log(std::string("chain: ") + e.what());
    m_lastError = e.what();
  }
}

ch::LegacyTx Settler::BuildTx(const Row& row, const std::string& to, uint64_t nonce, ch::U128 gasPrice) const {
  ch::LegacyTx tx;
  tx.nonce = nonce;
  tx.gasPrice = gasPrice;
  if (row.kind == "withdraw") {
    tx.to = m_setup.usdc;
    tx.data = ch::TransferCall(to, static_cast<ch::U128>(row.units));
    tx.gas = kTransferGas;
  } else {
    tx.to = m_setup.hippo;
    tx.data = ch::MintCall(to, static_cast<ch::U128>(row.ref));
    tx.gas = kMintGas;
  }
  return tx;
}

// Every hippo made since the last pass (welcome, granted, bought) is minted to its owner: the
// hippos table is the outbox of mints, so no code path that makes a hippo can forget one.
void Settler::QueueNewHippos() {
  m_store.Transact([&](DbTx& tx) {
    DbResult r = tx.Exec("SELECT id, owner FROM hippos WHERE nft_id = 0 AND owner > 0 ORDER BY id LIMIT 256");
    for (const auto& row : r.rows) QueueMint(tx, row.Int("id"), row.Int("owner"), m_clock());
  });
}

void Settler::SignAndSend(Row& row, uint64_t nonce) {
  ch::RpcClient rpc(m_setup.rpc);
  const std::string to = AddressOfUser(m_store, row.user);
  if (to.empty()) {
    Finish(row, false, "");
    return;
  }
  ch::LegacyTx tx = BuildTx(row, to, nonce, rpc.GasPrice());
  ch::SignedTx s = ch::SignLegacy(tx, m_setup.chainId, m_setup.key);
  long long now = m_clock();
  // Stored before it is sent: from here on this row only ever sends this nonce. A row another
  // settler took meanwhile, or a nonce already kept (the unique index), is not sent.
  DbResult stored = m_store.Exec(
      "UPDATE settlements SET status = 'signed', nonce = $1, gas_price = $2, raw_tx = $3, tx_hash = $4,"
      " sent_time = $5 WHERE id = $6 AND status = 'queued'",
      {static_cast<long long>(nonce), ch::DecimalString(tx.gasPrice), ch::ToHex(s.raw), s.hash, now, row.id});
  if (stored.affected != 1) return;
  Broadcast(s.raw, s.hash);
  m_sentThisRun.insert(row.id);
}

void Settler::Broadcast(const std::string& raw, const std::string& hash) {
  try {
    ch::RpcClient rpc(m_setup.rpc);
    rpc.SendRaw(raw);
  } catch (const ch::ChainError& e) {
    // Known already, or its nonce used by a mined one of ours: the receipts tell.
    m_log("chain: sending " + hash + ": " + e.what());
  }
}

void Settler::CheckSent(Row& row) {
  ch::RpcClient rpc(m_setup.rpc);
  std::vector<std::string> hashes = SplitHashes(row.oldHashes);
  hashes.push_back(row.hash);
  for (const auto& h : hashes) {
    auto receipt = rpc.Receipt(h);
    if (!receipt) continue;
    auto block = ch::ParseQuantity(receipt->value("blockNumber", ""));
    if (m_setup.confirmations > 0 &&
        (!block || static_cast<long long>(rpc.BlockNumber()) - static_cast<long long>(*block) < m_setup.confirmations))
      return;  // mined, not yet confirmed
    Finish(row, receipt->value("status", "") == "0x1", h);
    return;
  }
  long long now = m_clock();
  if (now - row.sentTime >= m_setup.replaceMs) {
    // Not mined in time: the same nonce again at a higher price; either one may be mined.
    auto old = ch::ParseDecimal(row.gasPrice);
    if (!old) throw ch::ChainError("settlement " + std::to_string(row.id) + " has a bad stored gas price");
    ch::U128 price = std::max(*old + *old / 8 + 1, rpc.GasPrice());
    // Rebuilt from the row: the same call at the same nonce.
    ch::LegacyTx tx = BuildTx(row, AddressOfUser(m_store, row.user), static_cast<uint64_t>(row.nonce), price);
    ch::SignedTx s = ch::SignLegacy(tx, m_setup.chainId, m_setup.key);
    std::string olds = row.oldHashes.empty() ? row.hash : row.oldHashes + "," + row.hash;
    m_store.Exec(
        "UPDATE settlements SET gas_price = $1, raw_tx = $2, tx_hash = $3, old_hashes = $4, sent_time = $5"
        " WHERE id = $6 AND status = 'signed'",
        {ch::DecimalString(price), ch::ToHex(s.raw), s.hash, olds, now, row.id});
    Broadcast(s.raw, s.hash);
    m_sentThisRun.insert(row.id);
    return;
  }
  if (!m_sentThisRun.count(row.id)) {
    // Signed by an earlier run that may have stopped before sending it: the same bytes again.
    auto raw = ch::FromHex0x(row.raw);
    if (raw) Broadcast(*raw, row.hash);
    m_sentThisRun.insert(row.id);
  }
}

void Settler::Finish(const Row& row, bool ok, const std::string& hash) {
  long long now = m_clock();
  m_store.Transact([&](DbTx& tx) {
    DbResult claimed = tx.Exec(
        "UPDATE settlements SET status = $1, tx_hash = CASE WHEN $2 = '' THEN tx_hash ELSE $2 END, settled = $3"
        " WHERE id = $4 AND status IN ('queued', 'signed')",
        {std::string(ok ? "done" : "failed"), hash, now, row.id});
    if (claimed.affected == 0) return;
    if (row.kind != "withdraw") return;
    tx.Exec("UPDATE withdrawals SET status = $1, unread = 1 WHERE id = $2",
            {ok ? kWithdrawDone : kWithdrawFailed, row.ref});
    if (ok) return;
    // Nothing left the treasury: the whole amount, fee included, goes back to the spending balance.
    DbResult w = tx.Exec("SELECT amount FROM withdrawals WHERE id = $1", {row.ref});
    if (!w.empty())
      MoveMoney(tx, row.user, "spend", "USDC", w[0].Int("amount"), "withdraw refund", "withdrawal " + std::to_string(row.ref),
                now);
  });
  m_sentThisRun.erase(row.id);
  if (!ok) m_log("chain: settlement " + std::to_string(row.id) + " failed" + (hash.empty() ? "" : " (" + hash + ")"));
}

long long Settler::FollowedBlock() {
  DbResult r = m_store.Read("SELECT block FROM chain_cursor WHERE name = 'hippo'");
  return r.empty() ? -1 : r[0].Int("block");
}

void Settler::Follow() {
  ch::RpcClient rpc(m_setup.rpc);
  long long head = static_cast<long long>(rpc.BlockNumber()) - m_setup.confirmations;
  long long from = FollowedBlock() + 1;
  while (from <= head) {
    long long to = std::min(head, from + 1999);
    json logs = rpc.Call("eth_getLogs", json::array({{{"fromBlock", ch::Quantity(static_cast<ch::U128>(from))},
                                                      {"toBlock", ch::Quantity(static_cast<ch::U128>(to))},
                                                      {"address", m_setup.hippo},
                                                      {"topics", json::array({ch::TransferTopic()})}}}));
    if (!logs.is_array()) throw ch::ChainError("eth_getLogs did not answer a list");
    m_store.Transact([&](DbTx& tx) {
      for (const auto& log : logs) {
        const json& topics = log.value("topics", json::array());
        if (!topics.is_array() || topics.size() != 4 || log.value("removed", false)) continue;
        auto owner = ch::FromHex0x(topics[2].get<std::string>());
        auto id = ch::FromHex0x(topics[3].get<std::string>());
        if (!owner || owner->size() != 32 || !id || id->size() != 32) continue;
        ch::U128 token = ch::AbiWordNumber(*id, 0);
        if (token > static_cast<ch::U128>(INT64_MAX)) continue;
        std::string address = ch::ToHex(owner->substr(12));
        // A hippo sent to an address no player has leaves every list (owner 0).
        tx.Exec(
            "UPDATE hippos SET owner = COALESCE((SELECT id FROM users WHERE lower(address) = $1), 0)"
            " WHERE nft_id = $2",
            {address, static_cast<long long>(token)});
      }
      tx.Exec(
          "INSERT INTO chain_cursor (name, block) VALUES ('hippo', $1) ON CONFLICT (name) DO UPDATE SET block ="
          " excluded.block",
          {to});
    });
    from = to + 1;
  }
}

}  // namespace nftservice::settle
