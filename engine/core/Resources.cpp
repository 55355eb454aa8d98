/*
 * Turns a resource path into a file by trying the roots with the endings of its kind, loads it
 * once and shares the result. The typed loaders hand a type and a small load function to Cached,
 * which looks in the cache, then resolves, then loads or logs. A failure is cached as null too, so
 * a path that failed stays null until ClearCache or SetRoots, even if the file appears meanwhile.
 */
#include "engine/core/Resources.h"

#include <fstream>
#include <map>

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
// Built on first use, so a static initialiser elsewhere can already load. The project's own folder
// is the one root until SetRoots replaces the whole list.
ResourceState& Loaded() {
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
  // Compares whole parts, so "a..b" passes while "a/../b" fails at its second part. With <=, a
  // trailing slash yields one last empty part, which is accepted.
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
  Loaded().roots = std::move(roots);
  // Cached values, nulls included, were found under the old roots. Pointers already handed out
  // stay valid, since their holders share ownership.
  ClearCache();
}

const std::vector<fs::path>& Resources::roots() { return Loaded().roots; }

std::optional<fs::path> Resources::Resolve(std::string_view rp, const std::vector<std::string>& endings) {
  if (!SafePath(rp)) return std::nullopt;
  // Roots are the outer loop, so an earlier root wins whatever the ending: a .json in the first
  // root beats a .txt in the second.
  for (const fs::path& root : Loaded().roots)
    for (const std::string& e : endings) {
      fs::path f = root / (std::string(rp) + e);
      std::error_code ec;
      // The error_code overload makes an absent or unreachable path count as no match instead of
      // throwing.
      if (fs::is_regular_file(f, ec)) return f;
    }
  return std::nullopt;
}

std::optional<fs::path> Resources::Resolve(std::string_view rp, ResourceKind kind) {
  return Resolve(rp, ResourceExtensions(kind));
}

bool Resources::ReadFile(const fs::path& file, std::string& out, std::string* error, std::size_t cap) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot read " + file.string());
  // Read in pieces up to the cap: the size on disk says nothing for pipes and devices.
  out.clear();
  char buf[65536];
  while (in) {
    // The last read comes up short and sets the fail and end bits, yet gcount still tells what
    // arrived: 100000 bytes come as 65536 and then 34464.
    in.read(buf, sizeof buf);
    std::size_t n = static_cast<std::size_t>(in.gcount());
    if (out.size() + n > cap) {
      out.clear();
      out.shrink_to_fit();
      return fail(file.string() + " is larger than the " + std::to_string(cap >> 20) + " MiB a file may be");
    }
    out.append(buf, n);
  }
  // A plain end of file sets eof and fail but not bad, so this catches real read errors.
  if (in.bad()) return fail("cannot read " + file.string());
  return true;
}

static const char* KindName(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Text: return "text";
    case ResourceKind::Template: return "template";
    case ResourceKind::Scene: return "scene";
    case ResourceKind::Picture: return "picture";
    case ResourceKind::Sound: return "sound";
    case ResourceKind::Controller: return "animator controller";
  }
  return "resource";
}

void Resources::LogMissing(std::string_view rp, std::string_view kind, Who who) {
  std::string_view file = who.file_name();
  std::string_view root = CHASERUN_SOURCE_DIR "/";
  // Strips the source folder, so that the message shows a path relative to the project, such as
  // engine/core/Resources.cpp.
  if (file.substr(0, root.size()) == root) file.remove_prefix(root.size());
  while (file.substr(0, 3) == "../") file.remove_prefix(3);  // compiled from a build folder
  Log::Error(std::string(kind) + " not found: " + std::string(rp) + " (asked by " + std::string(file) + ":" +
             std::to_string(who.line()) + ")");
}

// Values are stored untyped and the callers cast them back unchecked, so one type key must stand
// for one kind of value. The loader is a plain function pointer, so a lambda passed here cannot
// capture.
std::shared_ptr<void> Resources::Cached(std::type_index type, ResourceKind kind, std::string_view rp, Who who,
                                        FileLoader load) {
  auto& cache = Loaded().cache;
  auto it = cache.find(std::make_pair(type, rp));
  if (it != cache.end()) return it->second;
  std::shared_ptr<void> value;
  if (auto file = Resolve(rp, kind))
    value = load(*file, rp);
  else
    LogMissing(rp, KindName(kind), who);
  cache.emplace(std::make_pair(type, std::string(rp)), value);
  return value;
}

void Resources::ClearCache() { Loaded().cache.clear(); }

std::shared_ptr<const TextAsset> Resources::LoadText(std::string_view rp, Who who) {
  auto p = Cached(typeid(TextAsset), ResourceKind::Text, rp, who, [](const fs::path& f, std::string_view path) {
    auto t = std::make_shared<TextAsset>();
    t->path = std::string(path);
    std::string error;
    if (!ReadFile(f, t->text, &error)) {
      Log::Error(error);
      return std::shared_ptr<void>();
    }
    return std::static_pointer_cast<void>(t);
  });
  return std::static_pointer_cast<const TextAsset>(p);
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view rp, Who who) {
  auto p = Cached(typeid(Template), ResourceKind::Template, rp, who, [](const fs::path& f, std::string_view path) {
    std::string error;
    auto t = Template::LoadFile(f, path, false, &error);
    if (!t) Log::Error(error);
    return std::static_pointer_cast<void>(t);
  });
  return std::static_pointer_cast<const Template>(p);
}

// Scenes and templates both load as Template; this tag gives scenes their own cache keys, so a
// scene and a template with the same path are not mistaken for each other.
struct SceneTag {};

std::shared_ptr<const Template> Resources::LoadScene(std::string_view rp, Who who) {
  auto p = Cached(typeid(SceneTag), ResourceKind::Scene, rp, who, [](const fs::path& f, std::string_view path) {
    std::string error;
    auto t = Template::LoadFile(f, path, true, &error);
    if (!t) Log::Error(error);
    return std::static_pointer_cast<void>(t);
  });
  return std::static_pointer_cast<const Template>(p);
}

}  // namespace engine
