#pragma once
// One store interface for the service's rules; SQLite (WAL, one file) or PostgreSQL (libpqxx)
// behind it. Statements are written once, with $1, $2… placeholders in order of first use, and
// every value travels as a bound parameter.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace nftservice {

using DbValue = std::variant<std::nullptr_t, long long, std::string>;
using DbParams = std::vector<DbValue>;

struct DbRow {
  std::vector<std::optional<std::string>> cells;
  long long Int(size_t i, long long fallback = 0) const;
  std::string Str(size_t i) const;
  bool IsNull(size_t i) const { return i >= cells.size() || !cells[i]; }
};

struct DbResult {
  std::vector<DbRow> rows;
  long long affected = 0;
  bool empty() const { return rows.empty(); }
  const DbRow& operator[](size_t i) const { return rows.at(i); }
};

// Raised when a statement breaks a constraint (unique, check): the caller's rule refused it.
struct DbConstraint : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class DbTx {
 public:
  virtual ~DbTx() = default;
  virtual DbResult Exec(const std::string& sql, const DbParams& params = {}) = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  // Runs `work` in one transaction; it commits when `work` returns and rolls back when it throws.
  // Lock conflicts between writers are retried (the work must have no effect outside the store).
  virtual void Transact(const std::function<void(DbTx&)>& work) = 0;
  DbResult Exec(const std::string& sql, const DbParams& params = {});
  virtual std::string Kind() const = 0;
};

// "sqlite:PATH" or a path; "postgresql://…" or "postgres://…".
std::unique_ptr<Store> OpenStore(const std::string& url, int connections);
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, int connections);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections);

// The schema, shared by both stores; {ID} is the auto-numbered key of each store.
const std::vector<std::string>& SchemaStatements();

}  // namespace nftservice
