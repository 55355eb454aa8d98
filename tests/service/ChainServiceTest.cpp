// The service on its own development chain: hippos are tokens its players own, withdrawals are
// transfers to their addresses, and a killed service never pays twice.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "service/Crypto.h"
#include "service/Economy.h"
#include "service/Pki.h"
#include "service/chain/Contracts.h"
#include "service/chain/DevChain.h"
#include "service/ops/ChainAdmin.h"
#include "service/ops/ChainRuntime.h"
#include "tests/service/ServiceHarness.h"
#include "tests/service/ServiceProcess.h"

using namespace service_test;
namespace ch = nftservice::chain;
namespace fs = std::filesystem;

namespace {

// Parsing runs with exceptions off, so an absent or malformed chain.json comes back as a discarded
// value rather than a throw; is_object() tells the two apart.
json ChainFile(const fs::path& dir) {
  std::ifstream in(dir / "chain.json");
  return json::parse(in, nullptr, false);
}

// Polls `done` for up to `seconds`.
bool Within(double seconds, const std::function<bool()>& done) {
  // The deadline is read only between calls of `done`, so a slow `done` can overrun it.
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look after the deadline: a condition that came true during the final sleep still
  // counts, and `done` runs at least once even for zero seconds.
  return done();
}

// Gives text in every case, so that a failing EXPECT_EQ prints what went wrong: the USDC balance,
// the whole reply body when the call was refused, or "?" when the wallet has no USDC row.
std::string WalletUsdc(Harness& h, const std::string& token) {
  Reply r = h.Get("wallet:balance", {}, token);
  if (!r.ok()) return r.body.dump();
  for (const auto& row : r.data())
    if (row["asset"] == "USDC") return row["balance"];
  return "?";
}

// True makes the caller skip its test instead of failing it. The reason left in `why` is dropped.
bool NoChain() {
  std::string why;
  return !ch::DevChainAvailable(ch::DefaultChainDir(), &why);
}

}  // namespace

