/*
 * Turns the JSON text of editing files into containers of groups and nested objects, refusing keys
 * it does not know. LoadDir sorts the files of a folder and hands each text to ParseContainer,
 * which runs a Reader whose Container method descends through Group and Object; Object calls
 * itself for children. Each level passes its JSON path down, so that an error can say where it
 * arose. Code after a call to Fail relies on Fail not returning. One bad file gives up the whole
 * load: the caller gets a full scene or none.
 */
#include "src/game/tools/EditingScene.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/JsonReader.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

class Reader : public engine::JsonReader {
 public:
  using JsonReader::JsonReader;

  EditingContainer Container(const json& j) const {
    if (!j.is_object()) Fail("", "an editing file is an object with a list \"groups\"");
    EditingContainer c;
    c.file = file();
    c.name = fs::path(file()).stem().string();
    // This pass only checks keys and takes the name; the groups are read after it. A given "name"
    // replaces the file's stem set above, so "a/intro.json" makes a container called "intro"
    // unless the file says otherwise.
    for (auto& [k, v] : j.items()) {
      if (k == "name")
        c.name = String(v, "/name");
      else if (k != "groups")
        Fail(Member("", k), "unknown key (expected \"name\" or \"groups\")");
    }
    const json* g = Find(j, "groups");
    // A missing list is an error, but an empty one passes and gives a container without groups.
    if (!g || !g->is_array()) Fail("/groups", "a list of groups is required");
    for (size_t i = 0; i < g->size(); ++i) c.groups.push_back(Group((*g)[i], Index("/groups", i)));
    return c;
  }

  engine::Vector3 Vec(const json& v, const std::string& ptr) const {
    if (!v.is_array() || v.size() != 3) Fail(ptr, "expected three numbers [x, y, z]");
    return {Float(v[0], Index(ptr, 0)), Float(v[1], Index(ptr, 1)), Float(v[2], Index(ptr, 2))};
  }

  // An enumeration by its name or its integer value.
  int Enum(const json& v, const std::string& ptr, std::span<const EnumName> names) const {
    // A string must match a name exactly, case included, and an integer must be one of the listed
    // values, so the cast to LayerEnum in Object gets only listed numbers. A value written as 1.0
    // counts as a float and ends in the error below.
    if (v.is_string()) {
      for (const EnumName& n : names)
        if (v.get<std::string>() == n.name) return n.value;
    } else if (v.is_number_integer()) {
      int i = Int(v, ptr);
      for (const EnumName& n : names)
        if (n.value == i) return i;
    }
    std::string all;
    for (const EnumName& n : names)
      all += (all.empty() ? "" : ", ") + std::string(n.name) + " (" + std::to_string(n.value) + ")";
    Fail(ptr, "expected one of " + all);
  }

 private:
  // A part's own record fields, read in the editing files' forms; remembers which keys it knows.
  class OwnFields final : public PartFieldVisitor {
   public:
    // Holds references to the reader, the JSON object and the path, so it must not outlive the
    // Object call that makes it.
    OwnFields(const Reader& r, const json& part, const std::string& ptr) : m_r(r), m_part(part), m_ptr(ptr) {}
    bool Knows(const std::string& key) const { return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end(); }

    // As in the other overloads, an absent key leaves `v` alone, which keeps the default that the
    // new record came with.
    void Field(const char* name, int& v) override {
      if (const json* j = Look(name)) v = m_r.Int(*j, Member(m_ptr, name));
    }
    void Field(const char* name, float& v) override {
      if (const json* j = Look(name)) v = m_r.Float(*j, Member(m_ptr, name));
    }
    void Field(const char* name, bool& v) override {
      if (const json* j = Look(name)) v = m_r.Bool(*j, Member(m_ptr, name));
    }
    void Field(const char* name, engine::Vector3& v) override {
      if (const json* j = Look(name)) v = m_r.Vec(*j, Member(m_ptr, name));
    }
    void Field(const char* name, int& v, std::span<const EnumName> names) override {
      if (const json* j = Look(name)) v = m_r.Enum(*j, Member(m_ptr, name), names);
    }

   private:
    const json* Look(const char* name) {
      // The name is noted even when the part lacks it, so Knows covers every field the kind has
      // shown to this visitor.
      m_keys.emplace_back(name);
      return Find(m_part, name);
    }
    const Reader& m_r;
    const json& m_part;
    const std::string& m_ptr;
    std::vector<std::string> m_keys;
  };

  EditingGroup Group(const json& j, const std::string& ptr) const {
    if (!j.is_object()) Fail(ptr, "a group is an object with \"name\", \"Length\" and \"parts\"");
    EditingGroup g;
    bool named = false;
    for (auto& [k, v] : j.items()) {
      std::string p = Member(ptr, k);
      if (k == "name") {
        g.name = String(v, p);
        named = true;
      } else if (k == "active") {
        g.active = Bool(v, p);
      } else if (k == "Length") {
        // Stays unset without the key; the exporter then writes a length of 0.
        g.length = LevelGroupLength{Float(v, p)};
      } else if (k == "parts") {
        if (!v.is_array()) Fail(p, "expected a list of parts");
        for (size_t i = 0; i < v.size(); ++i) g.children.push_back(Object(v[i], Index(p, i)));
      } else {
        Fail(p, "unknown key of a group (expected name, active, Length, parts)");
      }
    }
    if (!named || g.name.empty()) Fail(Member(ptr, "name"), "a group needs a name");
    return g;
  }

