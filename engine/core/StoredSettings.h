#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// String, int and float values by key, kept in SQLite (WAL) in the data folder. Values are
// written at once; Save() makes everything written so far durable. A crash never leaves a
// half-written value: each write is one transaction.
class StoredSettings {
 public:
  // Opens (creating) the store at `dir`/settings.db; false with a logged error on failure,
  // after which values live in memory only.
  static bool Open(const std::filesystem::path& dir);
  static void Close();
  static bool IsOpen();

  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view fallback = "");
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int fallback = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();
};

}  // namespace engine