TEST(ChainService, AFreshServiceMintsTheWelcomeHippoToThePlayerAndPaysWithdrawalsLessTheFee) {
  if (NoChain()) GTEST_SKIP() << "no development chain here";
  nftservice::ServiceOptions opt;
  opt.chain.mode = nftservice::settle::ChainOptions::Mode::Dev;
  Harness h(opt);
  // The service keeps chain.json beside its CA file, so the CA path leads to the data directory.
  json info = ChainFile(h.service().CaFile().parent_path());
  ASSERT_TRUE(info.is_object());
  for (const char* k : {"rpc", "chainId", "usdc", "hippo", "treasury"}) EXPECT_TRUE(info.contains(k)) << k;
  ch::RpcClient rpc(info["rpc"].get<std::string>());
  const std::string hippo = info["hippo"], usdc = info["usdc"];

  std::string address;
  std::string token = h.NewPlayer(nullptr, &address);
  ASSERT_FALSE(token.empty());
  // OwnerOf's answer is compared with this as text, so the address must be in its normal form
  // first.
  const std::string player = *ch::NormalAddress(address);
  long long nftId = 0;
  // The service may list the hippo before its token exists on the chain, so both are polled. nftId
  // stays 0 unless the list holds exactly one hippo, and the && then keeps OwnerOf from being
  // asked about token 0. A ChainError counts as "not yet" and leads to another try.
  ASSERT_TRUE(Within(10, [&] {
    json list = h.Get("nfts:myHippos", {}, token).data();
    nftId = list.size() == 1 ? list[0]["nftId"].get<long long>() : 0;
    try {
      return nftId > 0 && ch::OwnerOf(rpc, hippo, static_cast<ch::U128>(nftId)) == player;
    } catch (const ch::ChainError&) {
      return false;  // not minted yet
    }
  })) << "the welcome hippo is not the player's token";
  auto meta = h.Raw("/nft/hippo/" + std::to_string(nftId) + ".json");
  ASSERT_TRUE(meta && meta->status == 200);
  // The token's metadata are the hippo's own.
  json m = json::parse(meta->body);
  nftservice::DbRow row = h.service().store().Read(
      "SELECT name, image, eff_lo, eff_hi, stamina_max FROM hippos WHERE nft_id = $1", {nftId})[0];
  EXPECT_EQ(m["name"], row.Str("name") + " #" + std::to_string(nftId));
  EXPECT_EQ(m["image"], h.service().Origin() + "/pictures/" + row.Str("image"));
  std::map<std::string, json> traits;
  // The attributes are a list of trait_type and value pairs; keyed by name, they can be checked
  // whatever their order. Efficiency is text such as "lo-hi", while stamina is compared as a
  // number.
  for (const auto& t : m["attributes"]) traits[t["trait_type"]] = t["value"];
  EXPECT_EQ(traits["efficiency"], row.Str("eff_lo") + "-" + row.Str("eff_hi")) << meta->body;
  EXPECT_EQ(traits["stamina"], row.Int("stamina_max")) << meta->body;

  // USDC has six decimals, so 2000000 units are the 2 USDC withdrawn below.
  nftservice::GrantBalance(h.service().store(), nftservice::UserByAddress(h.service().store(), address), "spend", "USDC",
                           2000000, h.now());
  Reply w = h.Post("withdraw:apply", {{"asset", "USDC"}, {"amount", "2"}}, token);
  ASSERT_TRUE(w.ok()) << w.body.dump();
  json record;
  // Status 2 is a paid withdrawal and 1 a pending one. `record` lives outside the lambda so that a
  // timeout prints the last state seen.
  ASSERT_TRUE(Within(10, [&] {
    record = h.Get("withdraw:userRecords", {{"ids", w.data()["withdrawId"].get<std::string>()}}, token).data()["list"][0];
    return record["status"] == 2;
  })) << record.dump();
  // The fee comes out of the amount withdrawn: 2000000 units less 20000 leaves 1980000. The wallet
  // then shows 1.98 although the whole grant was withdrawn, because it counts the USDC now held at
  // the player's address.
  EXPECT_EQ(ch::TokenBalance(rpc, usdc, player), ch::U128(1980000));
  // A 32-byte hash written as "0x" and 64 hex digits has 66 characters.
  EXPECT_EQ(record["txHash"].get<std::string>().size(), 66u);
  EXPECT_EQ(WalletUsdc(h, token), "1.98");

  // The player's exported key sends the hippo to another player's receive address: it leaves
  // one list and joins the other.
  std::string otherAddress;
  std::string other = h.NewPlayer(nullptr, &otherAddress);
  std::string key = h.Get("wallet:exportKey", {}, token).data();
  // The player's own address sends this transfer and must pay its gas, so it is first given 10^18
  // wei, one whole coin.
  ch::SetDevBalance(rpc, player, ch::U128(1000000000000000000ull));
  ch::SendAndWait(rpc, ch::Signer(*ch::FromHex0x(key), info["chainId"].get<uint64_t>()), hippo,
                  ch::SafeTransferFromCall(player, *ch::NormalAddress(otherAddress), static_cast<ch::U128>(nftId)));
  // The transfer went straight to the chain's RPC, past the service, which can learn of it only
  // from the chain. Both lists are read in one condition, so the hippo has to be gone from one and
  // present in the other in the same pass.
  EXPECT_TRUE(Within(10, [&] {
    json theirs = h.Get("nfts:myHippos", {}, other).data();
    return h.Get("nfts:myHippos", {}, token).data().empty() &&
           std::any_of(theirs.begin(), theirs.end(), [&](const json& x) { return x["nftId"] == nftId; });
  }));
}

