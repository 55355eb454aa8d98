#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// String, int and float values by key, kept in SQLite (WAL) in the data folder. Values are
// written at once; Save() makes everything written so far durable. A crash never leaves a
// half-written value: each write is one transaction.
// What a key holds. A row whose value does not match its kind (a number where text was written,
// a NULL, an oversized value) reads as Damaged: the getters give their fallback, RawText what
// was there, so that a caller can keep a copy before writing over it.
enum class StoredKind { None, String, Int, Float, Damaged };

class StoredSettings {
 public:
  // Larger values are not loaded (they read as Damaged with no text).
  static constexpr std::size_t kMaxValueBytes = 1 << 20;

  // Opens (creating) the store at `dir`/settings.db; false with one logged error on failure,
  // after which values live in memory only. The folder is made 0700 and the files 0600.
  // Rows without a key are skipped with one error line.
  static bool Open(const std::filesystem::path& dir);
  static void Close();
  static bool IsOpen();
  // Why the last Open failed ("" when it did not, or after Close).
  static const std::string& OpenError();

  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view fallback = "");
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int fallback = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static bool HasKey(std::string_view key);
  static StoredKind KindOf(std::string_view key);
  // The value as text whatever its kind ("" for a NULL or oversized one).
  static std::string RawText(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();
};

}  // namespace engine
