// The stored-settings loader over rows of any kind and value, and the saved-data record read
// from them: the store opens, every key reads as some kind, the game's record loads.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "src/core/User.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("chaserun-fuzz-settings-" + std::to_string(getpid()));
  return dir;
}

// Each row: a byte for the key's kind (NULL, text, number), a byte for the kind column, a byte
// for the value's type, then key and value as text up to a 0 byte.
void WriteRows(sqlite3* db, const uint8_t* data, size_t size) {
  sqlite3_exec(db, "DELETE FROM settings", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)", -1, &st, nullptr);
  size_t i = 0;
  auto text = [&] {
    size_t start = i;
    while (i < size && data[i] != 0) ++i;
    std::string s(reinterpret_cast<const char*>(data) + start, i - start);
    if (i < size) ++i;
    return s;
  };
  while (i + 3 <= size) {
    uint8_t keyKind = data[i], kind = data[i + 1], valueType = data[i + 2];
    i += 3;
    std::string key = text(), value = text();
    sqlite3_reset(st);
    if (keyKind % 3 == 0)
      sqlite3_bind_null(st, 1);
    else if (keyKind % 3 == 1)
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    else
      sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(key.size()) * 7919);
    sqlite3_bind_int(st, 2, kind % 4);
    switch (valueType % 5) {
      case 0: sqlite3_bind_null(st, 3); break;
      case 1: sqlite3_bind_text(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
      case 2: sqlite3_bind_int64(st, 3, std::strtoll(value.c_str(), nullptr, 10)); break;
      case 3: sqlite3_bind_double(st, 3, std::strtod(value.c_str(), nullptr)); break;
      default: sqlite3_bind_blob(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
    }
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    engine::Log::SetStderr(false);
    return engine::StoredSettings::Open(Folder());
  }();
  if (!ready) __builtin_trap();
  engine::StoredSettings::Close();
  sqlite3* db = nullptr;
  if (sqlite3_open((Folder() / "settings.db").c_str(), &db) != SQLITE_OK) __builtin_trap();
  WriteRows(db, data, size);
  sqlite3_close(db);
  if (!engine::StoredSettings::Open(Folder())) __builtin_trap();
  {
    engine::World world;
    const GameData& d = User::Instance()->Data();
    if (d.level < 1 || d.money < 0) __builtin_trap();  // repaired on load
  }
  return 0;
}
