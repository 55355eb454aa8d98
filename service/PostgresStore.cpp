// PostgreSQL behind the store interface (libpqxx): a pool of connections; serialization
// failures and deadlocks between service processes are retried.
#include <pqxx/pqxx>

#include <condition_variable>
#include <mutex>

#include "service/ConnectionPool.h"
#include "service/Crypto.h"
#include "service/Store.h"

namespace nftservice {
namespace {

// Every parameter travels as text and the server converts it to the type the statement needs. The
// bytes 01 ff go as a backslash, x and 01ff.
std::vector<std::string> AsText(const DbParams& params) {
  std::vector<std::string> out;
  out.reserve(params.size());
  for (const auto& p : params) {
    if (std::holds_alternative<long long>(p))
      out.push_back(std::to_string(std::get<long long>(p)));
    else if (std::holds_alternative<std::string>(p))
      out.push_back(std::get<std::string>(p));
    else if (std::holds_alternative<DbBytes>(p))
      out.push_back("\\x" + Hex(std::get<DbBytes>(p).bytes));  // BYTEA's text form
    else
      throw std::logic_error("store: NULL parameters are not used");
  }
  return out;
}

constexpr pqxx::oid kByteaOid = 17;

// Copies everything out of the pqxx result, so the returned rows do not depend on it. All rows
// share one vector of column names.
DbResult Convert(const pqxx::result& r) {
  DbResult out;
  out.affected = static_cast<long long>(r.affected_rows());
  auto names = std::make_shared<std::vector<std::string>>();
  std::vector<bool> bytes;
  for (pqxx::row::size_type c = 0; c < r.columns(); ++c) {
    names->emplace_back(r.column_name(c));
    // Noted once per column, because BYTEA cells arrive in escaped text form and must be decoded
    // to raw bytes below.
    bytes.push_back(r.column_type(c) == kByteaOid);
  }
  for (const auto& row : r) {
    DbRow d;
    d.names = names;
    for (const auto& field : row) {
      if (field.is_null())
        d.cells.emplace_back();
      else if (bytes[static_cast<size_t>(field.num())])
        d.cells.emplace_back(pqxx::binarystring(field).str());
      else
        d.cells.emplace_back(std::string(field.c_str(), field.size()));
    }
    out.rows.push_back(std::move(d));
  }
  return out;
}

// Borrows the transaction and neither commits nor ends it; whoever opened it does that and must
// outlive this object.
class WorkTx : public DbTx {
 public:
  explicit WorkTx(pqxx::transaction_base& w) : m_work(w) {}
  DbResult Exec(const std::string& sql, const DbParams& params) override {
    try {
      return Convert(m_work.exec_params(sql, pqxx::prepare::make_dynamic_params(AsText(params))));
    } catch (const pqxx::integrity_constraint_violation& e) {
      // Only constraint violations are translated. Serialization failures and deadlocks pass
      // through unchanged, since Transact catches them by their pqxx types to retry.
      throw DbConstraint(e.what());
    }
  }

 private:
  pqxx::transaction_base& m_work;
};

class PostgresStore : public Store {
 public:
  PostgresStore(const std::string& url, int connections, const std::vector<Migration>& migrations)
      : m_url(url),
        m_pool(connections, [url] { return std::make_unique<pqxx::connection>(url); }),
        m_readers(connections, [url] { return std::make_unique<pqxx::connection>(url); }) {
    auto c = std::make_unique<pqxx::connection>(url);
    {
      pqxx::work w(*c);
      // Two processes may migrate at once: one takes the lock, the other waits.
      w.exec("SELECT pg_advisory_xact_lock(727001)");
      WorkTx tx(w);
      Migrate(tx, migrations, Dialect{false, "BIGSERIAL PRIMARY KEY"});
      // The advisory lock belongs to the transaction, so this commit publishes the migrations and
      // lets a waiting process in at the same moment.
      w.commit();
    }
    // The inner block has already ended the transaction, which must be gone before its connection
    // is handed on.
    m_pool.Add(std::move(c));
  }

  // A read-only transaction on a connection of its own pool: PostgreSQL's snapshot, no lock,
  // and no wait for a connection a writer holds.
  DbResult Read(const std::string& sql, const DbParams& params) override {
    ConnectionPool<pqxx::connection>::Lease lease(m_readers);
    for (int attempt = 0;; ++attempt) {
      try {
        pqxx::read_transaction w(*lease.conn);
        WorkTx tx(w);
        DbResult out = tx.Exec(sql, params);
        w.commit();
        return out;
      } catch (const pqxx::broken_connection&) {
        // The connection is replaced before the count is checked, so the lease holds a fresh one
        // even when the error is passed on. The fourth break in a row (attempt 3) is thrown; a
        // failed reconnect is thrown at once.
        lease.conn = std::make_unique<pqxx::connection>(m_url);
        if (attempt > 2) throw;
      }
    }
  }

  // `work` may run several times, each time in a new transaction, as a failed attempt is rolled
  // back. Anything it changes outside `tx` is not undone, so it must reset captured results
  // itself. Other exceptions end the call without a retry.
  void Transact(const std::function<void(DbTx&)>& work) override {
    ConnectionPool<pqxx::connection>::Lease lease(m_pool);
    for (int attempt = 0;; ++attempt) {
      try {
        pqxx::work w(*lease.conn);
        WorkTx tx(w);
        work(tx);
        w.commit();
        return;
      } catch (const pqxx::serialization_failure&) {
        // Attempts count from 0, so the error is passed on at the 52nd try. The count is shared by
        // all three kinds of failure: a connection that breaks after three conflicts is not
        // retried.
        if (attempt > 50) throw;
      } catch (const pqxx::deadlock_detected&) {
        if (attempt > 50) throw;
      } catch (const pqxx::broken_connection&) {
        lease.conn = std::make_unique<pqxx::connection>(m_url);
        if (attempt > 2) throw;
      }
    }
  }

  std::string Kind() const override { return "postgresql"; }

 private:
  std::string m_url;
  ConnectionPool<pqxx::connection> m_pool;
  ConnectionPool<pqxx::connection> m_readers;
};

}  // namespace

// Connecting and migrating happen in the constructor, so a bad address or a failed migration
// throws here, before a store is returned.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections,
                                         const std::vector<Migration>& migrations) {
  return std::make_unique<PostgresStore>(url, connections, migrations);
}

}  // namespace nftservice