// The wallet shows the player's native coin exactly as the chain holds it, to the last wei, in a
// row of its own with no dollar value.
TEST(ChainService, TheWalletShowsThePlayersNativeCoinToTheLastWei) {
  if (NoChain()) GTEST_SKIP() << "no development chain here";
  nftservice::ServiceOptions opt;
  opt.chain.mode = nftservice::settle::ChainOptions::Mode::Dev;
  Harness h(opt);
  ch::RpcClient rpc(ChainFile(h.service().CaFile().parent_path())["rpc"].get<std::string>());
  std::string address;
  std::string token = h.NewPlayer(nullptr, &address);
  ASSERT_FALSE(token.empty());
  const std::string player = *ch::NormalAddress(address);
  // With 18 decimals, 1 wei is the smallest fraction that can be shown. The last case has 27
  // digits, more than a 64-bit integer or a double can hold exactly; its final 18 digits become
  // 012345678901234567, so the zero after the point must survive.
  const struct {
    const char* wei;  // set on the chain; empty: a new address, as it comes
    const char* shown;
  } cases[] = {
      {"", "0"},
      {"1", "0.000000000000000001"},
      {"1000000000000000000", "1"},
      {"123456789012345678901234567", "123456789.012345678901234567"},
  };
  for (const auto& c : cases) {
    if (*c.wei) ch::SetDevBalance(rpc, player, *ch::ParseDecimal(c.wei));
    json native;
    EXPECT_TRUE(Within(5,
                       [&] {
                         Reply r = h.Get("wallet:balance", {}, token);
                         // Cleared on every poll, so a row left from an earlier try cannot satisfy
                         // the check when the current reply has no native row.
                         native = nullptr;
                         for (const auto& row : r.data())
                           if (row.value("native", false)) native = row;
                         return native.is_object() && native["balance"] == c.shown;
                       }))
        << c.shown << " " << native.dump();
    EXPECT_EQ(native["asset"], "ETH");
    EXPECT_FALSE(native.contains("toUsd"));
  }
  auto icon = h.Raw("/pictures/icon_native.png");
  EXPECT_TRUE(icon && icon->status == 200);
  // The native coin set above must not leak into the USDC row.
  EXPECT_EQ(WalletUsdc(h, token), "0");
}

