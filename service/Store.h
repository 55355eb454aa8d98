#pragma once
// One store interface for the service's rules; SQLite (WAL, one file) or PostgreSQL (libpqxx)
// behind it. Statements are written once, with $1, $2… placeholders in order of first use, and
// every value travels as a bound parameter. Binary values (hashes, sealed secrets) travel as
// DbBytes and are kept as bytes (BLOB, BYTEA); a row's cell holds them as they are.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nftservice {

struct DbBytes {
  std::string bytes;
};
using DbValue = std::variant<std::nullptr_t, long long, std::string, DbBytes>;
using DbParams = std::vector<DbValue>;

struct DbRow {
  std::vector<std::optional<std::string>> cells;
  std::shared_ptr<const std::vector<std::string>> names;  // the statement's column names
  long long Int(size_t i, long long fallback = 0) const;
  std::string Str(size_t i) const;
  bool IsNull(size_t i) const { return i >= cells.size() || !cells[i]; }
  // By the name the statement gives a column; a name it does not have reads as NULL.
  long long Int(std::string_view name, long long fallback = 0) const { return Int(IndexOf(name), fallback); }
  std::string Str(std::string_view name) const { return Str(IndexOf(name)); }
  bool IsNull(std::string_view name) const { return IsNull(IndexOf(name)); }

 private:
  size_t IndexOf(std::string_view name) const;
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
  // Transact for work that reads and writes only through its DbTx: concurrent callers' work may
  // share one transaction and its commit. Each caller returns after the commit that holds its
  // rows; work that throws has only its own rows undone, and a transaction that fails fails
  // every caller in it.
  virtual void TransactJoined(const std::function<void(DbTx&)>& work) { Transact(work); }
  DbResult Exec(const std::string& sql, const DbParams& params = {});
  // One statement that only reads, on a connection of the read path: it waits for no writer
  // and sees what was committed before it began.
  virtual DbResult Read(const std::string& sql, const DbParams& params = {}) = 0;
  virtual std::string Kind() const = 0;
};

// What the two stores' SQL says differently.
struct Dialect {
  bool sqlite = true;
  std::string idType;  // the auto-numbered key: "INTEGER PRIMARY KEY", "BIGSERIAL PRIMARY KEY"
};

// One step of the schema: its number (1, 2, … in order) and its statements, shared by both
// stores ({ID} is the auto-numbered key of each store); `run`, when set, is what the stores
// say differently and runs after them.
struct Migration {
  long long version;
  std::vector<std::string> statements;
  std::function<void(DbTx&, const Dialect&)> run = {};
};
// The service's schema as its ordered steps; 1 is the first schema.
const std::vector<Migration>& Migrations();
// In the caller's transaction: records the version in `schema_version` and runs the steps past
// it. A store made by a newer program (a version past the last step) is refused, untouched; a
// step that fails (a row it cannot convert) throws and the caller rolls the whole upgrade back.
void Migrate(DbTx& tx, const std::vector<Migration>& migrations, const Dialect& dialect);
long long SchemaVersion(Store& store);

// "sqlite:PATH" or a path; "postgresql://…" or "postgres://…". Opening brings the store to the
// last of `migrations`.
std::unique_ptr<Store> OpenStore(const std::string& url, int connections,
                                 const std::vector<Migration>& migrations = Migrations());
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, int connections,
                                       const std::vector<Migration>& migrations = Migrations());
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections,
                                         const std::vector<Migration>& migrations = Migrations());

}  // namespace nftservice