  EditingObject Object(const json& j, const std::string& ptr) const {
    if (!j.is_object()) Fail(ptr, "expected an object");
    EditingObject o;
    OwnFields own(*this, j, ptr);
    // The kind is settled ahead of the key loop, because it decides which other keys are allowed.
    if (const json* k = Find(j, "kind")) {
      std::string name = String(*k, Member(ptr, "kind"));
      o.kind = PartKinds::Find(name);
      if (!o.kind) {
        std::string all;
        for (const PartKindInfo* kind : PartKinds::All()) all += (all.empty() ? "" : ", ") + std::string(kind->name());
        Fail(Member(ptr, "kind"), "unknown part kind '" + name + "' (expected one of " + all + ")");
      }
      o.own = o.kind->NewRecord();
      // Does two jobs: it overwrites the record's defaults with the values found in the part, and
      // it fills the key list that own.Knows needs in the loop below.
      o.kind->VisitOwnFields(o.own, own);
    }
    static const char* const common[] = {"kind", "name", "active", "pos", "euler", "rotation", "scale", "children"};
    static const char* const partBase[] = {"ResName", "layer"};
    auto in = [](const auto& keys, const std::string& k) {
      return std::find(std::begin(keys), std::end(keys), k) != std::end(keys);
    };
    bool named = false;
    for (auto& [k, v] : j.items()) {
      std::string p = Member(ptr, k);
      // The "ResName" and "layer" keys count only with a kind, so a plain holder object with
      // "layer" is refused. Keys that only `own` knows pass here and match no branch below, as the
      // visitor has read them already.
      if (!in(common, k) && !(o.kind && in(partBase, k)) && !own.Knows(k)) {
        if (o.kind) Fail(p, "unknown key for a " + std::string(o.kind->name()) + " part");
        Fail(p, "unknown key for an object without \"kind\"");
      }
      if (k == "name") {
        o.name = String(v, p);
        named = true;
      } else if (k == "active") {
        o.active = Bool(v, p);
      } else if (k == "pos") {
        o.position = Vec(v, p);
      } else if (k == "euler") {
        engine::Vector3 e = Vec(v, p);
        o.rotation = engine::Quaternion::Euler(e.x, e.y, e.z);
      } else if (k == "rotation") {
        if (!v.is_array() || v.size() != 4) Fail(p, "expected four numbers [x, y, z, w]");
        o.rotation = engine::Quaternion{Float(v[0], Index(p, 0)), Float(v[1], Index(p, 1)), Float(v[2], Index(p, 2)),
                                        Float(v[3], Index(p, 3))};
      } else if (k == "scale") {
        o.scale = Vec(v, p);
      } else if (k == "children") {
        if (!v.is_array()) Fail(p, "expected a list of objects");
        // Recurses once per nesting level, so the depth limit of JsonReader also bounds the stack
        // used here.
        for (size_t i = 0; i < v.size(); ++i) o.children.push_back(Object(v[i], Index(p, i)));
      } else if (k == "ResName") {
        o.ResName = String(v, p);
      } else if (k == "layer") {
        o.layerEnum = static_cast<LayerEnum>(Enum(v, p, EnumNames(LayerEnum{})));
      }
    }
    // Both keys write o.rotation; without this check the one visited last would silently win.
    if (j.contains("euler") && j.contains("rotation")) Fail(ptr, "give either \"euler\" or \"rotation\", not both");
    if (o.kind) {
      if (o.ResName.empty()) Fail(Member(ptr, "ResName"), "a part needs the name of its template under LevelPrefab/");
      // Tests whether the key was given, not whether the name is empty: a part with "name" set to
      // "" keeps the empty name, and one without the key is called after its template instead of
      // "GameObject".
      if (!named) o.name = o.ResName;
    }
    return o;
  }
};

}  // namespace

std::optional<EditingContainer> EditingScene::ParseContainer(std::string_view text, std::string_view file,
                                                             std::string* error) {
  // JsonReader refuses text nested too deep; a NUL byte is refused here.
  if (text.find('\0') != std::string_view::npos) {
    if (error) *error = std::string(file) + ": not valid JSON";
    return std::nullopt;
  }
  Reader reader{std::string(file)};
  std::optional<EditingContainer> c;
  // The container leaves the callback through the captured `c`, which is returned only when Read
  // reports success.
  if (!reader.Read(text, error, [&](const json& root) { c = reader.Container(root); })) return std::nullopt;
  return c;
}

std::optional<EditingScene> EditingScene::LoadDir(const fs::path& dir, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    if (error) *error = dir.string() + ": not a folder of editing scenes";
    return std::nullopt;
  }
  std::vector<fs::path> files;
  // Takes files directly in the folder, not in subfolders, and compares the extension with case,
  // so "A.JSON" is passed over.
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  if (ec) {
    if (error) *error = dir.string() + ": " + ec.message();
    return std::nullopt;
  }
  // Directory iteration has no promised order; sorting keeps the containers, and so the exported
  // groups, in the same order on every machine.
  std::sort(files.begin(), files.end());
  EditingScene scene;
  for (const fs::path& f : files) {
    std::string text;
    if (!engine::Resources::ReadFile(f, text, error)) return std::nullopt;
    auto c = ParseContainer(text, f.string(), error);
    if (!c) return std::nullopt;
    scene.containers.push_back(std::move(*c));
  }
  return scene;
}
