// Both stores: a data folder made before stores kept a schema version is brought up to date,
// losing nothing, and a later step arrives on it the same way; reads wait for no writer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <pqxx/pqxx>

#include "service/Crypto.h"
#include "service/Economy.h"
#include "tests/service/ServiceHarness.h"
#include "tests/service/ServiceProcess.h"

using namespace service_test;
namespace fs = std::filesystem;

namespace {

// The fixture's statements with the store's auto-numbered key in place of {ID}.
std::vector<std::string> FixtureStatements(const std::string& idType) {
  std::ifstream in("tests/fixtures/service/first-schema-store.sql");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    for (size_t at = line.find("{ID}"); at != std::string::npos; at = line.find("{ID}")) line.replace(at, 4, idType);
    out.push_back(line);
  }
  return out;
}

void LoadIntoSqlite(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  for (const auto& s : FixtureStatements("INTEGER PRIMARY KEY"))
    EXPECT_EQ(sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << s << ": " << sqlite3_errmsg(db);
  sqlite3_close(db);
}

void LoadIntoPostgres(const std::string& url) {
  pqxx::connection c(url);
  pqxx::work w(c);
  for (const auto& s : FixtureStatements("BIGSERIAL PRIMARY KEY")) w.exec(s);
  w.commit();
}

// The fixture's players: the phrase each logs in with, the token it holds, its private key.
struct FixturePlayer {
  long long id;
  const char* phrase;
  const char* token;
  const char* key;
};
constexpr FixturePlayer kFixturePlayers[] = {
    {1, "sauce unveil slim island review bench connect follow cigar crowd display one", "fixture-token",
     "9f5a5494ce08b80d24cb65092a8d6eb90f6c32f4d6ced81f8755ae6f356fc0fd"},
    {2, "cruise hockey owner copy episode egg cabbage stem steel estate tape where", "fixture-token-2",
     "7e030c60395e0d3cc41ad979cfd5bb01b6ca8a2d781b98bf8dc2d5902b34a8e5"},
};

// The service key the fixture's secrets were sealed with, in a file as the service wants it.
fs::path FixtureKeyFile(const fs::path& dir) {
  std::string key;
  for (int i = 0; i < 32; ++i) key += static_cast<char>(i);
  const fs::path file = dir / "fixture.key";
  std::ofstream(file) << nftservice::Hex(key);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  return file;
}

}  // namespace

class StoreUpgrade : public ::testing::TestWithParam<const char*> {
 protected:
  // The store URL of a data folder whose store holds the fixture; empty when skipped.
  std::string MakeOldFolder(const fs::path& dir) {
    fs::create_directories(dir);
    if (std::string(GetParam()) == "sqlite") {
      LoadIntoSqlite(dir / "nft.sqlite");
      return (dir / "nft.sqlite").string();
    }
    pg = std::make_unique<ThrowawayPostgres>();
    if (pg->url().empty()) return "";
    LoadIntoPostgres(pg->url());
    return pg->url();
  }
  std::unique_ptr<ThrowawayPostgres> pg;
};

