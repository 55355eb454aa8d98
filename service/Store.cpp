#include "service/Store.h"

#include <cstdlib>

namespace nftservice {

// The whole cell must be a number: "42" gives 42, while "4x", an empty cell, a null or a column
// past the end gives the fallback. A number too large for long long is clamped by strtoll.
long long DbRow::Int(size_t i, long long fallback) const {
  if (IsNull(i)) return fallback;
  const std::string& s = *cells[i];
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0' && !s.empty() ? v : fallback;
}

// Null and empty text look alike here; use IsNull where the difference matters.
std::string DbRow::Str(size_t i) const { return IsNull(i) ? std::string() : *cells[i]; }

size_t DbRow::IndexOf(std::string_view name) const {
  if (names)
    for (size_t i = 0; i < names->size(); ++i)
      if ((*names)[i] == name) return i;
  return cells.size();
}

DbResult Store::Exec(const std::string& sql, const DbParams& params) {
  DbResult out;
  // The result is assigned, not appended, so a retried transaction replaces the rows of the failed
  // attempt.
  Transact([&](DbTx& tx) { out = tx.Exec(sql, params); });
  return out;
}

std::unique_ptr<Store> OpenStore(const std::string& url, int connections, const std::vector<Migration>& migrations) {
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return OpenPostgresStore(url, connections, migrations);
  if (url.rfind("sqlite:", 0) == 0) return OpenSqliteStore(url.substr(7), connections, migrations);
  return OpenSqliteStore(url, connections, migrations);
}

namespace {

// The first schema, as the service made it before stores kept a version.
std::vector<std::string> FirstSchema() {
  return {
      "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS users (id {ID}, address TEXT NOT NULL UNIQUE, phrase_hash TEXT NOT NULL UNIQUE,"
      " phrase_sealed TEXT NOT NULL, key_sealed TEXT NOT NULL, name TEXT NOT NULL, email TEXT UNIQUE,"
      " avatar TEXT NOT NULL, country TEXT NOT NULL, timezone TEXT NOT NULL, gid BIGINT NOT NULL,"
      " using_hippo BIGINT NOT NULL DEFAULT 0, last_earn BIGINT NOT NULL DEFAULT 0,"
      " ads_removed BIGINT NOT NULL DEFAULT 0, created BIGINT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS tokens (hash TEXT PRIMARY KEY, user_id BIGINT NOT NULL, created BIGINT NOT NULL,"
      " expires BIGINT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS tokens_user ON tokens (user_id)",
      "CREATE TABLE IF NOT EXISTS balances (user_id BIGINT NOT NULL, account TEXT NOT NULL, asset TEXT NOT NULL,"
      " amount BIGINT NOT NULL CHECK (amount >= 0), PRIMARY KEY (user_id, account, asset))",
      "CREATE TABLE IF NOT EXISTS ledger (id {ID}, user_id BIGINT NOT NULL, account TEXT NOT NULL,"
      " asset TEXT NOT NULL, delta BIGINT NOT NULL, reason TEXT NOT NULL, ref TEXT NOT NULL, time BIGINT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS ledger_user ON ledger (user_id)",
      "CREATE TABLE IF NOT EXISTS hippos (id {ID}, owner BIGINT NOT NULL, name TEXT NOT NULL, level BIGINT NOT NULL,"
      " quality BIGINT NOT NULL, category BIGINT NOT NULL, type BIGINT NOT NULL, image TEXT NOT NULL,"
      " description TEXT NOT NULL, nft_id BIGINT NOT NULL, eff_lo BIGINT NOT NULL, eff_hi BIGINT NOT NULL,"
      " health_days BIGINT NOT NULL, health_start BIGINT NOT NULL, stamina_max BIGINT NOT NULL,"
      " stamina BIGINT NOT NULL, stamina_time BIGINT NOT NULL, avatar TEXT NOT NULL, token_id BIGINT NOT NULL,"
      " mint_time BIGINT NOT NULL, create_time BIGINT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS hippos_owner ON hippos (owner)",
      "CREATE TABLE IF NOT EXISTS orders (id {ID}, user_id BIGINT NOT NULL, product_id TEXT NOT NULL,"
      " price BIGINT NOT NULL, currency TEXT NOT NULL, properties TEXT NOT NULL, time BIGINT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS orders_user ON orders (user_id)",
      "CREATE TABLE IF NOT EXISTS checkins (id {ID}, user_id BIGINT NOT NULL, task_id BIGINT NOT NULL,"
      " seq BIGINT NOT NULL, time BIGINT NOT NULL, UNIQUE (user_id, task_id, seq))",
      "CREATE TABLE IF NOT EXISTS withdrawals (id {ID}, user_id BIGINT NOT NULL, asset TEXT NOT NULL,"
      " amount BIGINT NOT NULL, fee BIGINT NOT NULL, time BIGINT NOT NULL, status BIGINT NOT NULL,"
      " unread BIGINT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS withdrawals_user ON withdrawals (user_id)",
      "CREATE TABLE IF NOT EXISTS email_codes (email TEXT NOT NULL, purpose TEXT NOT NULL, user_id BIGINT NOT NULL,"
      " code_hash TEXT NOT NULL, sent BIGINT NOT NULL, expires BIGINT NOT NULL, tries BIGINT NOT NULL,"
      " PRIMARY KEY (email, purpose))",
  };
}

// Limits kept in the store, so that they hold across processes and restarts.
std::vector<std::string> LimitTables() {
  return {
      // The welcome VXT an account has not spent in the game yet: they cannot be exchanged.
      "CREATE TABLE IF NOT EXISTS welcome (user_id BIGINT PRIMARY KEY, remaining BIGINT NOT NULL"
      " CHECK (remaining >= 0))",
      // New accounts per peer address in the current hour.
      "CREATE TABLE IF NOT EXISTS account_births (peer TEXT PRIMARY KEY, hour_start BIGINT NOT NULL,"
      " count BIGINT NOT NULL)",
      // Per address and purpose, kept when its codes are used up: what a guesser cannot reset.
      "CREATE TABLE IF NOT EXISTS code_limits (email TEXT NOT NULL, purpose TEXT NOT NULL, last_sent BIGINT NOT NULL,"
      " hour_start BIGINT NOT NULL, hour_count BIGINT NOT NULL, day_start BIGINT NOT NULL, day_count BIGINT NOT NULL,"
      " failures BIGINT NOT NULL, locked_until BIGINT NOT NULL, PRIMARY KEY (email, purpose))",
  };
}

std::string WithIdType(std::string statement, const std::string& idType) {
  const std::string mark = "{ID}";
  for (size_t at = statement.find(mark); at != std::string::npos; at = statement.find(mark, at + idType.size()))
    statement.replace(at, mark.size(), idType);
  return statement;
}

}  // namespace

// The chain's tables: its settings (contracts, the sealed treasury key, the settler's lease), the
// outbox of settlements, and the transfer follower's cursor.
static std::vector<std::string> ChainTables() {
  return {
      "CREATE TABLE chain_config (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
      // status: queued, signed (stored, maybe sent), done, failed. old_hashes: the replaced
      // transactions of the same nonce, any of which may still be mined.
      "CREATE TABLE settlements (id {ID}, kind TEXT NOT NULL, ref_id BIGINT NOT NULL, user_id BIGINT NOT NULL,"
      " units BIGINT NOT NULL, status TEXT NOT NULL, nonce BIGINT, gas_price TEXT, raw_tx TEXT, tx_hash TEXT,"
      " old_hashes TEXT NOT NULL DEFAULT '', sent_time BIGINT NOT NULL DEFAULT 0, created BIGINT NOT NULL,"
      " settled BIGINT NOT NULL DEFAULT 0, error TEXT NOT NULL DEFAULT '', UNIQUE (kind, ref_id))",
      "CREATE INDEX settlements_status ON settlements (status)",
      // One treasury a store: no two kept transactions share a nonce.
      "CREATE UNIQUE INDEX settlements_nonce ON settlements (nonce)",
      "CREATE TABLE chain_cursor (name TEXT PRIMARY KEY, block BIGINT NOT NULL)",
  };
}

// The operator console's tables: operators, their sessions, failed sign-ins, the audit log; and
// the indexes its searches and lists use.
static std::vector<std::string> ConsoleTables() {
  return {
      "CREATE TABLE operators (id {ID}, name TEXT NOT NULL UNIQUE, pw_hash TEXT NOT NULL, created BIGINT NOT NULL)",
      // hash: SHA-256 of the cookie's secret, which is never stored.
      "CREATE TABLE operator_sessions (hash TEXT PRIMARY KEY, operator_id BIGINT NOT NULL, created BIGINT NOT NULL,"
      " expires BIGINT NOT NULL)",
      // Failed sign-ins per key ("name:…" or "peer:…") in the current window.
      "CREATE TABLE signin_attempts (key TEXT PRIMARY KEY, window_start BIGINT NOT NULL, failures BIGINT NOT NULL)",
      "CREATE TABLE audit_log (id {ID}, time BIGINT NOT NULL, who TEXT NOT NULL, action TEXT NOT NULL,"
      " target TEXT NOT NULL, detail TEXT NOT NULL, reason TEXT NOT NULL)",
      "CREATE INDEX users_name ON users (name)",
      "CREATE INDEX users_created ON users (created)",
      "CREATE INDEX withdrawals_status ON withdrawals (status)",
  };
}

// A login deletes the player's expired tokens: an index on (user, expiry) finds them without
// reading every live token of the player; it also serves every look-up by user alone.
static std::vector<std::string> TokenExpiryIndex() {
  return {
      "CREATE INDEX tokens_user_expires ON tokens (user_id, expires)",
      "DROP INDEX tokens_user",
  };
}

namespace {

// The binary values a player's rows kept as hex text: the phrase index, the sealed phrase and
// key, and the token hashes. `key` names the row in an error.
struct HexColumn {
  const char* table;
  const char* column;
  const char* key;
  const char* what;
};
constexpr HexColumn kHexColumns[] = {
    {"users", "phrase_hash", "id", "phrase index"},
    {"users", "phrase_sealed", "id", "sealed phrase"},
    {"users", "key_sealed", "id", "sealed key"},
    {"tokens", "hash", "user_id", "token hash"},
};

// Refuses the upgrade, naming the first row, when a value is not hex text (an odd length or
// another character): such a value would not come back the same as bytes.
void CheckHexColumns(DbTx& tx) {
  for (const HexColumn& c : kHexColumns) {
    const std::string col = c.column;
    DbResult bad = tx.Exec(std::string("SELECT ") + c.key + " AS row_key FROM " + c.table + " WHERE length(" + col +
                           ") % 2 = 1 OR ltrim(lower(" + col + "), '0123456789abcdef') <> '' LIMIT 1");
    if (!bad.empty())
      throw std::runtime_error(std::string("the store cannot be upgraded to binary values: the ") + c.what + " of " +
                               c.table + " row " + c.key + " " + bad[0].Str("row_key") +
                               " is not hex text; the store is left as it was");
  }
}

// The hex text becomes bytes. SQLite cannot change a column's type: its two tables are made
// again (the token table keyed by its hash alone, without a row number: one B-tree less to
// write at every login); PostgreSQL converts the columns in place.
void HexToBytes(DbTx& tx, const Dialect& d) {
  CheckHexColumns(tx);
  if (!d.sqlite) {
    tx.Exec(
        "ALTER TABLE users ALTER COLUMN phrase_hash TYPE BYTEA USING decode(phrase_hash, 'hex'),"
        " ALTER COLUMN phrase_sealed TYPE BYTEA USING decode(phrase_sealed, 'hex'),"
        " ALTER COLUMN key_sealed TYPE BYTEA USING decode(key_sealed, 'hex')");
    tx.Exec("ALTER TABLE tokens ALTER COLUMN hash TYPE BYTEA USING decode(hash, 'hex')");
    return;
  }
  // The old tables' indexes go with them and are made again on the new ones.
  const char* steps[] = {
      "ALTER TABLE users RENAME TO users_hex",
      "CREATE TABLE users (id INTEGER PRIMARY KEY, address TEXT NOT NULL UNIQUE, phrase_hash BLOB NOT NULL UNIQUE,"
      " phrase_sealed BLOB NOT NULL, key_sealed BLOB NOT NULL, name TEXT NOT NULL, email TEXT UNIQUE,"
      " avatar TEXT NOT NULL, country TEXT NOT NULL, timezone TEXT NOT NULL, gid BIGINT NOT NULL,"
      " using_hippo BIGINT NOT NULL DEFAULT 0, last_earn BIGINT NOT NULL DEFAULT 0,"
      " ads_removed BIGINT NOT NULL DEFAULT 0, created BIGINT NOT NULL)",
      "INSERT INTO users (id, address, phrase_hash, phrase_sealed, key_sealed, name, email, avatar, country, timezone,"
      " gid, using_hippo, last_earn, ads_removed, created) SELECT id, address, unhex(phrase_hash),"
      " unhex(phrase_sealed), unhex(key_sealed), name, email, avatar, country, timezone, gid, using_hippo, last_earn,"
      " ads_removed, created FROM users_hex",
      "DROP TABLE users_hex",
      "CREATE INDEX users_name ON users (name)",
      "CREATE INDEX users_created ON users (created)",
      "ALTER TABLE tokens RENAME TO tokens_hex",
      "CREATE TABLE tokens (hash BLOB PRIMARY KEY, user_id BIGINT NOT NULL, created BIGINT NOT NULL,"
      " expires BIGINT NOT NULL) WITHOUT ROWID",
      "INSERT INTO tokens (hash, user_id, created, expires) SELECT unhex(hash), user_id, created, expires"
      " FROM tokens_hex",
      "DROP TABLE tokens_hex",
      "CREATE INDEX tokens_user_expires ON tokens (user_id, expires)",
  };
  for (const char* s : steps) tx.Exec(s);
}

}  // namespace

const std::vector<Migration>& Migrations() {
  static const std::vector<Migration> steps = {
      {1, FirstSchema()}, {2, ChainTables()}, {3, LimitTables()}, {4, ConsoleTables()}, {5, TokenExpiryIndex()},
      // An operator's printed password works for one sign-in.
      {6, {"ALTER TABLE operators ADD COLUMN must_change BIGINT NOT NULL DEFAULT 0"}},
      {7, {}, HexToBytes}};
  return steps;
}

void Migrate(DbTx& tx, const std::vector<Migration>& migrations, const Dialect& dialect) {
  const std::string& idType = dialect.idType;
  tx.Exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
  DbResult r = tx.Exec("SELECT MAX(version) AS version FROM schema_version");
  const long long at = r.empty() ? 0 : r[0].Int("version");
  const long long last = migrations.empty() ? 0 : migrations.back().version;
  if (at > last)
    throw std::runtime_error("the store's schema is version " + std::to_string(at) + ", newer than this program's " +
                             std::to_string(last) + ": run a newer nft-service");
  for (const auto& step : migrations)
    if (step.version > at) {
      for (const auto& statement : step.statements) tx.Exec(WithIdType(statement, idType));
      if (step.run) step.run(tx, dialect);
    }
  if (last == at) return;
  tx.Exec("DELETE FROM schema_version");
  tx.Exec("INSERT INTO schema_version (version) VALUES ($1)", {last});
}

long long SchemaVersion(Store& store) {
  DbResult r = store.Read("SELECT MAX(version) AS version FROM schema_version");
  return r.empty() ? 0 : r[0].Int("version");
}

}  // namespace nftservice
