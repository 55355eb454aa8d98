// The settler against a throwaway development chain and an SQLite store of its own.
#include <gtest/gtest.h>

#include <sstream>

#include "service/Crypto.h"
#include "service/Economy.h"
#include "service/chain/Contracts.h"
#include "service/chain/DevChain.h"
#include "service/ops/ChainAdmin.h"
#include "service/ops/ChainRuntime.h"
#include "tests/service/ServiceHarness.h"

namespace {

namespace ch = nftservice::chain;
namespace st = nftservice::settle;
using nftservice::DbTx;

class SettleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!ch::DevChainAvailable(ch::DefaultChainDir(), &why)) GTEST_SKIP() << why;
    dir = service_test::TempDir("settle");
    store = nftservice::OpenSqliteStore((dir / "nft.sqlite").string(), 2);
    playerKey = std::string(32, '\x5a');
    player = ch::AddressOfKey(playerKey);
    store->Exec(
        "INSERT INTO users (address, phrase_hash, phrase_sealed, key_sealed, name, avatar, country, timezone, gid,"
        " created) VALUES ($1, 'h', 's', 'k', 'p', '', '', '', 1011, 0)",
        {player});
    user = store->Exec("SELECT id FROM users")[0].Int(0);
    st::ChainOptions opt;
    opt.mode = st::ChainOptions::Mode::Dev;
    opt.replaceMs = 1000000;
    runtime = std::make_unique<st::ChainRuntime>(
        *store, sealKey, opt, dir, "https://127.0.0.1:1/nft/hippo/", [this] { return now; }, [](const std::string&) {});
    rpc = std::make_unique<ch::RpcClient>(runtime->Setup().rpc);
  }
  void TearDown() override {
    runtime.reset();
    store.reset();
    if (!dir.empty()) service_test::RemoveTree(dir);
  }
  // Passes until nothing is queued or sent; false when that takes too long.
  bool Settle(st::Settler& s) {
    for (int i = 0; i < 100; ++i) {
      s.Step();
      auto c = st::CountSettlements(*store);
      if (c.queued == 0 && c.sent == 0) return true;
    }
    return false;
  }
  long long Withdraw(long long amount) {
    long long id = 0;
    store->Transact([&](DbTx& tx) {
      nftservice::MoveMoney(tx, user, "spend", "USDC", amount, "grant", "test", now);
      long long fee = nftservice::WithdrawFee(amount);
      id = tx.Exec(
                 "INSERT INTO withdrawals (user_id, asset, amount, fee, time, status, unread) VALUES ($1, 'USDC', $2,"
                 " $3, 0, 1, 1) RETURNING id",
                 {user, amount, fee})[0]
               .Int(0);
      nftservice::MoveMoney(tx, user, "spend", "USDC", -amount, "withdraw", "w", now);
      st::QueueWithdrawal(tx, id, user, amount - fee, now);
    });
    return id;
  }

  std::filesystem::path dir;
  std::unique_ptr<nftservice::Store> store;
  std::unique_ptr<st::ChainRuntime> runtime;
  std::unique_ptr<ch::RpcClient> rpc;
  std::string sealKey = std::string(32, '\x07');
  std::string playerKey, player;
  long long user = 0, now = 1000;
};

