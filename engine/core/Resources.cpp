#include "engine/core/Resources.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Template.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Orders cache keys and finds them by a string view, so that a hit costs no allocation.
struct KeyLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const std::pair<std::type_index, A>& a, const std::pair<std::type_index, B>& b) const {
    if (a.first != b.first) return a.first < b.first;
    return std::string_view(a.second) < std::string_view(b.second);
  }
};

struct ResourceState {
  std::vector<fs::path> roots;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, KeyLess> cache;
};
ResourceState& S() {
  static ResourceState s = [] {
    ResourceState r;
    r.roots.push_back(Resources::DefaultRoot());
    return r;
  }();
  return s;
}

// Resource paths come from content files: no absolute paths, no way out of a root.
bool SafePath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    std::string_view part = p.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part == ".." || part == ".") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}
}  // namespace

const std::vector<std::string>& ResourceExtensions(ResourceKind kind) {
  static const std::vector<std::string> text{".txt", ".json"}, tmpl{".prefab.json"}, scene{".scene.json"},
      picture{".png"}, sound{".wav", ".sfx.json"}, controller{".controller.json"};
  switch (kind) {
    case ResourceKind::Text: return text;
    case ResourceKind::Template: return tmpl;
    case ResourceKind::Scene: return scene;
    case ResourceKind::Picture: return picture;
    case ResourceKind::Sound: return sound;
    case ResourceKind::Controller: return controller;
  }
  return text;
}

fs::path Resources::DefaultRoot() { return fs::path(CHASERUN_SOURCE_DIR) / "resources"; }

void Resources::SetRoots(std::vector<fs::path> roots) {
  S().roots = std::move(roots);
  ClearCache();
}

const std::vector<fs::path>& Resources::roots() { return S().roots; }

std::optional<fs::path> Resources::Resolve(std::string_view rp, const std::vector<std::string>& endings) {
  if (!SafePath(rp)) return std::nullopt;
  for (const fs::path& root : S().roots)
    for (const std::string& e : endings) {
      fs::path f = root / (std::string(rp) + e);
      std::error_code ec;
      if (fs::is_regular_file(f, ec)) return f;
    }
  return std::nullopt;
}

std::optional<fs::path> Resources::Resolve(std::string_view rp, ResourceKind kind) {
  return Resolve(rp, ResourceExtensions(kind));
}

bool Resources::ReadFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = std::move(ss).str();
  return !in.bad();
}

std::shared_ptr<void> Resources::Cached(std::type_index type, ResourceKind kind, std::string_view rp, FileLoader load) {
  auto& cache = S().cache;
  auto it = cache.find(std::make_pair(type, rp));
  if (it != cache.end()) return it->second;
  std::shared_ptr<void> value;
  if (auto file = Resolve(rp, kind)) value = load(*file, rp);
  cache.emplace(std::make_pair(type, std::string(rp)), value);
  return value;
}

void Resources::ClearCache() { S().cache.clear(); }

std::shared_ptr<const TextAsset> Resources::LoadText(std::string_view rp) {
  auto p = Cached(typeid(TextAsset), ResourceKind::Text, rp, [](const fs::path& f, std::string_view path) {
    auto t = std::make_shared<TextAsset>();
    t->path = std::string(path);
    if (!ReadFile(f, t->text)) {
      Log::Error("cannot read " + f.string());
      return std::shared_ptr<void>();
    }
    return std::static_pointer_cast<void>(t);
  });
  return std::static_pointer_cast<const TextAsset>(p);
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view rp) {
  auto p = Cached(typeid(Template), ResourceKind::Template, rp, [](const fs::path& f, std::string_view path) {
    std::string error;
    auto t = Template::LoadFile(f, path, false, &error);
    if (!t) Log::Error(error);
    return std::static_pointer_cast<void>(t);
  });
  return std::static_pointer_cast<const Template>(p);
}

struct SceneTag {};

std::shared_ptr<const Template> Resources::LoadScene(std::string_view rp) {
  auto p = Cached(typeid(SceneTag), ResourceKind::Scene, rp, [](const fs::path& f, std::string_view path) {
    std::string error;
    auto t = Template::LoadFile(f, path, true, &error);
    if (!t) Log::Error(error);
    return std::static_pointer_cast<void>(t);
  });
  if (!p) Log::Error("scene not found: " + std::string(rp));
  return std::static_pointer_cast<const Template>(p);
}

}  // namespace engine