// A hundred withdrawals of one balance at once: exactly the affordable ten are paid on chain.
TEST(ChainService, ParallelWithdrawalsOfOneBalancePayExactlyTheAffordableNumber) {
  if (NoChain()) GTEST_SKIP() << "no development chain here";
  nftservice::ServiceOptions opt;
  opt.chain.mode = nftservice::settle::ChainOptions::Mode::Dev;
  Harness h(opt);
  json info = ChainFile(h.service().CaFile().parent_path());
  std::string address;
  std::string token = h.NewPlayer(nullptr, &address);
  nftservice::GrantBalance(h.service().store(), nftservice::UserByAddress(h.service().store(), address), "spend", "USDC",
                           10000000, h.now());
  // Counts accepted requests, not payments on the chain. It is atomic because a hundred threads
  // raise it.
  std::atomic<int> paid{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 100; ++t)
    threads.emplace_back([&] {
      if (h.Post("withdraw:apply", {{"asset", "USDC"}, {"amount", "1"}}, token).ok()) ++paid;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(paid, 10);
  ch::RpcClient rpc(info["rpc"].get<std::string>());
  // Each accepted withdrawal of 1000000 units pays out 990000 after its fee, so ten of them bring
  // the address to 9900000.
  EXPECT_TRUE(Within(
      20, [&] { return ch::TokenBalance(rpc, info["usdc"], *ch::NormalAddress(address)) == ch::U128(10 * 990000); }));
  // nullopt means that no balance was found to differ from its ledger.
  EXPECT_EQ(nftservice::CheckLedger(h.service().store()), std::nullopt);
}

// The chain stopped (its process held still): withdrawals are taken and stay pending, the
// game's calls do not wait on it, and all settle once it runs again.
TEST(ChainService, AStoppedChainLeavesWithdrawalsPendingAndTheGameUnhurried) {
  if (NoChain()) GTEST_SKIP() << "no development chain here";
  fs::path dir = TempDir("chainstop");
  // The test starts this chain itself, since it needs the process id to stop and resume it. The
  // service below is given only its URL.
  ch::DevChain chain(ch::DevChainOptions{dir / "testchain", 1337, ch::DefaultChainDir(), 30});
  {
    // The contracts are deployed and recorded in the service's database before it starts. The
    // braces close this store again before the service opens the same SQLite file.
    auto store = nftservice::OpenStore((dir / "nft.sqlite").string(), 1);
    nftservice::settle::DeployAndRecord(*store, nftservice::settle::SealKeyOf(dir, *store), chain.Url(), 1337,
                                        "https://127.0.0.1/nft/hippo/", "", true);
  }
  nftservice::ServiceOptions opt;
  opt.dataDir = dir;
  opt.chain.mode = nftservice::settle::ChainOptions::Mode::External;
  opt.chain.url = chain.Url();
  Harness h(opt);
  std::string address;
  std::string token = h.NewPlayer(nullptr, &address);
  nftservice::GrantBalance(h.service().store(), nftservice::UserByAddress(h.service().store(), address), "spend", "USDC",
                           5000000, h.now());
  // A process held by SIGSTOP keeps its sockets open, so a request to it hangs instead of being
  // refused at once. Only a time limit in the caller ends such a wait, which is what the timings
  // below measure.
  ASSERT_EQ(kill(chain.Pid(), SIGSTOP), 0);
  auto timed = [](const std::function<void()>& f) {
    auto t = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  };
  std::string id;
  // Applying has to finish without an answer from the chain; the payout follows later.
  EXPECT_LT(timed([&] {
              id = h.Post("withdraw:apply", {{"asset", "USDC"}, {"amount", "5"}}, token).data()["withdrawId"];
            }),
            0.5);
  EXPECT_LT(timed([&] { WalletUsdc(h, token); }), 2.5);  // one short try, then the chain is left alone
  EXPECT_LT(timed([&] { WalletUsdc(h, token); }), 0.5);
  EXPECT_LT(timed([&] { h.Get("nfts:myHippos", {}, token); }), 0.5);
  // Leaves the service time to try to settle against the stopped chain. The withdrawal must still
  // be pending (1) afterwards, not failed.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(h.Get("withdraw:userRecords", {{"ids", id}}, token).data()["list"][0]["status"], 1);
  ASSERT_EQ(kill(chain.Pid(), SIGCONT), 0);
  ch::RpcClient rpc(chain.Url());
  json info = ChainFile(dir);
  // 5000000 units less the fee of 50000 make 4950000. Both the service's record and the chain have
  // to show the payment.
  EXPECT_TRUE(Within(30, [&] {
    return h.Get("withdraw:userRecords", {{"ids", id}}, token).data()["list"][0]["status"] == 2 &&
           ch::TokenBalance(rpc, info["usdc"], *ch::NormalAddress(address)) == ch::U128(4950000);
  }));
}

// SIGKILL at any moment of a burst of withdrawals, twenty times, on one throwaway chain that
// mines in some rounds and holds what it is sent in others: on chain the player gets exactly the
// sum of the withdrawals marked done, and every balance equals its ledger.
TEST(ChainService, KilledTwentyTimesDuringWithdrawalsItPaysEachExactlyOnce) {
  if (NoChain()) GTEST_SKIP() << "no development chain here";
  fs::path dir = TempDir("chainkill");
  // The chain and the data directory outlive every round, so each new service process must carry
  // on from what the killed one left in them.
  ch::DevChain chain(ch::DevChainOptions{dir / "testchain", 1337, ch::DefaultChainDir(), 30});
  {
    auto store = nftservice::OpenStore((dir / "nft.sqlite").string(), 1);
    nftservice::settle::DeployAndRecord(*store, nftservice::settle::SealKeyOf(dir, *store), chain.Url(), 1337,
                                        "https://127.0.0.1/nft/hippo/", "", true);
  }
  ch::RpcClient rpc(chain.Url());
  const std::vector<std::string> extra = {"--chain", chain.Url(), "--chain-id", "1337"};
  std::string token, address;
  // A fixed seed gives the same series of delays in each run, though where a kill falls still
  // depends on scheduling.
  std::mt19937 random(7);
  long long inFlight = 0;
  for (int round = 0; round < 20; ++round) {
    // Odd rounds stop mining, so a transaction sent then gets no receipt before the kill. The next
    // even round mines again, and what was held can go through under a new service process.
    rpc.Call(round % 2 ? "miner_stop" : "miner_start", json::array());
    ServiceProcess svc(dir, extra);
    ASSERT_TRUE(svc.started()) << "round " << round;
    ApiClient api(svc.port(), dir / "ca.pem");
    // Only the first round registers a player. Later rounds use the same token, which must
    // therefore outlive the kills.
    if (token.empty()) {
      nftservice::RegistrationKey key(dir / "registration.key");
      Reply reg = api.Post(
          "wallet:register",
          {{"gid", "1011"}, {"data", nftservice::Base64(key.Encrypt(R"({"countryCode":"DE","timezone":"+01:00"})"))}});
      ASSERT_TRUE(reg.ok());
      Reply login = api.Post("wallet:login", {{"mnemonic", reg.data()["words"].get<std::string>()}});
      token = login.data()["token"];
      address = login.data()["walletAddress"];
      // The grant comes from a separate admin process working on the same data directory. 100 USDC
      // covers all 20 x 3 withdrawals of 1 USDC, so none can be refused for lack of balance.
      ASSERT_EQ(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "grant", address, "USDC", "100"}), 0);
    }
    // The replies are not checked here; the count of 60 records at the end shows that each request
    // was taken.
    for (int i = 0; i < 3; ++i) api.Post("withdraw:apply", {{"asset", "USDC"}, {"amount", "1"}}, token);
    // A wait of 0 to 199 ms moves the kill to different points of the settlement work.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
    svc.Kill(SIGKILL);
    // Rows whose transaction was kept (and maybe sent) but whose receipt the killed service never read.
    auto store = nftservice::OpenStore((dir / "nft.sqlite").string(), 1);
    // A row that stays signed over several rounds is counted in each of them. That does no harm,
    // as the sum only has to show that some kill did hit this state.
    inFlight += store->Exec("SELECT COUNT(*) FROM settlements WHERE status = 'signed'")[0].Int(0);
  }
  EXPECT_GT(inFlight, 0) << "no kill fell between a broadcast and its receipt";
  // Round 19 was odd and left mining stopped; without this call the held transactions would never
  // get a receipt.
  rpc.Call("miner_start", json::array());
  ServiceProcess last(dir, extra);
  ASSERT_TRUE(last.started());
  ApiClient api(last.port(), dir / "ca.pem");
  json list;
  // Waits until nothing is pending, since only then can the records be compared with the chain.
  ASSERT_TRUE(Within(30, [&] {
    list = api.Get("withdraw:userRecords", {}, token).data()["list"];
    return std::none_of(list.begin(), list.end(), [](const json& r) { return r["status"] == 1; });
  }));
  long long done = 0;
  for (const auto& r : list)
    if (r["status"] == 2) done += 990000;  // 1 USDC less its fee
  EXPECT_EQ(list.size(), 60u);
  json info = ChainFile(dir);
  // A withdrawal paid twice would put the chain above this sum, and one marked done but never paid
  // would put it below.
  EXPECT_EQ(ch::TokenBalance(rpc, info["usdc"], *ch::NormalAddress(address)), static_cast<ch::U128>(done));
  // The service is ended before the ledger check, so that it does not change balances meanwhile.
  last.Kill(SIGTERM);
  auto store = nftservice::OpenStore((dir / "nft.sqlite").string(), 1);
  EXPECT_EQ(nftservice::CheckLedger(*store), std::nullopt);
  RemoveTree(dir);
}