TEST_F(SettleTest, AHippoIsMintedToItsPlayerAndAWithdrawalArrivesLessItsFee) {
  const auto& s = runtime->Setup();
  store->Transact([&](DbTx& tx) { nftservice::AddHippo(tx, user, nftservice::WelcomeHippo(), now); });
  long long withdrawal = Withdraw(2000000);  // 2 USDC
  ASSERT_TRUE(Settle(runtime->settler()));
  long long hippo = store->Exec("SELECT nft_id FROM hippos")[0].Int(0);
  EXPECT_EQ(ch::OwnerOf(*rpc, s.hippo, static_cast<ch::U128>(hippo)), player);
  EXPECT_EQ(ch::TokenUri(*rpc, s.hippo, static_cast<ch::U128>(hippo)),
            "https://127.0.0.1:1/nft/hippo/" + std::to_string(hippo) + ".json");
  EXPECT_EQ(ch::TokenBalance(*rpc, s.usdc, player), ch::U128(1980000));
  EXPECT_EQ(store->Exec("SELECT status FROM withdrawals WHERE id = $1", {withdrawal})[0].Int(0), st::kWithdrawDone);
  // The signed transaction was kept: its hash is the chain's.
  auto row = store->Exec("SELECT raw_tx, tx_hash FROM settlements WHERE kind = 'withdraw'")[0];
  EXPECT_EQ(ch::ToHex(ch::Keccak(*ch::FromHex0x(row.Str(0)))), row.Str(1));
  // D/chain.json names the chain, the contracts and the treasury, for the operator only.
  EXPECT_EQ(std::filesystem::status(dir / "chain.json").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A restart (a new settler) sends the kept transaction again; one not mined in time is replaced
// at the same nonce; whichever is mined, the withdrawal is paid once.
TEST_F(SettleTest, ARestartOrAReplacementNeverPaysTwice) {
  const auto& s = runtime->Setup();
  Withdraw(5000000);
  rpc->Call("miner_stop", nlohmann::json::array());
  runtime->settler().Step();  // signed, stored and sent; not mined
  ASSERT_EQ(st::CountSettlements(*store).sent, 1);
  st::ChainSetup setup = s;
  setup.replaceMs = 5000;
  st::Settler restarted(
      *store, setup, [this] { return now; }, [](const std::string&) {});
  restarted.Step();  // the same bytes again
  now += 6000;
  restarted.Step();  // replaced at a higher price
  auto row = store->Exec("SELECT old_hashes, tx_hash FROM settlements")[0];
  EXPECT_FALSE(row.Str(0).empty());
  EXPECT_NE(row.Str(0), row.Str(1));
  rpc->Call("miner_start", nlohmann::json::array());
  ASSERT_TRUE(Settle(restarted));
  EXPECT_EQ(ch::TokenBalance(*rpc, s.usdc, player), ch::U128(4950000));
  EXPECT_EQ(st::CountSettlements(*store).done, 1);
  EXPECT_FALSE(nftservice::CheckLedger(*store));
}

// With confirmations asked for, a mined transfer is done only that many blocks later.
TEST_F(SettleTest, AWithdrawalWaitsForItsConfirmations) {
  long long w = Withdraw(1000000);
  st::ChainSetup setup = runtime->Setup();
  setup.confirmations = 2;
  runtime->settler().Stop();  // hands its lease on
  st::Settler settler(
      *store, setup, [this] { return now; }, [](const std::string&) {});
  settler.Step();  // sent and mined at once
  settler.Step();
  auto status = [&] { return store->Exec("SELECT status FROM withdrawals WHERE id = $1", {w})[0].Int(0); };
  EXPECT_EQ(status(), st::kWithdrawPending);
  rpc->Call("evm_mine", nlohmann::json::array());
  rpc->Call("evm_mine", nlohmann::json::array());
  settler.Step();
  EXPECT_EQ(status(), st::kWithdrawDone);
}

// A transfer the chain refuses (more than the treasury has) is refunded with ledger rows.
TEST_F(SettleTest, ARevertedWithdrawalIsRefunded) {
  long long w = Withdraw(3000000);
  store->Exec("UPDATE settlements SET units = $1", {static_cast<long long>(4e15)});
  ASSERT_TRUE(Settle(runtime->settler()));
  EXPECT_EQ(st::CountSettlements(*store).failed, 1);
  EXPECT_EQ(store->Exec("SELECT status FROM withdrawals WHERE id = $1", {w})[0].Int(0), st::kWithdrawFailed);
  EXPECT_EQ(
      store->Exec("SELECT amount FROM balances WHERE user_id = $1 AND account = 'spend' AND asset = 'USDC'", {user})[0]
          .Int(0),
      3000000);
  EXPECT_FALSE(nftservice::CheckLedger(*store));
  // The operator's report names the failed row.
  std::ostringstream report;
  st::PrintChainReport(*store, sealKey, report);
  EXPECT_NE(report.str().find("failed withdraw " + std::to_string(w) + " (settlement "), std::string::npos)
      << report.str();
  EXPECT_EQ(ch::TokenBalance(*rpc, runtime->Setup().usdc, player), ch::U128(0));
}

// A development chain whose state is lost gets the contracts again and the hippos minted again,
// and a withdrawal signed for the lost chain is paid on the new one.
TEST_F(SettleTest, ALostDevelopmentChainIsDeployedAgainAndCatchesUp) {
  store->Transact([&](DbTx& tx) { nftservice::AddHippo(tx, user, nftservice::WelcomeHippo(), now); });
  ASSERT_TRUE(Settle(runtime->settler()));
  rpc->Call("miner_stop", nlohmann::json::array());
  Withdraw(2000000);
  runtime->settler().Step();  // signed and sent, never mined
  runtime.reset();
  std::filesystem::remove_all(dir / "chain");
  st::ChainOptions opt;
  opt.mode = st::ChainOptions::Mode::Dev;
  runtime = std::make_unique<st::ChainRuntime>(
      *store, sealKey, opt, dir, "https://127.0.0.1:1/nft/hippo/", [this] { return now; }, [](const std::string&) {});
  rpc = std::make_unique<ch::RpcClient>(runtime->Setup().rpc);
  ASSERT_TRUE(Settle(runtime->settler()));
  long long hippo = store->Exec("SELECT nft_id FROM hippos")[0].Int(0);
  EXPECT_EQ(ch::OwnerOf(*rpc, runtime->Setup().hippo, static_cast<ch::U128>(hippo)), player);
  EXPECT_EQ(ch::TokenBalance(*rpc, runtime->Setup().usdc, player), ch::U128(1980000));
}

// The follower reads transfers: a hippo the player sends away with their own key leaves them.
TEST_F(SettleTest, AHippoSentAwayOnChainLeavesThePlayer) {
  const auto& s = runtime->Setup();
  long long hippo = 0;
  store->Transact([&](DbTx& tx) { hippo = nftservice::AddHippo(tx, user, nftservice::WelcomeHippo(), now); });
  ASSERT_TRUE(Settle(runtime->settler()));
  ch::SetDevBalance(*rpc, player, ch::U128(1000000000000000000ull));
  const std::string friendAddress = "0x000000000000000000000000000000000000f00d";
  ch::SendAndWait(*rpc, ch::Signer(playerKey, s.chainId), s.hippo,
                  ch::SafeTransferFromCall(player, friendAddress, static_cast<ch::U128>(hippo)));
  runtime->settler().Step();
  EXPECT_EQ(store->Exec("SELECT owner FROM hippos WHERE id = $1", {hippo})[0].Int(0), 0);
}

}  // namespace
