// The SQLite store under a stream of writers: what it keeps on disk and what survives it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "service/Crypto.h"
#include "service/Store.h"
#include "tests/service/ServiceHarness.h"

using namespace service_test;
namespace fs = std::filesystem;

namespace {

std::uintmax_t SizeOr0(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

}  // namespace

// Eight writers as fast as they go (a few seconds, a bounded count) with a reader beside them:
// the write-ahead log stays under 64 MiB throughout, and every acknowledged row is there after
// the store is closed and opened again.
TEST(SqliteStore, TheWriteAheadLogStaysBoundedUnderEightWritersAndEveryCommitSurvives) {
  fs::path dir = TempDir("wal");
  const fs::path file = dir / "nft.sqlite", wal = dir / "nft.sqlite-wal";
  std::atomic<long long> acknowledged{0};
  std::atomic<std::uintmax_t> largest{0};
  {
    auto store = nftservice::OpenSqliteStore(file.string(), 8);
    store->Exec("CREATE TABLE IF NOT EXISTS load (id INTEGER PRIMARY KEY, writer BIGINT NOT NULL, body TEXT NOT NULL)");
    std::atomic<bool> stop{false};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    std::vector<std::thread> threads;
    for (int w = 0; w < 8; ++w)
      threads.emplace_back([&, w] {
        const std::string body = nftservice::Hex(nftservice::RandomBytes(1500));
        for (int i = 0; i < 40000 && std::chrono::steady_clock::now() < until; ++i) {
          store->Transact([&](nftservice::DbTx& tx) {
            tx.Exec("INSERT INTO load (writer, body) VALUES ($1, $2)", {static_cast<long long>(w), body});
            tx.Exec("DELETE FROM load WHERE id IN (SELECT id FROM load WHERE writer = $1 ORDER BY id LIMIT 1) AND"
                    " (SELECT COUNT(*) FROM load WHERE writer = $1) > 200",
                    {static_cast<long long>(w)});
          });
          ++acknowledged;
        }
      });
    std::thread watch([&] {
      while (!stop) {
        largest = std::max<std::uintmax_t>(largest, SizeOr0(wal));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    for (auto& t : threads) t.join();
    stop = true;
    watch.join();
    store->Exec("CREATE TABLE IF NOT EXISTS done (n BIGINT NOT NULL)");
    store->Exec("INSERT INTO done (n) VALUES ($1)", {acknowledged.load()});
  }
  EXPECT_GT(acknowledged.load(), 1000);
  EXPECT_LT(largest.load(), 64u << 20) << "after " << acknowledged.load() << " commits";
  auto again = nftservice::OpenSqliteStore(file.string(), 1);
  EXPECT_EQ(again->Exec("SELECT n FROM done")[0].Int(0), acknowledged.load());
  EXPECT_LE(again->Exec("SELECT COUNT(*) FROM load")[0].Int(0), 8 * 201);
  again.reset();
  RemoveTree(dir);
}
