// The library against a throwaway development chain, started once for this program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "service/chain/Contracts.h"
#include "service/chain/DevChain.h"

namespace {

namespace fs = std::filesystem;
using namespace nftservice::chain;

const uint64_t kChainId = 31337;

class DevChainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    if (!DevChainAvailable(DefaultChainDir(), &why)) {
      s_skip = why;
      return;
    }
    s_dir = fs::temp_directory_path() / ("chaserun-devchain-" + std::to_string(getpid()));
    fs::remove_all(s_dir);
    s_chain = std::make_unique<DevChain>(DevChainOptions{s_dir / "state", kChainId, DefaultChainDir(), 30});
  }
  static void TearDownTestSuite() {
    s_chain.reset();
    if (!s_dir.empty()) fs::remove_all(s_dir);
  }
  void SetUp() override {
    if (!s_skip.empty()) GTEST_SKIP() << s_skip;
  }
  static Signer FundedSigner(char fill) {
    Signer s(std::string(32, fill), kChainId);
    RpcClient rpc(s_chain->Url());
    SetDevBalance(rpc, s.address, U128(1000) * 1000000000000000000ull);
    return s;
  }
  static inline std::string s_skip;
  static inline fs::path s_dir;
  static inline std::unique_ptr<DevChain> s_chain;
};

// Our signature, our hash and our sender are the chain's; a kept transaction sent again, or
// another one with its nonce, never pays twice. (Ganache runs a raw transaction with nonce 0
// again when it is re-sent, so nonce 0 goes to a first transfer here, as it goes to the
// deployment in the service.)
TEST_F(DevChainTest, AcceptsOurSignedTransactionOnce) {
  RpcClient rpc(s_chain->Url());
  EXPECT_EQ(rpc.ChainId(), kChainId);
  Signer from = FundedSigner('\x11');
  LegacyTx tx;
  tx.gasPrice = rpc.GasPrice();
  tx.gas = 21000;
  tx.to = "0x000000000000000000000000000000000000dead";
  tx.value = 1;
  ASSERT_EQ(rpc.NonceOf(from.address), 0u);
  WaitReceipt(rpc, rpc.SendRaw(SignLegacy(tx, kChainId, from.key).raw), 10);
  tx.nonce = 1;
  tx.value = 12345;
  SignedTx s = SignLegacy(tx, kChainId, from.key);
  EXPECT_EQ(rpc.SendRaw(s.raw), s.hash);
  auto receipt = WaitReceipt(rpc, s.hash, 10);
  ASSERT_TRUE(receipt);
  EXPECT_EQ((*receipt)["status"], "0x1");
  EXPECT_EQ((*receipt)["from"], from.address);
  try {
    rpc.SendRaw(s.raw);
  } catch (const ChainError&) {
  }
  tx.value = 99;
  EXPECT_THROW(rpc.SendRaw(SignLegacy(tx, kChainId, from.key).raw), ChainError);
  EXPECT_EQ(rpc.BalanceOf(tx.to), U128(12346));
}

// Deploys both contracts, mints a hippo, moves USDC, and finds it all again after a restart.
TEST_F(DevChainTest, ContractsWorkAndSurviveARestart) {
  auto code = LoadCompiled(DefaultContractsFile());
  Signer treasury = FundedSigner('\x22');
  const std::string player = AddressOfKey(std::string(32, '\x33'));
  Deployment d;
  {
    RpcClient rpc(s_chain->Url());
    uint64_t nonce = rpc.NonceOf(treasury.address);
    d = Deploy(rpc, treasury, code, "http://127.0.0.1:8080/nft/hippo/", "", U128(1000000) * 1000000);
    EXPECT_EQ(d.usdc, ContractAddress(treasury.address, nonce));
    EXPECT_EQ(d.hippo, ContractAddress(treasury.address, nonce + 1));
    SendAndWait(rpc, treasury, d.hippo, MintCall(player, 7));
    SendAndWait(rpc, treasury, d.usdc, TransferCall(player, 1980000));
    EXPECT_THROW(OwnerOf(rpc, d.hippo, 8), ChainError);
    // Only the minter mints.
    Signer other = FundedSigner('\x44');
    EXPECT_THROW(SendAndWait(rpc, other, d.hippo, MintCall(player, 9)), ChainError);
  }
  s_chain.reset();
  s_chain = std::make_unique<DevChain>(DevChainOptions{s_dir / "state", kChainId, DefaultChainDir(), 30});
  RpcClient rpc(s_chain->Url());
  EXPECT_EQ(OwnerOf(rpc, d.hippo, 7), player);
  EXPECT_EQ(TokenUri(rpc, d.hippo, 7), "http://127.0.0.1:8080/nft/hippo/7.json");
  EXPECT_EQ(TokenBalance(rpc, d.usdc, player), U128(1980000));
  EXPECT_EQ(AbiWordNumber(rpc.CallContract(d.usdc, AbiCall("decimals()", {})), 0), U128(6));
}

}  // namespace
