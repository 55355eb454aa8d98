// PostgreSQL behind the store interface (libpqxx): a pool of connections; serialization
// failures and deadlocks between service processes are retried.
#include <pqxx/pqxx>

#include <condition_variable>
#include <mutex>
#include <regex>

#include "service/Store.h"

namespace nftservice {
namespace {

std::vector<std::string> AsText(const DbParams& params) {
  std::vector<std::string> out;
  out.reserve(params.size());
  for (const auto& p : params) {
    if (std::holds_alternative<long long>(p))
      out.push_back(std::to_string(std::get<long long>(p)));
    else if (std::holds_alternative<std::string>(p))
      out.push_back(std::get<std::string>(p));
    else
      throw std::logic_error("store: NULL parameters are not used");
  }
  return out;
}

DbResult Convert(const pqxx::result& r) {
  DbResult out;
  out.affected = static_cast<long long>(r.affected_rows());
  for (const auto& row : r) {
    DbRow d;
    for (const auto& field : row) {
      if (field.is_null())
        d.cells.emplace_back();
      else
        d.cells.emplace_back(std::string(field.c_str(), field.size()));
    }
    out.rows.push_back(std::move(d));
  }
  return out;
}

class WorkTx : public DbTx {
 public:
  explicit WorkTx(pqxx::transaction_base& w) : m_work(w) {}
  DbResult Exec(const std::string& sql, const DbParams& params) override {
    try {
      return Convert(m_work.exec_params(sql, pqxx::prepare::make_dynamic_params(AsText(params))));
    } catch (const pqxx::integrity_constraint_violation& e) {
      throw DbConstraint(e.what());
    }
  }

 private:
  pqxx::transaction_base& m_work;
};

class PostgresStore : public Store {
 public:
  PostgresStore(const std::string& url, int connections) : m_url(url), m_max(connections < 1 ? 1 : connections) {
    auto c = std::make_unique<pqxx::connection>(url);
    {
      pqxx::work w(*c);
      // Two processes may create the schema at once: one takes the lock, the other waits.
      w.exec("SELECT pg_advisory_xact_lock(727001)");
      for (const auto& statement : SchemaStatements())
        w.exec(std::regex_replace(statement, std::regex("\\{ID\\}"), "BIGSERIAL PRIMARY KEY"));
      w.commit();
    }
    m_free.push_back(std::move(c));
    m_total = 1;
  }

  void Transact(const std::function<void(DbTx&)>& work) override {
    Lease lease(*this);
    for (int attempt = 0;; ++attempt) {
      try {
        pqxx::work w(*lease.conn);
        WorkTx tx(w);
        work(tx);
        w.commit();
        return;
      } catch (const pqxx::serialization_failure&) {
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
  struct Lease {
    explicit Lease(PostgresStore& s) : store(s) {
      std::unique_lock<std::mutex> lock(s.m_mutex);
      for (;;) {
        if (!s.m_free.empty()) {
          conn = std::move(s.m_free.back());
          s.m_free.pop_back();
          return;
        }
        if (s.m_total < s.m_max) {
          ++s.m_total;
          lock.unlock();
          try {
            conn = std::make_unique<pqxx::connection>(s.m_url);
          } catch (...) {
            std::lock_guard<std::mutex> again(s.m_mutex);
            --s.m_total;
            throw;
          }
          return;
        }
        s.m_cv.wait(lock);
      }
    }
    ~Lease() {
      std::lock_guard<std::mutex> lock(store.m_mutex);
      store.m_free.push_back(std::move(conn));
      store.m_cv.notify_one();
    }
    PostgresStore& store;
    std::unique_ptr<pqxx::connection> conn;
  };

  std::string m_url;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<std::unique_ptr<pqxx::connection>> m_free;
  int m_total = 0, m_max;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections) {
  return std::make_unique<PostgresStore>(url, connections);
}

}  // namespace nftservice
