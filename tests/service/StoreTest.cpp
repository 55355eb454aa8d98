// Both stores: a data folder made before stores kept a schema version is brought up to date,
// losing nothing, and a later step arrives on it the same way; reads wait for no writer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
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
    Harness h(o);
    nftservice::Store& store = h.service().store();
    EXPECT_EQ(nftservice::SchemaVersion(store), nftservice::Migrations().back().version);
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
    EXPECT_EQ(store.Exec("SELECT COUNT(*) FROM users")[0].Str(0), "2");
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
    EXPECT_EQ(store->Read("SELECT COUNT(*) AS n FROM later_step")[0].Int("n"), 2);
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

INSTANTIATE_TEST_SUITE_P(Stores, StoreUpgrade, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });
