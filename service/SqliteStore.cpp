// SQLite behind the store interface: WAL, a pool of connections, prepared statements kept per
// connection, BEGIN IMMEDIATE so that writers queue instead of failing half-way.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "service/ConnectionPool.h"
#include "service/Crypto.h"
#include "service/Store.h"

namespace nftservice {
namespace {

constexpr int kBusyMs = 10000;
// Past this size the writer that committed resets the log before the next writer starts;
// writers of this process wait for it (tens of milliseconds).
constexpr long long kWalCheckpointBytes = 40LL << 20;
constexpr int kCheckpointWaitMs = 1000;

// unhex(X): the bytes of hex text X, NULL when X is not hex text.
void UnhexFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int n = sqlite3_value_bytes(argv[0]);
  auto bytes = text ? FromHex(std::string_view(text, static_cast<size_t>(n))) : std::nullopt;
  if (!bytes)
    sqlite3_result_null(ctx);
  else
    sqlite3_result_blob(ctx, bytes->data(), static_cast<int>(bytes->size()), SQLITE_TRANSIENT);
}

class Connection : public DbTx {
 public:
  explicit Connection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
      sqlite3_close(m_db);
      throw std::runtime_error("cannot open the store " + path + ": " + why);
    }
    sqlite3_busy_timeout(m_db, kBusyMs);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // Checkpoints (and their fsync) run on the store's own thread, not inside a request, until
    // the log passes kWalCheckpointBytes (see Transact).
    Exec("PRAGMA wal_autocheckpoint=0");
    // A log that was reset is cut back to this size rather than kept at its largest.
    Exec("PRAGMA journal_size_limit=" + std::to_string(kWalCheckpointBytes));
    Exec("PRAGMA foreign_keys=ON");
    // unhex() as SQLite 3.41 has it, for the step that turned hex text into bytes.
    sqlite3_create_function(m_db, "unhex", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &UnhexFunction, nullptr,
                            nullptr);
    m_pageSize = Exec("PRAGMA page_size")[0].Int(0, 4096);
    sqlite3_wal_hook(
        m_db,
        [](void* self, sqlite3*, const char*, int frames) {
          static_cast<Connection*>(self)->m_walFrames = frames;
          return SQLITE_OK;
        },
        this);
  }

  bool InTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

  // The log's size as this connection last committed to it.
  long long WalBytes() const { return static_cast<long long>(m_walFrames) * m_pageSize; }

  // Copies the whole log into the database so that the next writer starts it again from its
  // first frame (overwriting the file, not growing it again from nothing), waiting at most `waitMs` for
  // readers and writers of other processes; false when they held on.
  bool CheckpointRestart(int waitMs) {
    sqlite3_busy_timeout(m_db, waitMs);
    int logFrames = 0, done = 0;
    int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_RESTART, &logFrames, &done);
    sqlite3_busy_timeout(m_db, kBusyMs);
    if (rc == SQLITE_OK) m_walFrames = 0;
    return rc == SQLITE_OK;
  }
  ~Connection() override {
    for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
    sqlite3_close(m_db);
  }

  DbResult Exec(const std::string& sql, const DbParams& params = {}) override {
    sqlite3_stmt* stmt = Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) {
      int at = static_cast<int>(i + 1);
      if (std::holds_alternative<long long>(params[i]))
        sqlite3_bind_int64(stmt, at, std::get<long long>(params[i]));
      else if (std::holds_alternative<std::string>(params[i])) {
        const auto& s = std::get<std::string>(params[i]);
        sqlite3_bind_text(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      } else if (std::holds_alternative<DbBytes>(params[i])) {
        const auto& b = std::get<DbBytes>(params[i]).bytes;
        sqlite3_bind_blob(stmt, at, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      } else
        sqlite3_bind_null(stmt, at);
    }
    DbResult out;
    std::shared_ptr<std::vector<std::string>> names;
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        int n = sqlite3_column_count(stmt);
        if (!names) {
          names = std::make_shared<std::vector<std::string>>();
          for (int c = 0; c < n; ++c) names->emplace_back(sqlite3_column_name(stmt, c));
        }
        DbRow row;
        row.names = names;
        for (int c = 0; c < n; ++c) {
          const int type = sqlite3_column_type(stmt, c);
          if (type == SQLITE_NULL)
            row.cells.emplace_back();
          else if (type == SQLITE_BLOB)
            row.cells.emplace_back(std::string(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                               static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
          else
            row.cells.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                               static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
        }
        out.rows.push_back(std::move(row));
        continue;
      }
      if (rc == SQLITE_DONE) break;
      std::string why = sqlite3_errmsg(m_db);
      int ext = sqlite3_extended_errcode(m_db);
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
      if ((ext & 0xff) == SQLITE_CONSTRAINT) throw DbConstraint(why);
      if ((ext & 0xff) == SQLITE_BUSY || (ext & 0xff) == SQLITE_LOCKED) throw Busy(why);
      throw std::runtime_error("store: " + why);
    }
    out.affected = sqlite3_changes(m_db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return out;
  }

  struct Busy : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

 private:
  // The cache key is the exact SQL text and nothing is evicted, so values belong in parameters.
  // Only the first statement of a text is compiled.
  sqlite3_stmt* Prepare(const std::string& sql) {
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(m_db));
    m_statements.emplace(sql, stmt);
    return stmt;
  }

  sqlite3* m_db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> m_statements;
  int m_walFrames = 0;
  long long m_pageSize = 4096;
};

// A connection of the read path: it refuses writes.
std::unique_ptr<Connection> OpenReader(const std::string& path) {
  auto c = std::make_unique<Connection>(path);
  c->Exec("PRAGMA query_only=1");
  return c;
}

class SqliteStore : public Store {
 public:
  SqliteStore(const std::string& path, int connections, const std::vector<Migration>& migrations)
      : m_path(path),
        m_pool(connections, [path] { return std::make_unique<Connection>(path); }),
        m_readers(connections, [path] { return OpenReader(path); }) {
    auto first = std::make_unique<Connection>(path);
    MigrateOn(*first, migrations);
    m_pool.Add(std::move(first));
    // Opened here, so that a store that cannot be opened fails in the constructor.
    auto own = std::make_shared<Connection>(path);
    m_checkpointer = std::thread([this, own] { CheckpointLoop(*own); });
  }

  ~SqliteStore() override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_closing = true;
    }
    m_closeCv.notify_all();
    m_checkpointer.join();
  }

  void Transact(const std::function<void(DbTx&)>& work) override {
    // Writers of this process queue here rather than in SQLite's busy handler, whose sleeps
    // grow to 100 ms; other processes still meet at BEGIN IMMEDIATE.
    Joined me{&work, nullptr, false};
    {
      std::lock_guard<std::mutex> writer(m_writer);
      WriteGroup({&me});
    }
    if (me.error) std::rethrow_exception(me.error);
  }

  void TransactJoined(const std::function<void(DbTx&)>& work) override {
    // Whoever finds no group being written writes every one waiting then, in one transaction;
    // callers that come meanwhile wait for the next group.
    Joined me{&work, nullptr, false};
    bool lead = false;
    {
      std::unique_lock<std::mutex> lock(m_joinMutex);
      m_joined.push_back(&me);
      m_joinedCv.wait(lock, [&] { return me.done || !m_joinedWriting; });
      lead = !me.done;
      if (lead) m_joinedWriting = true;
    }
    if (lead) {
      std::vector<Joined*> group;
      {
        std::lock_guard<std::mutex> writer(m_writer);
        {
          std::lock_guard<std::mutex> lock(m_joinMutex);
          group.swap(m_joined);
        }
        WriteGroup(group);
      }
      {
        std::lock_guard<std::mutex> lock(m_joinMutex);
        for (Joined* j : group) j->done = true;
        m_joinedWriting = false;
      }
      m_joinedCv.notify_all();
    }
    if (me.error) std::rethrow_exception(me.error);
  }

  DbResult Read(const std::string& sql, const DbParams& params) override {
    ConnectionPool<Connection>::Lease lease(m_readers);
    for (int attempt = 0;; ++attempt) {
      try {
        return lease->Exec(sql, params);
      } catch (const Connection::Busy&) {
        if (attempt > 100) throw std::runtime_error("store: busy");
      }
    }
  }

  std::string Kind() const override { return "sqlite"; }

 private:
  // One transaction, so that two processes opening one new folder agree on its version.
  static void MigrateOn(Connection& c, const std::vector<Migration>& migrations) {
    for (int attempt = 0;; ++attempt) {
      try {
        c.Exec("BEGIN IMMEDIATE");
        try {
          Migrate(c, migrations, Dialect{true, "INTEGER PRIMARY KEY"});
          c.Exec("COMMIT");
          return;
        } catch (...) {
          Rollback(c);
          throw;
        }
      } catch (const Connection::Busy&) {
        if (attempt > 50) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }

  struct Joined {
    const std::function<void(DbTx&)>* work;
    std::exception_ptr error;
    bool done = false;
  };

  // One transaction for the group, each work in its own savepoint when there are several; sets
  // each one's error and throws nothing. The caller holds m_writer. The connection is taken
  // after that lock, so that one connection (the last one back) writes one transaction after
  // another: its page cache stays valid, where a connection that sees another's commit drops
  // its whole cache and reads every page again.
  void WriteGroup(const std::vector<Joined*>& group) {
    try {
      ConnectionPool<Connection>::Lease lease(m_pool);
      WriteGroupOn(*lease, group);
    } catch (...) {
      FailGroup(group, std::current_exception());
    }
  }

  void WriteGroupOn(Connection& tx, const std::vector<Joined*>& group) {
    for (int attempt = 0;; ++attempt) {
      for (Joined* j : group) j->error = nullptr;
      try {
        tx.Exec("BEGIN IMMEDIATE");
      } catch (const Connection::Busy&) {
        if (attempt > 100) return FailGroup(group, std::make_exception_ptr(std::runtime_error("store: busy")));
        continue;
      }
      try {
        if (group.size() == 1) {
          (*group[0]->work)(tx);
        } else {
          for (Joined* j : group) {
            tx.Exec("SAVEPOINT joined");
            try {
              (*j->work)(tx);
            } catch (const Connection::Busy&) {
              throw;
            } catch (...) {
              // Without its transaction (SQLite ends it on some errors) the group fails.
              if (!tx.InTransaction()) throw;
              j->error = std::current_exception();
              tx.Exec("ROLLBACK TO joined");
            }
            tx.Exec("RELEASE joined");
          }
        }
        tx.Exec("COMMIT");
        // Passive checkpoints never finish under a steady stream of writers, and a log that is
        // never fully copied is never reset: it would grow without end.
        if (tx.WalBytes() > kWalCheckpointBytes) tx.CheckpointRestart(kCheckpointWaitMs);
        return;
      } catch (const Connection::Busy&) {
        Rollback(tx);
        if (attempt > 100) return FailGroup(group, std::make_exception_ptr(std::runtime_error("store: busy")));
      } catch (...) {
        Rollback(tx);
        return FailGroup(group, std::current_exception());
      }
    }
  }

  // Nothing of the group was committed: every caller without an error of its own gets `error`.
  static void FailGroup(const std::vector<Joined*>& group, const std::exception_ptr& error) {
    for (Joined* j : group)
      if (!j->error) j->error = error;
  }

  void CheckpointLoop(Connection& own) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_closing) {
      m_closeCv.wait_for(lock, std::chrono::milliseconds(100));
      if (m_closing) break;
      lock.unlock();
      try {
        own.Exec("PRAGMA wal_checkpoint(PASSIVE)");
      } catch (const std::exception&) {
        // busy with another process's checkpoint: the next round catches up
      }
      lock.lock();
    }
  }

 private:
  static void Rollback(Connection& c) {
    try {
      c.Exec("ROLLBACK");
    } catch (...) {
    }
  }

  std::string m_path;
  bool m_closing = false;
  std::condition_variable m_closeCv;
  std::thread m_checkpointer;
  std::mutex m_writer;
  std::mutex m_mutex;
  std::mutex m_joinMutex;
  std::condition_variable m_joinedCv;
  std::vector<Joined*> m_joined;  // waiting for the next group (under m_joinMutex)
  bool m_joinedWriting = false;
  ConnectionPool<Connection> m_pool;     // writers: one transaction at a time
  ConnectionPool<Connection> m_readers;  // the read path
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, int connections,
                                       const std::vector<Migration>& migrations) {
  return std::make_unique<SqliteStore>(path, connections, migrations);
}

}  // namespace nftservice
