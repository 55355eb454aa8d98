#pragma once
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
  static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath, const std::vector<std::string>& endings);
  static bool Exists(std::string_view resourcePath, ResourceKind kind) { return Resolve(resourcePath, kind).has_value(); }

  static std::shared_ptr<const TextAsset> LoadText(std::string_view resourcePath);
  static std::shared_ptr<const Template> LoadTemplate(std::string_view resourcePath);
  static std::shared_ptr<const Template> LoadScene(std::string_view resourcePath);

  // Any other kind: T provides `static constexpr ResourceKind kKind` and
  // `static std::shared_ptr<T> LoadFile(const std::filesystem::path&, std::string_view resourcePath)`.
  template <class T>
  static std::shared_ptr<const T> Load(std::string_view resourcePath) {
    auto p = Cached(typeid(T), T::kKind, resourcePath, [](const std::filesystem::path& f, std::string_view rp) {
      return std::static_pointer_cast<void>(T::LoadFile(f, rp));
    });
    return std::static_pointer_cast<const T>(p);
  }

  static void ClearCache();
  static bool ReadFile(const std::filesystem::path& file, std::string& out);

 private:
  using FileLoader = std::shared_ptr<void> (*)(const std::filesystem::path&, std::string_view);
  static std::shared_ptr<void> Cached(std::type_index type, ResourceKind kind, std::string_view path, FileLoader load);
};

}  // namespace engine
