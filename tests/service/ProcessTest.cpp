/*
 * Runs the built nft-service binary as real processes and checks what only a whole program shows:
 * exit codes, admin commands, logs, restarts after a kill, and several processes on one store.
 * RunProgram covers commands that end by themselves, while ServiceProcess keeps a service up for
 * an ApiClient to call. The data folder ties them together: clients read ca.pem and
 * registration.key from it, admin commands find the service by it, and tests open its store
 * directly to grant balances or check the ledger. A service must therefore have started on a
 * folder before a client or Register uses it.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "service/Crypto.h"
#include "service/Economy.h"
#include "service/Pki.h"
#include "service/Operators.h"
#include "service/Store.h"
#include "tests/service/ServiceHarness.h"
#include "tests/service/ServiceProcess.h"

using namespace service_test;
namespace fs = std::filesystem;

namespace {

// Makes a new wallet and returns the token of a fresh login, or an empty string if registration is
// refused. The payload is encrypted with the key file in the service's data folder, so dir must be
// the folder of the service behind api.
std::string Register(ApiClient& api, const fs::path& dir) {
  nftservice::RegistrationKey key(dir / "registration.key");
  Reply reg = api.Post(
      "wallet:register",
      {{"gid", "1011"}, {"data", nftservice::Base64(key.Encrypt(R"({"countryCode":"DE","timezone":"+01:00"})"))}});
  if (!reg.ok()) return "";
  return api.Post("wallet:login", {{"mnemonic", reg.data()["words"].get<std::string>()}}).data()["token"];
}

std::string SpendBalance(ApiClient& api, const std::string& token, const std::string& asset) {
  Reply r = api.Get("assets:balance", {}, token);
  for (const auto& row : r.data())
    if (row["assetsType"] == asset) return row["balance"];
  // No row for the asset: a value that equals no balance, so the caller's comparison fails
  // visibly.
  return "?";
}

}  // namespace

TEST(ServiceProgram, BadArgumentsGiveAUsageLineAndExitCode2) {
  struct Case {
    std::vector<std::string> args;
    const char* says;  // in the error line
  };
  // Numbers that are not finite pass CLI11's range checks: "nan" would turn the shortest level
  // into an undefined integer and switch the rate limit off.
  for (Case c : std::vector<Case>{{{"--listen", "nowhere"}, "--listen"},
                                  {{"--no-such-flag"}, "--no-such-flag"},
                                  {{"--rate-limit", "-3"}, "--rate-limit"},
                                  {{"--rate-limit", "nan"}, "finite number"},
                                  {{"--rate-limit", "inf"}, "finite number"},
                                  {{"--level-seconds", "nan"}, "finite number"},
                                  {{"--level-seconds", "-inf"}, "finite number"},
                                  {{"--level-seconds", "1e999"}, "finite number"},
                                  {{"admin", "frobnicate"}, ""},
                                  {{"admin", "status", "sideways"}, ""},
                                  {{"admin", "min-version", "x"}, ""}}) {
    std::vector<std::string>& args = c.args;
    args.insert(args.begin(), NFT_SERVICE_BIN);
    fs::path dir = TempDir("args");
    // The folder goes in right after the program name. For admin cases the two swaps then move the
    // subcommand ahead of it: "--data-dir", dir, "admin" becomes "admin", "--data-dir", dir.
    args.insert(args.begin() + 1, {"--data-dir", dir.string()});
    if (args.size() > 3 && args[3] == "admin") std::swap(args[1], args[3]), std::swap(args[2], args[3]);
    std::string out;
    EXPECT_EQ(RunProgram(args, &out), 2) << args.back();
    EXPECT_NE(out.find("usage: nft-service"), std::string::npos) << out;
    // An empty text is found in any output, so the admin cases check only the exit code and the
    // usage line.
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    RemoveTree(dir);
  }
}

TEST(ServiceProgram, ADataFolderThatIsNotAFolderIsRefusedAndLeftAlone) {
  fs::path dir = TempDir("notdir");
  fs::path file = dir / "plain";
  { std::ofstream(file) << "x"; }
  // Sets the mode outright, whatever the umask, so that the check at the end can tell whether the
  // program tightened the permissions of a file it refused.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  std::string out;
  // A refused folder exits with 1, distinct from the 2 of a bad command line.
  EXPECT_EQ(RunProgram({NFT_SERVICE_BIN, "--data-dir", file.string(), "--quiet"}, &out), 1);
  EXPECT_NE(out.find("not a folder"), std::string::npos) << out;
  EXPECT_NE(fs::status(file).permissions() & fs::perms::others_read, fs::perms::none);
  RemoveTree(dir);
}

// The program carries no checkout path: moved with its build folder, it serves the page beside it.
TEST(ServiceProgram, WithoutAWebRootItServesThePageBesideItsBuildFolder) {
  fs::path tree = TempDir("moved");
  fs::create_directories(tree / "build");
  fs::create_directories(tree / "build-web" / "page");
  // The copy sits in build with the page in build-web next to it, so the page can only be found
  // from where the binary now lies. The page text is unique to this test and shows which folder
  // was served.
  fs::copy_file(NFT_SERVICE_BIN, tree / "build" / "nft-service");
  fs::permissions(tree / "build" / "nft-service", fs::perms::owner_all);
  { std::ofstream(tree / "build-web" / "page" / "index.html") << "<p>the moved page</p>"; }
  {
    ServiceProcess service(tree / "data", {}, {}, tree / "build" / "nft-service");
    ASSERT_TRUE(service.started());
    ApiClient api(service.port(), tree / "data" / "ca.pem");
    auto page = api.Raw("/play/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<p>the moved page</p>");
  }
  RemoveTree(tree);
}

TEST(ServiceProgram, AdminCommandsDriveARunningServiceOnTheSameFolder) {
  fs::path dir = TempDir("admin");
  ServiceProcess svc(dir);
  ASSERT_TRUE(svc.started());
  ApiClient api(svc.port(), dir / "ca.pem");
  std::string token = Register(api, dir);
  ASSERT_FALSE(token.empty());
  std::string address = api.Get("wallet:balance", {}, token).ok() ? "" : "";
  std::string out;
  ASSERT_EQ(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "wallets"}, &out), 0);
  // The only wallet registered so far, so the first "0x" in the list starts its address: 2
  // characters plus 40 hex digits make 42.
  address = out.substr(out.find("0x"), 42);
  EXPECT_EQ(
      RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "--reason", "maintenance", "status", "stop"}), 0);
  // Asked of the running service, which has to pick up the change without a restart.
  EXPECT_EQ(api.Get("server:status").data()["status"], "stop");
  EXPECT_EQ(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "min-version", "101"}), 0);
  EXPECT_EQ(api.Get("server:status").data()["forceUpdateMinVersion"], 101);
  EXPECT_EQ(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "grant", address, "USDC", "2.5"}), 0);
  EXPECT_EQ(SpendBalance(api, token, "USDC"), "2.5");
  EXPECT_EQ(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "grant-hippo", address, "--quality", "3"}),
            0);
  Reply hippos = api.Get("nfts:myHippos", {}, token);
  // One hippo was there before the grant; the granted one comes second.
  ASSERT_EQ(hippos.data().size(), 2u);
  EXPECT_EQ(hippos.data()[1]["type"], 1);
  EXPECT_TRUE(hippos.data()[1].contains("personalized"));
  // An unknown address must fail, and must leave no audit row: the exact list compared below has
  // no place for one.
  EXPECT_NE(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "grant", "0xnobody", "VXT", "5"}), 0);
  EXPECT_EQ(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "check-ledger"}, &out), 0) << out;
  // The mailbox prints what the service mailed.
  ASSERT_TRUE(api.Get("user:sendVerifyCode", {{"email", "a@example.org"}, {"type", "BindEmail"}}, token).ok());
  ASSERT_EQ(RunProgram({NFT_SERVICE_BIN, "mailbox", "--data-dir", dir.string()}, &out), 0);
  EXPECT_NE(out.find("a@example.org"), std::string::npos);
  // Each change wrote its audit row, as the console's actions do.
  auto store = nftservice::OpenStore((dir / "nft.sqlite").string(), 1);
  std::vector<std::string> actions;
  // Read in id order, so the rows must match the order of the commands. The reason is added for
  // status alone, the one command that was given --reason.
  for (const auto& row : store->Read("SELECT who, action, target, reason FROM audit_log ORDER BY id").rows) {
    EXPECT_EQ(row.Str(0), "command line");
    actions.push_back(row.Str(1) + " " + row.Str(2) + (row.Str(1) == "status" ? " " + row.Str(3) : ""));
  }
  // Four changes, four rows: listing wallets, checking the ledger and the failed grant add none.
  // The operator is added only after this read.
  EXPECT_EQ(actions, (std::vector<std::string>{"status service maintenance", "min-version service",
                                               "grant " + address, "grant-hippo " + address}));
  // An operator's password is printed once and kept only as its Argon2id hash.
  ASSERT_EQ(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "operator", "add", "ops"}, &out), 0);
  // The password is the last word printed and is 20 characters long; the fixed length leaves out
  // the line end.
  const std::string password = out.substr(out.rfind(' ') + 1, 20);
  const std::string hash = store->Read("SELECT pw_hash FROM operators WHERE name = 'ops'")[0].Str(0);
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(hash.find(password), std::string::npos);
  // The hash must also verify, or a hash of something else would pass the two checks above.
  EXPECT_TRUE(nftservice::admin::VerifyPassword(hash, password));
  EXPECT_NE(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "operator", "add", "no one"}), 0);
  svc.Kill(SIGTERM);
  // A stop by SIGTERM must take service.json away with it.
  EXPECT_FALSE(fs::exists(dir / "service.json"));
  RemoveTree(dir);
}

// In either log format; a JSON log is one object a line with its time, level and message.
class ServiceLog : public ::testing::TestWithParam<const char*> {};

TEST_P(ServiceLog, HoldsNoPhraseKeyTokenOrCode) {
  const std::string format = GetParam();
  fs::path dir = TempDir("log");
  // Beside the data folder and not in it, hence the second RemoveTree at the end.
  fs::path log = dir.string() + ".log";
  std::vector<std::string> secrets;
  {
    ServiceProcess svc(dir, {"--log-format", format}, log);
    ASSERT_TRUE(svc.started());
    ApiClient api(svc.port(), dir / "ca.pem");
    nftservice::RegistrationKey key(dir / "registration.key");
    Reply reg = api.Post(
        "wallet:register",
        {{"gid", "1011"}, {"data", nftservice::Base64(key.Encrypt(R"({"countryCode":"FR","timezone":"+01:00"})"))}});
    ASSERT_TRUE(reg.ok());
    std::string token = reg.data()["token"];
    // The phrase must stay first, because the login below sends secrets[0].
    secrets = {reg.data()["words"], token, api.Get("wallet:exportKey", {}, token).data()};
    api.Get("user:sendVerifyCode", {{"email", "log@example.org"}, {"type", "BindEmail"}}, token);
    std::ifstream mail(nftservice::MailboxFile(dir));
    std::string line;
    std::getline(mail, line);
    // Skips the 8 characters of "code is " and takes the 6 of the code itself.
    secrets.push_back(line.substr(line.find("code is ") + 8, 6));
    api.Post("wallet:login", {{"mnemonic", secrets[0]}});
    // A wrong code with a control character in it: JSON forbids such a byte unescaped in a string,
    // so a log line that copied it raw would not parse below.
    api.Post("user:bindEmail", {{"email", "log@example.org"}, {"code", std::string("\x01") + "bad"}}, token);
  }
  // Read only after the block has ended the service, so late lines are included.
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& secret : secrets) {
    // An empty secret would be found in any text, and a very short one could turn up by chance, so
    // the search needs real values.
    ASSERT_GE(secret.size(), 6u);
    EXPECT_EQ(text.find(secret), std::string::npos) << "a secret reached the log";
    // Looks for the first part as well, to catch a secret that was cut short: a 64-character key
    // is searched by 64 / 2 + 3 = 35 characters, a 6-character code by all 6.
    EXPECT_EQ(text.find(secret.substr(0, secret.size() / 2 + 3)), std::string::npos);
  }
  if (format == "json") {
    std::istringstream lines(text);
    int requests = 0;
    for (std::string line; std::getline(lines, line);) {
      auto j = json::parse(line, nullptr, false);
      ASSERT_TRUE(j.is_object()) << line;
      EXPECT_TRUE(j["time"].is_string() && j["level"].is_string() && j["message"].is_string()) << line;
      if (j["message"] == "request") {
        ++requests;
        EXPECT_TRUE(j["word"].is_string() && j["duration_ms"].is_number() && j["code"].is_number()) << line;
      }
    }
    // Five calls were made above: register, exportKey, sendVerifyCode, login and bindEmail.
    EXPECT_GE(requests, 5);
  }
  RemoveTree(dir);
  RemoveTree(log);
}
INSTANTIATE_TEST_SUITE_P(Formats, ServiceLog, ::testing::Values("text", "json"));

// 100 parallel exchanges of a quarter of the exchangeable balance (granted VXT; the welcome
// VXT stay), split over two service processes on one store: exactly four succeed, the ledger
// adds up and nothing goes negative.
class TwoProcesses : public ::testing::TestWithParam<const char*> {};

TEST_P(TwoProcesses, ParallelSpendsOfOneBalanceSucceedExactlyAsOftenAsAffordable) {
  // Declared before the processes, so it is destroyed after them and the database outlives the
  // services that use it.
  std::unique_ptr<ThrowawayPostgres> pg;
  std::vector<std::string> extra;
  if (std::string(GetParam()) == "postgresql") {
    pg = std::make_unique<ThrowawayPostgres>();
    if (pg->url().empty()) GTEST_SKIP() << "no PostgreSQL cluster: " << pg->why();
    extra = {"--db", pg->url()};
  }
  fs::path dir = TempDir("two");
  ServiceProcess a(dir, extra);
  ASSERT_TRUE(a.started());
  // Started only once the first process is up on the same folder; both clients then check against
  // that folder's one ca.pem.
  ServiceProcess b(dir, extra);
  ASSERT_TRUE(b.started());
  ApiClient apiA(a.port(), dir / "ca.pem"), apiB(b.port(), dir / "ca.pem");
  std::string token = Register(apiA, dir);
  ASSERT_FALSE(token.empty());
  {
    auto store = nftservice::OpenStore(pg ? pg->url() : (dir / "nft.sqlite").string(), 1);
    // The store is opened directly here, and 1 is the id of the first wallet registered in it.
    nftservice::GrantBalance(*store, 1, "spend", "VXT", 1000, 0);
  }
  // 1000 of welcome VXT plus the 1000 granted. Registration went through the first process and
  // this read goes through the second.
  ASSERT_EQ(SpendBalance(apiB, token, "VXT"), "2000");  // one store behind both

  // refused counts calls answered with status 200 but without success; other takes any different
  // status, including the 0 of a call that got no answer.
  std::atomic<int> ok{0}, refused{0}, other{0};
  std::vector<std::thread> threads;
  // 20 threads of 5 calls make the 100 exchanges; even threads use the first process and odd ones
  // the second.
  for (int t = 0; t < 20; ++t)
    threads.emplace_back([&, t] {
      ApiClient& api = t % 2 ? apiB : apiA;
      for (int i = 0; i < 5; ++i) {
        Reply r = api.Post("assets:exchange", {{"from", "VXT"}, {"amount", "250"}, {"to", "USDC"}}, token);
        if (r.ok())
          ++ok;
        else if (r.status == 200)
          ++refused;
        else
          ++other;
      }
    });
  for (auto& th : threads) th.join();
  // 4 x 250 uses up the 1000 that may be exchanged, which leaves 100 - 4 = 96 to be refused and
  // 2000 - 1000 = 1000 VXT in the balance. Five successes would mean that two processes had spent
  // the same money.
  EXPECT_EQ(ok.load(), 4);
  EXPECT_EQ(refused.load(), 96);
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(SpendBalance(apiA, token, "VXT"), "1000");
  EXPECT_EQ(SpendBalance(apiB, token, "USDC"), "0.1");
  a.Kill(SIGTERM);
  b.Kill(SIGTERM);
  {
    auto store = nftservice::OpenStore(pg ? pg->url() : (dir / "nft.sqlite").string(), 1);
    // CheckLedger returns nothing when balances and ledger agree. Both services have been told to
    // stop by now, so no request changes the rows during the check.
    EXPECT_EQ(nftservice::CheckLedger(*store), std::nullopt);
    EXPECT_TRUE(store->Exec("SELECT 1 FROM balances WHERE amount < 0").empty());
  }
  RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Stores, TwoProcesses, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ServiceProgram, KilledDuringABurstOfMoneyMovesItRestartsWithEveryBalanceEqualToItsLedger) {
  fs::path dir = TempDir("kill");
  std::vector<std::string> tokens;
  {
    // A level length of 0, so that the threads can ask for earnings in a tight loop.
    ServiceProcess svc(dir, {"--level-seconds", "0"});
    ASSERT_TRUE(svc.started());
    ApiClient api(svc.port(), dir / "ca.pem");
    for (int i = 0; i < 4; ++i) tokens.push_back(Register(api, dir));
    {
      auto store = nftservice::OpenStore((dir / "nft.sqlite").string(), 1);
      // The four wallets are the first in a fresh store, so their ids are 1 to 4.
      for (long long user = 1; user <= 4; ++user) nftservice::GrantBalance(*store, user, "spend", "VXT", 1000, 0);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> moves{0};
    std::vector<std::thread> threads;
    // Two threads share each wallet and do the same thing with it: threads 1 and 5 exchange from
    // the second wallet, threads 0 and 4 earn on the first. Moves on one balance therefore compete
    // as well.
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        ApiClient local(svc.port(), dir / "ca.pem");
        const std::string& token = tokens[static_cast<size_t>(t % 4)];
        while (!stop) {
          if (t % 2)
            local.Post("assets:exchange", {{"from", "VXT"}, {"amount", "3"}, {"to", "USDC"}}, token);
          else
            local.Post("game:earnedCalculation", {}, token);
          // Counts finished calls whatever their result; it only shows that the burst is under
          // way.
          ++moves;
        }
      });
    // Waits for 60 calls, but at most 4000 x 5 ms = 20 seconds, so a stuck service cannot hang the
    // test.
    for (int waited = 0; moves < 60 && waited < 4000; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The kill comes before stop is set, so the threads are still sending and the process can die
    // in the middle of a move. Setting stop first would let the calls drain and test nothing.
    svc.Kill(SIGKILL);
    stop = true;
    for (auto& th : threads) th.join();
  }
  // The same folder again: the restart has to cope with whatever the kill left in the store.
  ServiceProcess again(dir);
  ASSERT_TRUE(again.started());
  ApiClient api(again.port(), dir / "ca.pem");
  EXPECT_TRUE(api.Get("server:status").ok());
  again.Kill(SIGTERM);
  {
    auto store = nftservice::OpenStore((dir / "nft.sqlite").string(), 1);
    EXPECT_EQ(nftservice::CheckLedger(*store), std::nullopt);
    // Proves that at least one exchange was committed; without it an empty burst would pass.
    EXPECT_FALSE(store->Exec("SELECT 1 FROM ledger WHERE reason = 'exchange'").empty());
  }
  RemoveTree(dir);
}

// Every login adds a token, but only the newest five live; the operator ends them all.
TEST(ServiceProgram, OnlyTheNewestTokensLiveAndTheOperatorRevokesThemAll) {
  fs::path dir = TempDir("revoke");
  ServiceProcess svc(dir);
  ASSERT_TRUE(svc.started());
  ApiClient api(svc.port(), dir / "ca.pem");
  nftservice::RegistrationKey key(dir / "registration.key");
  Reply reg = api.Post(
      "wallet:register",
      {{"gid", "1011"}, {"data", nftservice::Base64(key.Encrypt(R"({"countryCode":"DE","timezone":"+01:00"})"))}});
  ASSERT_TRUE(reg.ok());
  const std::string words = reg.data()["words"], address = reg.data()["walletAddress"];
  // Registration hands out the first token and eight logins add the rest, nine in order of age.
  std::vector<std::string> tokens{reg.data()["token"]};
  for (int i = 0; i < 8; ++i) tokens.push_back(api.Post("wallet:login", {{"mnemonic", words}}).data()["token"]);
  // With nine tokens, i + 5 < 9 holds for 0 to 3, which must be dead; 4 to 8 are the newest five.
  for (size_t i = 0; i < tokens.size(); ++i)
    EXPECT_EQ(api.Get("user:profile", {}, tokens[i]).status, i + 5 < tokens.size() ? 401 : 200) << i;
  std::string out;
  ASSERT_EQ(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "revoke", address}, &out), 0) << out;
  // Only live tokens are counted, so 5 and not 9.
  EXPECT_NE(out.find("5 tokens"), std::string::npos) << out;
  for (const auto& t : tokens) EXPECT_EQ(api.Get("user:profile", {}, t).status, 401);
  EXPECT_NE(RunProgram({NFT_SERVICE_BIN, "admin", "--data-dir", dir.string(), "revoke", "0xnobody"}), 0);
  // Revoking ends the tokens but not the wallet: the phrase still logs in.
  EXPECT_TRUE(api.Post("wallet:login", {{"mnemonic", words}}).ok());
  RemoveTree(dir);
}

// Two data folders on one store: the second process's own sealing key would not open the rows
// the first sealed, so it refuses to start and names the key and folder to share; given that
// key (from outside any data folder is fine) it serves the same wallets.
class SharedStore : public ::testing::TestWithParam<const char*> {};

TEST_P(SharedStore, AProcessWhoseKeyDoesNotOpenTheStoreRefusesToStart) {
  std::unique_ptr<ThrowawayPostgres> pg;
  fs::path dirA = TempDir("keya"), dirB = TempDir("keyb"), keys = TempDir("keys");
  // The SQLite file lies in a third folder, so neither data folder owns the store.
  std::string url = (keys / "shared.sqlite").string();
  if (std::string(GetParam()) == "postgresql") {
    pg = std::make_unique<ThrowawayPostgres>();
    if (pg->url().empty()) GTEST_SKIP() << "no PostgreSQL cluster: " << pg->why();
    url = pg->url();
  }
  std::string token, key;
  {
    ServiceProcess a(dirA, {"--db", url});
    ASSERT_TRUE(a.started());
    ApiClient api(a.port(), dirA / "ca.pem");
    token = Register(api, dirA);
    ASSERT_FALSE(token.empty());
    // Kept for comparison: a later process that returns this same key must have opened the row
    // sealed here.
    key = api.Get("wallet:exportKey", {}, token).data();
  }
  fs::path log = keys / "b.log";
  {
    ServiceProcess b(dirB, {"--db", url}, log);
    EXPECT_FALSE(b.started());
  }
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("does not open this store"), std::string::npos) << text;
  // The message has to name the first folder, where the fitting key lies.
  EXPECT_NE(text.find(dirA.string()), std::string::npos) << text;
  // The refused start left no key of its own behind. The key moved out of the first folder,
  // named by the flag or by the environment.
  EXPECT_FALSE(fs::exists(dirB / "service.key"));
  fs::path outside = keys / "sealing.key";
  // Moved, not copied, so from here on no data folder holds the key and a service must be told
  // where it is.
  fs::rename(dirA / "service.key", outside);
  {
    ServiceProcess b(dirB, {"--db", url, "--service-key", outside.string()});
    ASSERT_TRUE(b.started());
    ApiClient api(b.port(), dirB / "ca.pem");
    EXPECT_EQ(api.Get("wallet:exportKey", {}, token).data(), key);
    EXPECT_FALSE(fs::exists(dirB / "service.key"));
  }
  ::setenv("CHASERUN_NFT_SERVICE_KEY", outside.c_str(), 1);
  {
    // The child takes the variable from this process's environment when it starts. It is removed
    // right afterwards so that the later run gets its key from the flag alone.
    ServiceProcess a(dirA, {"--db", url});
    ::unsetenv("CHASERUN_NFT_SERVICE_KEY");
    ASSERT_TRUE(a.started());
    // A service that was given a key must not write one of its own, even in the folder that used
    // to hold it.
    EXPECT_FALSE(fs::exists(dirA / "service.key"));
  }
  // A key file others may read is refused.
  fs::permissions(outside, fs::perms::others_read, fs::perm_options::add);
  std::string out;
  // The key itself still fits; only the added read permission can make this start fail.
  EXPECT_EQ(RunProgram({NFT_SERVICE_BIN, "--data-dir", dirA.string(), "--db", url, "--service-key", outside.string(),
                        "--listen", "127.0.0.1:0"},
                       &out),
            1);
  EXPECT_NE(out.find("chmod 600"), std::string::npos) << out;
  RemoveTree(dirA);
  RemoveTree(dirB);
  RemoveTree(keys);
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedStore, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });
