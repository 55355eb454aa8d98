/*
 * Keeps typed values in an in-memory map and mirrors them to an SQLite table. Open fills the map
 * from the table; from then on the getters answer from the map alone, while each setter changes
 * the map first and then writes the row through a prepared statement. Without an open database the
 * same calls still work on the map and just skip the write. All of this shares one state object,
 * and Close empties it, map included.
 */
#include "engine/core/StoredSettings.h"

#include <sqlite3.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"

namespace engine {

namespace {

// A row that could not be read as its kind; `text` is what it held.
struct Damaged {
  // Empty when the row held NULL or was over the size limit.
  std::string text;
};
using Value = std::variant<std::string, int, float, Damaged>;

struct SettingsStore {
  // Null means memory-only mode; the writing functions test it before they use a statement.
  sqlite3* db = nullptr;
  std::string openError;
  std::map<std::string, Value, std::less<>> values;  // mirror of the table
  // Both statements are prepared once in Open, reused by each write, and finalized in Close.
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
};

SettingsStore& Settings() {
  static SettingsStore s;
  return s;
}

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    Log::Error(std::string("stored settings: ") + (err ? err : "error"));
    sqlite3_free(err);
    return false;
  }
  return true;
}

// kind: 0 string, 1 int, 2 float. Bound parameters only: keys are data, not SQL.
void Persist(std::string_view key, const Value& v) {
  SettingsStore& s = Settings();
  if (!s.db) return;
  sqlite3_stmt* st = s.upsert;
  // A statement that has been stepped must be reset before it takes new bindings.
  sqlite3_reset(st);
  // The length is passed because a string_view need not end in a zero byte, and SQLITE_TRANSIENT
  // makes SQLite copy the bytes, so the caller's buffer may go away.
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (auto* str = std::get_if<std::string>(&v)) {
    sqlite3_bind_int(st, 2, 0);
    sqlite3_bind_text(st, 3, str->data(), static_cast<int>(str->size()), SQLITE_TRANSIENT);
  } else if (auto* i = std::get_if<int>(&v)) {
    sqlite3_bind_int(st, 2, 1);
    sqlite3_bind_int(st, 3, *i);
  } else if (auto* f = std::get_if<float>(&v)) {
    sqlite3_bind_int(st, 2, 2);
    // Widening a float to double is exact, so the cast back in ReadRow restores the same number.
    sqlite3_bind_double(st, 3, *f);
  } else {
    return;  // damaged rows are only ever read
  }
  if (sqlite3_step(st) != SQLITE_DONE) Log::Error(std::string("stored settings: ") + sqlite3_errmsg(s.db));
}

void Set(std::string_view key, Value v) {
  SettingsStore& s = Settings();
  // The map's transparent comparison lets a string_view be looked up without building a
  // std::string; one is built only for a new key.
  auto it = s.values.find(key);
  if (it == s.values.end())
    s.values.emplace(std::string(key), v);
  else
    it->second = v;
  Persist(key, v);
}

// One row as the value its kind says; kind 0 string, 1 int, 2 float. Anything else is Damaged.
Value ReadRow(sqlite3_stmt* q) {
  int kind = sqlite3_column_int(q, 1);
  // Asked before the calls below that may convert the value, because SQLite leaves the column type
  // undefined after a conversion.
  int type = sqlite3_column_type(q, 2);
  size_t bytes = static_cast<size_t>(sqlite3_column_bytes(q, 2));
  // Checked before the text is copied: 1048576 bytes still load, 1048577 do not.
  if (bytes > StoredSettings::kMaxValueBytes) return Damaged{};
  // The byte count is asked again after the text call, since turning a number into text can change
  // it.
  auto text = [&] {
    const unsigned char* t = sqlite3_column_text(q, 2);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(q, 2)))
             : std::string();
  };
  if (kind == 1 && type == SQLITE_INTEGER) {
    sqlite3_int64 i = sqlite3_column_int64(q, 2);
    // An integer outside int's range falls through to the end: 3000000000 becomes Damaged with the
    // text "3000000000".
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
  } else if (kind == 2 && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
    // Whole numbers are accepted for a float row, so a stored 3 reads as 3.0.
    return static_cast<float>(sqlite3_column_double(q, 2));
  } else if (kind == 0 && type == SQLITE_TEXT) {
    return text();
  }
  return Damaged{type == SQLITE_NULL ? std::string() : text()};
}

}  // namespace

// Works in the order folder, file, connection, table, statements, rows; a failure in the first
// four steps goes through `fail`, which leaves no connection behind.
bool StoredSettings::Open(const std::filesystem::path& dir) {
  // Also drops values that were set in memory while no database was open.
  Close();
  SettingsStore& s = Settings();
  std::string file = (dir / "settings.db").string();
  auto fail = [&](const std::string& why) {
    // SQLite can hand back a connection even when opening failed, and it still has to be closed.
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.openError = why;
    Log::Error("stored settings: " + why + "; progress is kept in memory only and is lost when the game ends");
    return false;
  };
  std::string error;
  if (!MakePrivateFolder(dir, &error)) return fail(error);
  // Made here with mode 0600; SQLite gives its -wal and -shm files the database's mode.
  if (FILE* f = OpenPrivateFile(file, "a"))
    std::fclose(f);
  else
    return fail("cannot write " + file);
  if (sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return fail("cannot open " + file + ": " + (s.db ? sqlite3_errmsg(s.db) : "out of memory"));
  // Wait up to 2000 ms for another connection's lock before giving up with a busy error.
  sqlite3_busy_timeout(s.db, 2000);
  char* err = nullptr;
  if (sqlite3_exec(s.db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                   "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)",
                   nullptr, nullptr, &err) != SQLITE_OK) {
    // The message is copied into `why` before SQLite's buffer is freed.
    std::string why = file + " is not usable: " + (err ? err : "error");
    sqlite3_free(err);
    return fail(why);
  }
  sqlite3_prepare_v2(s.db,
                     "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                     -1, &s.upsert, nullptr);
  sqlite3_prepare_v2(s.db, "DELETE FROM settings WHERE key = ?1", -1, &s.remove, nullptr);
  s.values.clear();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(s.db, "SELECT key, kind, value FROM settings", -1, &q, nullptr);
  int keyless = 0;
  // If the SELECT could not be prepared, q is null and the map stays empty.
  while (q && sqlite3_step(q) == SQLITE_ROW) {
    // A key of NULL (or one SQLite cannot give as text) names nothing anybody can ask for.
    const unsigned char* k = sqlite3_column_type(q, 0) == SQLITE_NULL ? nullptr : sqlite3_column_text(q, 0);
    if (!k) {
      ++keyless;
      continue;
    }
    s.values[std::string(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(q, 0)))] = ReadRow(q);
  }
  sqlite3_finalize(q);
  if (keyless > 0)
    Log::Error("stored settings: " + std::to_string(keyless) + " row(s) of " + file + " have no key and are skipped");
  return true;
}

void StoredSettings::Close() {
  SettingsStore& s = Settings();
  if (s.db) {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones. Finalizing a null statement does nothing.
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.remove);
    sqlite3_close(s.db);
  }
  s.db = nullptr;
  s.upsert = s.remove = nullptr;
  s.values.clear();
  s.openError.clear();
}

bool StoredSettings::IsOpen() { return Settings().db != nullptr; }
const std::string& StoredSettings::OpenError() { return Settings().openError; }

void StoredSettings::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
void StoredSettings::SetInt(std::string_view key, int value) { Set(key, value); }
void StoredSettings::SetFloat(std::string_view key, float value) { Set(key, value); }

std::string StoredSettings::GetString(std::string_view key, std::string_view fallback) {
  auto& v = Settings().values;
  auto it = v.find(key);
  if (it != v.end())
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(fallback);
}

// No conversion between kinds: a key that holds the float 2.0 gives the fallback here, not 2.
int StoredSettings::GetInt(std::string_view key, int fallback) {
  auto& v = Settings().values;
  auto it = v.find(key);
  if (it != v.end())
    if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

float StoredSettings::GetFloat(std::string_view key, float fallback) {
  auto& v = Settings().values;
  auto it = v.find(key);
  if (it != v.end())
    if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

// True for a Damaged row as well, although the getters answer its fallback.
bool StoredSettings::HasKey(std::string_view key) { return Settings().values.count(key) != 0; }

StoredKind StoredSettings::KindOf(std::string_view key) {
  auto& v = Settings().values;
  auto it = v.find(key);
  if (it == v.end()) return StoredKind::None;
  // The cases are positions in the Value variant, so its alternatives cannot be reordered without
  // changing these.
  switch (it->second.index()) {
    case 0: return StoredKind::String;
    case 1: return StoredKind::Int;
    case 2: return StoredKind::Float;
  }
  return StoredKind::Damaged;
}

std::string StoredSettings::RawText(std::string_view key) {
  auto& v = Settings().values;
  auto it = v.find(key);
  if (it == v.end()) return {};
  const Value& x = it->second;
  if (auto* s = std::get_if<std::string>(&x)) return *s;
  if (auto* i = std::get_if<int>(&x)) return std::to_string(*i);
  // std::to_string prints six decimals, so 0.5 comes out as "0.500000".
  if (auto* f = std::get_if<float>(&x)) return std::to_string(*f);
  return std::get<Damaged>(x).text;
}

void StoredSettings::DeleteKey(std::string_view key) {
  SettingsStore& s = Settings();
  auto it = s.values.find(key);
  if (it != s.values.end()) s.values.erase(it);
  if (!s.db) return;
  sqlite3_reset(s.remove);
  sqlite3_bind_text(s.remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_step(s.remove);
}

void StoredSettings::DeleteAll() {
  SettingsStore& s = Settings();
  s.values.clear();
  if (s.db) Exec(s.db, "DELETE FROM settings");
}

void StoredSettings::Save() {
  // Every write is already its own committed transaction; a checkpoint folds the log in.
  SettingsStore& s = Settings();
  // A passive checkpoint copies what it can without waiting for other readers or writers.
  if (s.db) sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace engine
