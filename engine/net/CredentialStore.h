#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// Secrets by key (the wallet record). Kept by the desktop's Secret Service (a keyring) when one
// answers on the session bus; otherwise in a file readable only by its owner (mode 0600) in
// the data folder, with one logged warning per store that the storage is not protected.
// Every operation runs in order on one worker thread; callbacks run on the main thread,
// drained early in a frame. Secrets never reach the log.
class CredentialStore {
 public:
  enum class Backend { Auto, Keyring, File };

  // Where the fallback file lives; waits for queued operations, then applies. A new folder
  // counts as a new store (its own warning).
  static void SetDataFolder(const std::filesystem::path& folder);
  static std::filesystem::path dataFolder();
  // Auto: the keyring when one answers, else the file. File: never asks the session bus.
  static void SetBackend(Backend backend);

  using SaveDone = std::function<void(bool ok)>;
  using LoadDone = std::function<void(std::optional<std::string> secret)>;

  static void Save(std::string key, std::string secret, SaveDone done = {});
  static void Load(std::string key, LoadDone done);
  static void Delete(std::string key, SaveDone done = {});

  // The same, waiting for the worker (start-up reads before the first frame).
  static bool SaveNow(std::string key, std::string secret);
  static std::optional<std::string> LoadNow(std::string key);
  static bool DeleteNow(std::string key);

  // Runs the callbacks of finished operations; CredentialSystem calls it every frame.
  static void Drain();
  // True after an operation was served by the keyring, false after one used the file.
  static std::optional<bool> lastWasProtected();

  static constexpr const char* kFileName = "credentials.json";
};

}  // namespace engine
