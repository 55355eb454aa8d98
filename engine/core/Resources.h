#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Template;

enum class ResourceKind { Text, Template, Scene, Picture, Sound, Controller };

// File endings searched for each kind, in order.
const std::vector<std::string>& ResourceExtensions(ResourceKind kind);

struct TextAsset {
  std::string path;  // resource path
  std::string text;
};

// Content addressed by path exactly as the game asks ("LevelPrefab/end_1"). Overlay roots
// given with --resources are searched before the project's resources/.
class Resources {
 public:
  static void SetRoots(std::vector<std::filesystem::path> roots);
  static const std::vector<std::filesystem::path>& roots();
  // The project's own resources/ folder.
  static std::filesystem::path DefaultRoot();

  static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath, ResourceKind kind);
  static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath,
                                                      const std::vector<std::string>& endings);
  static bool Exists(std::string_view resourcePath, ResourceKind kind) { return Resolve(resourcePath, kind).has_value(); }

  // A missing resource logs one error naming the path and `who` asked (the calling line by
  // default; wrappers pass their caller's on), once per path until the cache is cleared.
  // The calling line, as a default argument gives it (std::source_location, which clang 14
  // cannot build with this library).
  struct Who {
    static constexpr Who current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
      return Who{file, line};
    }
    const char* file_name() const { return m_file; }
    unsigned line() const { return m_line; }
    const char* m_file;
    unsigned m_line;
  };
  static std::shared_ptr<const TextAsset> LoadText(std::string_view resourcePath, Who who = Who::current());
  static std::shared_ptr<const Template> LoadTemplate(std::string_view resourcePath, Who who = Who::current());
  static std::shared_ptr<const Template> LoadScene(std::string_view resourcePath, Who who = Who::current());

  // Any other kind: T provides `static constexpr ResourceKind kKind` and
  // `static std::shared_ptr<T> LoadFile(const std::filesystem::path&, std::string_view resourcePath)`.
  template <class T>
  static std::shared_ptr<const T> Load(std::string_view resourcePath, Who who = Who::current()) {
    auto p = Cached(typeid(T), T::kKind, resourcePath, who, [](const std::filesystem::path& f, std::string_view rp) {
      return std::static_pointer_cast<void>(T::LoadFile(f, rp));
    });
    return std::static_pointer_cast<const T>(p);
  }
  // The error line for a resource nobody could find.
  static void LogMissing(std::string_view resourcePath, std::string_view kind, Who who);

  static void ClearCache();
  // No file the game reads (content, scripts, saves) may be larger: a 100 MB or endless file
  // (/dev/zero) is refused before it costs memory.
  static constexpr std::size_t kMaxFileBytes = 16u << 20;
  // Reads a whole file of at most `cap` bytes; on failure `error` says why, naming the file.
  static bool ReadFile(const std::filesystem::path& file, std::string& out, std::string* error = nullptr,
                       std::size_t cap = kMaxFileBytes);

 private:
  using FileLoader = std::shared_ptr<void> (*)(const std::filesystem::path&, std::string_view);
  static std::shared_ptr<void> Cached(std::type_index type, ResourceKind kind, std::string_view path, Who who,
                                      FileLoader load);
};

}  // namespace engine