TEST_P(StoreUpgrade, AFolderOfTheFirstSchemaServesItsPlayerAndTakesALaterStep) {
  const fs::path dir = TempDir("upgrade");
  const std::string url = MakeOldFolder(dir);
  if (url.empty()) GTEST_SKIP() << "no PostgreSQL cluster: " << pg->why();
  const std::string token = "fixture-token";
  {
    nftservice::ServiceOptions o;
    o.dataDir = dir / "served";
    o.db = url;  // the old store, also for SQLite: the harness removes its data folder
    o.serviceKey = FixtureKeyFile(dir);
    Harness h(o);
    nftservice::Store& store = h.service().store();
    EXPECT_EQ(nftservice::SchemaVersion(store), nftservice::Migrations().back().version);
    // Hex text became bytes, and every player logs in with its phrase, keeps its token and
    // exports its key.
    EXPECT_EQ(store.Read("SELECT length(phrase_hash) AS n FROM users WHERE id = 1")[0].Int("n"), 32);
    EXPECT_EQ(store.Read("SELECT length(phrase_sealed) AS n FROM users WHERE id = 1")[0].Int("n"),
              12 + static_cast<long long>(std::string(kFixturePlayers[0].phrase).size()) + 16);
    EXPECT_EQ(store.Read("SELECT length(key_sealed) AS n FROM users WHERE id = 2")[0].Int("n"), 12 + 64 + 16);
    EXPECT_EQ(store.Read("SELECT COUNT(*) AS n FROM tokens WHERE length(hash) = 32")[0].Int("n"), 2);
    for (const FixturePlayer& p : kFixturePlayers) {
      Reply login = h.Post("wallet:login", {{"mnemonic", p.phrase}});
      ASSERT_TRUE(login.ok()) << p.id << ": " << login.body.dump();
      EXPECT_EQ(login.data()["userId"], p.id);
      EXPECT_EQ(h.Get("wallet:exportKey", {}, login.data()["token"]).data(), std::string("0x") + p.key);
      EXPECT_TRUE(h.Get("user:profile", {}, p.token).ok()) << p.id;
    }
    Reply balance = h.Get("assets:balance", {}, token);
    ASSERT_TRUE(balance.ok()) << balance.body.dump();
    EXPECT_EQ(balance.data()[0]["balance"], "642");
    EXPECT_EQ(h.Get("nfts:myHippos", {}, token).data()[0]["name"], "Mud Hippo");
    EXPECT_EQ(h.Get("trading/orders:my", {}, token).data().size(), 1u);
    EXPECT_EQ(h.Get("game:vpnConfig", {{"key", "main"}}, token).data(), "fixture-vpn");
    EXPECT_EQ(nftservice::CheckLedger(store), std::nullopt);
    // New rows continue the old numbering.
    std::string next = h.NewPlayer();
    EXPECT_TRUE(h.Get("user:profile", {}, next).ok());
    EXPECT_EQ(store.Exec("SELECT COUNT(*) FROM users")[0].Str(0), "3");
  }
  // A later step (as the chain's tables will come) runs once on the same store, after step 1.
  auto steps = nftservice::Migrations();
  const long long later = steps.back().version + 1;
  steps.push_back({later,
                   {"CREATE TABLE later_step (id {ID}, note TEXT NOT NULL)",
                    "INSERT INTO later_step (note) SELECT address FROM users"}});
  for (int again = 0; again < 2; ++again) {
    auto store = nftservice::OpenStore(url, 1, steps);
    EXPECT_EQ(nftservice::SchemaVersion(*store), later);
    EXPECT_EQ(store->Read("SELECT COUNT(*) AS n FROM later_step")[0].Int("n"), 3);
  }
  // An older program refuses the newer store and leaves it as it is.
  try {
    nftservice::OpenStore(url, 1);
    ADD_FAILURE() << "an older program opened a newer store";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
  }
  EXPECT_EQ(nftservice::SchemaVersion(*nftservice::OpenStore(url, 1, steps)), later);
  RemoveTree(dir);
}

// A value that is not hex text stops the upgrade with a message naming its row; the store stays
// as it was (the steps before still open it) and nothing is lost.
TEST_P(StoreUpgrade, AValueThatIsNotHexStopsTheUpgradeNamingItsRowAndLeavesTheStore) {
  const fs::path dir = TempDir("badhex");
  const std::string url = MakeOldFolder(dir);
  if (url.empty()) GTEST_SKIP() << "no PostgreSQL cluster: " << pg->why();
  const auto& all = nftservice::Migrations();
  const std::vector<nftservice::Migration> before(all.begin(), all.end() - 1);
  struct Case {
    const char* change;
    const char* named;
  } cases[] = {
      {"UPDATE users SET key_sealed = 'not hex' WHERE id = 2", "sealed key of users row id 2"},
      {"UPDATE users SET phrase_hash = 'abc' WHERE id = 2", "phrase index of users row id 2"},
      {"UPDATE tokens SET hash = 'g0' WHERE user_id = 1", "token hash of tokens row user_id 1"},
  };
  for (const Case& c : cases) {
    {
      auto store = nftservice::OpenStore(url, 1, before);
      store->Exec("UPDATE users SET key_sealed = 'ab', phrase_hash = 'cd0' || id");
      store->Exec("UPDATE tokens SET hash = 'ef0' || user_id");
      store->Exec(c.change);
    }
    try {
      nftservice::OpenStore(url, 1);
      ADD_FAILURE() << "upgraded with " << c.change;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("not hex text"), std::string::npos) << e.what();
    }
    auto store = nftservice::OpenStore(url, 1, before);
    EXPECT_EQ(nftservice::SchemaVersion(*store), before.back().version);
    EXPECT_EQ(store->Read("SELECT COUNT(*) AS n FROM users")[0].Int("n"), 2);
    EXPECT_EQ(store->Read("SELECT COUNT(*) AS n FROM tokens")[0].Int("n"), 2);
    EXPECT_EQ(store->Read("SELECT name FROM users WHERE id = 2")[0].Str("name"), "Rider Second");
  }
  RemoveTree(dir);
}

