#pragma once
// Settlement on the chain: withdrawals become USDC transfers from the treasury and hippos become
// tokens minted to their players. Work is queued in the store in the same transaction as the
// change it settles (an outbox); the settler signs each row at its own nonce and stores the
// signed transaction before sending it, so a restart sends the same transaction again and a
// row is never paid twice.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "service/Store.h"
#include "service/chain/Eth.h"

namespace nftservice::settle {


// Withdrawal statuses as "withdraw:userRecords" shows them.
constexpr long long kWithdrawPending = 1, kWithdrawDone = 2, kWithdrawFailed = 3;

// Queues the transfer of `units` USDC millionths for a withdrawal (in the caller's transaction).
void QueueWithdrawal(DbTx& tx, long long withdrawalId, long long user, long long units, long long now);
// Queues the mint of a hippo to its owner's address; its token id is the hippo's id.
void QueueMint(DbTx& tx, long long hippoId, long long user, long long now);
// Whether the store has a chain to settle on (a chain's contracts are recorded).
bool ChainEnabled(DbTx& tx);

struct ChainSetup {
  std::string rpc;
  uint64_t chainId = 0;
  std::string usdc, hippo;  // contract addresses
  std::string treasury;     // address of `key`
  std::string key;          // 32 bytes, in memory only
  long long confirmations = 0;
  long long replaceMs = 20000;  // a sent transaction with no receipt after this is sent again at a higher price
};

struct SettleCounts {
  long long queued = 0, sent = 0, done = 0, failed = 0;
};
SettleCounts CountSettlements(Store& store);

// The worker: one thread of passes over the outbox, and the follower of hippo transfers.
class Settler {
 public:
  Settler(Store& store, ChainSetup setup, std::function<long long()> clock, std::function<void(const std::string&)> log);
  ~Settler();
  void Start(int intervalMs = 100);
  void Stop();
  // One pass (the thread's loop; tests call it directly): sends what is queued, checks what
  // was sent, follows transfers. Chain failures are logged and left for the next pass.
  void Step();
  // The newest block the follower has read.
  long long FollowedBlock();

 private:
  struct Row;
  static constexpr long long kLeaseMs = 5000;
  bool HoldLease();
  void QueueNewHippos();
  void CheckSent(Row& row);
  chain::LegacyTx BuildTx(const Row& row, const std::string& to, uint64_t nonce, chain::U128 gasPrice) const;
  void SignAndSend(Row& row, uint64_t nonce);
  void Broadcast(const std::string& raw, const std::string& hash);
  void Finish(const Row& row, bool ok, const std::string& hash);
  void Follow();
  Store& m_store;
  ChainSetup m_setup;
  std::function<long long()> m_clock;
  std::function<void(const std::string&)> m_log;
  std::set<long long> m_sentThisRun;  // rows broadcast since this process started
  std::string m_lastError;
  std::string m_holder;  // this settler's name in the lease
  std::mutex m_stepMutex;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace nftservice::settle