// Two service processes on one PostgreSQL and one chain: one settles at a time, and when it is
// killed the other takes over; every withdrawal is paid once.
TEST(ChainService, TwoProcessesOnOnePostgresSettleOnceAndTheSecondTakesOver) {
  if (NoChain()) GTEST_SKIP() << "no development chain here";
  // Declared first and so destroyed last, after the stores and service processes that use it. An
  // empty URL means that no cluster could be had, and the test is skipped.
  nftservice::ThrowawayPostgres pg;
  if (pg.url().empty()) GTEST_SKIP() << "no PostgreSQL cluster: " << pg.why();
  fs::path dir = TempDir("chaintwo");
  ch::DevChain chain(ch::DevChainOptions{dir / "testchain", 1337, ch::DefaultChainDir(), 30});
  {
    // The contracts are recorded in the shared database, so both processes work with the same
    // ones.
    auto store = nftservice::OpenStore(pg.url(), 1);
    nftservice::settle::DeployAndRecord(*store, nftservice::settle::SealKeyOf(dir, *store), chain.Url(), 1337,
                                        "https://127.0.0.1/nft/hippo/", "", true);
  }
  const std::vector<std::string> extra = {"--db", pg.url(), "--chain", chain.Url(), "--chain-id", "1337"};
  // Held by pointer so that this process can be ended halfway while `b` runs on.
  auto a = std::make_unique<ServiceProcess>(dir, extra);
  ASSERT_TRUE(a->started());
  ServiceProcess b(dir, extra);
  ASSERT_TRUE(b.started());
  ApiClient apiA(a->port(), dir / "ca.pem"), apiB(b.port(), dir / "ca.pem");
  nftservice::RegistrationKey key(dir / "registration.key");
  Reply reg = apiA.Post(
      "wallet:register",
      {{"gid", "1011"}, {"data", nftservice::Base64(key.Encrypt(R"({"countryCode":"DE","timezone":"+01:00"})"))}});
  ASSERT_TRUE(reg.ok());
  // Registered through one process and signed in through the other: the account and its token must
  // come from the shared database, as both processes accept this token below.
  Reply login = apiB.Post("wallet:login", {{"mnemonic", reg.data()["words"].get<std::string>()}});
  std::string token = login.data()["token"], address = login.data()["walletAddress"];
  ASSERT_EQ(RunProgram(
                {NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "--db", pg.url(), "grant", address, "USDC", "20"}),
            0);
  int applied = 0;
  // Even turns go to the first process and odd ones to the second, three each.
  for (int i = 0; i < 6; ++i)
    applied += (i % 2 ? apiB : apiA).Post("withdraw:apply", {{"asset", "USDC"}, {"amount", "1"}}, token).ok();
  // Killed without waiting for the six payouts, so the second process has to finish whatever is
  // still open as well as the four withdrawals that follow.
  a->Kill(SIGKILL);
  a.reset();
  for (int i = 0; i < 4; ++i) applied += apiB.Post("withdraw:apply", {{"asset", "USDC"}, {"amount", "1"}}, token).ok();
  EXPECT_EQ(applied, 10);
  ch::RpcClient rpc(chain.Url());
  auto store = nftservice::OpenStore(pg.url(), 1);
  std::string usdc = store->Exec("SELECT value FROM chain_config WHERE key = 'usdc'")[0].Str(0);
  // The exact sum rules out a double payment, and the query rules out a withdrawal left
  // unfinished. Settlements of other kinds are not looked at.
  EXPECT_TRUE(Within(30, [&] {
    return ch::TokenBalance(rpc, usdc, *ch::NormalAddress(address)) == ch::U128(10 * 990000) &&
           store->Exec("SELECT 1 FROM settlements WHERE kind = 'withdraw' AND status <> 'done'").empty();
  }));
  EXPECT_EQ(nftservice::CheckLedger(*store), std::nullopt);
  b.Kill(SIGTERM);
  RemoveTree(dir);
}