// A read inside an open write transaction (which holds the writer's lock) returns at once and
// sees only what was committed.
TEST_P(StoreUpgrade, AReadWaitsForNoWriterAndSeesOnlyWhatWasCommitted) {
  const fs::path dir = TempDir("read");
  const std::string url = MakeOldFolder(dir);
  if (url.empty()) GTEST_SKIP() << "no PostgreSQL cluster: " << pg->why();
  auto store = nftservice::OpenStore(url, 1);
  const std::string balance = "SELECT amount FROM balances WHERE user_id = 1 AND account = 'spend' AND asset = 'VXT'";
  store->Transact([&](nftservice::DbTx& tx) {
    tx.Exec("UPDATE balances SET amount = 1 WHERE user_id = 1 AND account = 'spend' AND asset = 'VXT'");
    EXPECT_EQ(tx.Exec(balance)[0].Int("amount"), 1);
    EXPECT_EQ(store->Read(balance)[0].Int("amount"), 642);
  });
  EXPECT_EQ(store->Read(balance)[0].Int("amount"), 1);
  EXPECT_THROW(store->Read("UPDATE balances SET amount = 2"), std::exception);  // the read path does not write
  EXPECT_EQ(store->Read(balance)[0].Int("amount"), 1);
  store.reset();
  RemoveTree(dir);
}

// A login's delete of the player's expired tokens goes through the (user, expiry) index on an
// upgraded store (the store is told not to scan where it can help it; its tables are tiny).
TEST_P(StoreUpgrade, TheExpiredTokensOfAPlayerAreFoundThroughAnIndex) {
  const fs::path dir = TempDir("tokens");
  const std::string url = MakeOldFolder(dir);
  if (url.empty()) GTEST_SKIP() << "no PostgreSQL cluster: " << pg->why();
  auto store = nftservice::OpenStore(url, 1);
  const bool sqlite = store->Kind() == "sqlite";
  std::string plan;
  store->Transact([&](nftservice::DbTx& tx) {
    if (!sqlite) tx.Exec("SET LOCAL enable_seqscan = off");
    nftservice::DbResult r = tx.Exec(std::string(sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") +
                                     "DELETE FROM tokens WHERE user_id = 1 AND expires <= 2");
    for (const auto& row : r.rows)
      for (size_t i = 0; i < row.cells.size(); ++i) plan += row.Str(i) + " ";
  });
  EXPECT_NE(plan.find("tokens_user_expires"), std::string::npos) << plan;
  store.reset();
  RemoveTree(dir);
}

// Callers whose work shares a transaction: each returns only once its rows are committed, and
// work that fails (a broken key, a refusal after its insert) loses its own rows and no other's.
TEST_P(StoreUpgrade, JoinedWritersSeeTheirOwnRowsCommittedAndFailuresUndoOnlyTheirOwn) {
  const fs::path dir = TempDir("joined");
  const std::string url = MakeOldFolder(dir);
  if (url.empty()) GTEST_SKIP() << "no PostgreSQL cluster: " << pg->why();
  auto store = nftservice::OpenStore(url, 4);
  store->Transact([](nftservice::DbTx& tx) { tx.Exec("CREATE TABLE joined_rows (n BIGINT PRIMARY KEY)"); });
  enum class Fate { Commits, BreaksItsKey, RefusesAfterItsInsert };
  auto fate = [](long long n) {
    return n % 3 == 0 ? Fate::Commits : n % 3 == 1 ? Fate::BreaksItsKey : Fate::RefusesAfterItsInsert;
  };
  constexpr int kThreads = 24, kRounds = 20;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        const long long n = static_cast<long long>(r) * kThreads + t;
        bool failed = false;
        try {
          store->TransactJoined([&](nftservice::DbTx& tx) {
            tx.Exec("INSERT INTO joined_rows (n) VALUES ($1)", {n});
            // The first caller holds its group a moment so that the others gather behind it.
            if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (fate(n) == Fate::BreaksItsKey) tx.Exec("INSERT INTO joined_rows (n) VALUES ($1)", {n});
            if (fate(n) == Fate::RefusesAfterItsInsert) throw std::runtime_error("refused");
          });
        } catch (const std::exception&) {
          failed = true;
        }
        const bool there = !store->Read("SELECT n FROM joined_rows WHERE n = $1", {n}).empty();
        if (failed != (fate(n) != Fate::Commits) || there != (fate(n) == Fate::Commits)) ++wrong;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(store->Read("SELECT COUNT(*) AS c FROM joined_rows")[0].Int("c"), kThreads * kRounds / 3);
  store.reset();
  RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreUpgrade, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });
