#include "src/game/tools/EditingScene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "engine/core/JsonDepth.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

struct KindInfo {
  PartKind kind;
  const char* name;
  const char* cls;
  std::vector<std::string> ownKeys;
  int defaultValue;
};

const std::vector<KindInfo>& Kinds() {
  static const std::vector<KindInfo> k = {
      {PartKind::Road, "Road", "PartRoad", {}, 0},
      {PartKind::FixedObstacle, "FixedObstacle", "PartFixedObstacle", {}, 0},
      {PartKind::GeneralGoods, "GeneralGoods", "PartGeneralGoods", {"GeneralGoods", "Value"}, 1},
      {PartKind::Gold, "Gold", "PartGold", {"Site"}, 0},
      {PartKind::TriggerBox, "TriggerBox", "PartTriggerBox", {"TriggerPos"}, 0},
      {PartKind::NPC, "NPC", "PartNPC", {"Value"}, 1},
      {PartKind::End, "End", "PartEnd", {}, 0},
      {PartKind::Door, "Door", "PartDoor", {"type", "Value"}, 1},
      {PartKind::Area, "Area", "PartArea", {"Value", "Speed"}, 0},
      {PartKind::Lottery, "Lottery", "PartLottery", {}, 0},
      {PartKind::Car, "Car", "PartCar", {}, 0},
      {PartKind::Ball, "Ball", "PartBall", {"Type", "Value", "Speed"}, 0},
      {PartKind::RunPeople, "RunPeople", "PartRunPeople", {}, 0},
      {PartKind::PreStart, "PreStart", "PartPreStart", {}, 0},
      {PartKind::TileRoad, "TileRoad", "PartTileRoad", {}, 0},
      {PartKind::Step, "Step", "PartStep", {}, 0},
      {PartKind::Video, "Video", "PartVideo", {}, 0},
  };
  return k;
}

const KindInfo& Info(PartKind k) { return Kinds()[static_cast<size_t>(k)]; }

struct ParseError {
  std::string message;
};

std::string Escape(const std::string& k) {
  std::string out;
  for (char c : k) out += c == '/' ? std::string("~1") : c == '~' ? std::string("~0") : std::string(1, c);
  return out;
}

class Reader {
 public:
  explicit Reader(std::string file) : m_file(std::move(file)) {}

  EditingContainer Container(const json& j) {
    if (!j.is_object()) Fail("", "an editing file is an object with a list \"groups\"");
    EditingContainer c;
    c.file = m_file;
    c.name = fs::path(m_file).stem().string();
    for (auto& [k, v] : j.items()) {
      if (k == "name") c.name = String(v, "/name");
      else if (k != "groups") Fail("/" + Escape(k), "unknown key (expected \"name\" or \"groups\")");
    }
    auto g = j.find("groups");
    if (g == j.end() || !g->is_array()) Fail("/groups", "a list of groups is required");
    for (size_t i = 0; i < g->size(); ++i) c.groups.push_back(Group((*g)[i], "/groups/" + std::to_string(i)));
    return c;
  }

 private:
  [[noreturn]] void Fail(const std::string& ptr, const std::string& what) {
    throw ParseError{m_file + ": " + (ptr.empty() ? "/" : ptr) + ": " + what};
  }

  std::string String(const json& v, const std::string& ptr) {
    if (!v.is_string()) Fail(ptr, "expected a string");
    return v.get<std::string>();
  }
  bool Bool(const json& v, const std::string& ptr) {
    if (!v.is_boolean()) Fail(ptr, "expected true or false");
    return v.get<bool>();
  }
  float Number(const json& v, const std::string& ptr) {
    if (!v.is_number()) Fail(ptr, "expected a number");
    double d = v.get<double>();
    if (!(d > -1e9 && d < 1e9)) Fail(ptr, "number out of range");
    return static_cast<float>(d);
  }
  int Int(const json& v, const std::string& ptr) {
    if (!v.is_number_integer()) Fail(ptr, "expected a whole number");
    int64_t i = v.get<int64_t>();
    if (i < -1000000000 || i > 1000000000) Fail(ptr, "number out of range");
    return static_cast<int>(i);
  }
  engine::Vector3 Vec(const json& v, const std::string& ptr) {
    if (!v.is_array() || v.size() != 3) Fail(ptr, "expected three numbers [x, y, z]");
    return {Number(v[0], ptr + "/0"), Number(v[1], ptr + "/1"), Number(v[2], ptr + "/2")};
  }
  // An enumeration by its name or its integer value.
  template <class E>
  E Enum(const json& v, const std::string& ptr, const std::vector<std::pair<const char*, int>>& names) {
    if (v.is_string()) {
      for (auto& [n, i] : names)
        if (v.get<std::string>() == n) return static_cast<E>(i);
    } else if (v.is_number_integer()) {
      int i = Int(v, ptr);
      for (auto& [n, val] : names)
        if (val == i) return static_cast<E>(i);
    }
    std::string all;
    for (auto& [n, i] : names) all += (all.empty() ? "" : ", ") + std::string(n) + " (" + std::to_string(i) + ")";
    Fail(ptr, "expected one of " + all);
  }

  EditingGroup Group(const json& j, const std::string& ptr) {
    if (!j.is_object()) Fail(ptr, "a group is an object with \"name\", \"Length\" and \"parts\"");
    EditingGroup g;
    bool named = false;
    for (auto& [k, v] : j.items()) {
      std::string p = ptr + "/" + Escape(k);
      if (k == "name") {
        g.name = String(v, p);
        named = true;
      } else if (k == "active") {
        g.active = Bool(v, p);
      } else if (k == "Length") {
        g.length = LevelGroupLength{Number(v, p)};
      } else if (k == "parts") {
        if (!v.is_array()) Fail(p, "expected a list of parts");
        for (size_t i = 0; i < v.size(); ++i) g.children.push_back(Object(v[i], p + "/" + std::to_string(i)));
      } else {
        Fail(p, "unknown key of a group (expected name, active, Length, parts)");
      }
    }
    if (!named || g.name.empty()) Fail(ptr + "/name", "a group needs a name");
    return g;
  }

  EditingObject Object(const json& j, const std::string& ptr) {
    if (!j.is_object()) Fail(ptr, "expected an object");
    EditingObject o;
    if (auto k = j.find("kind"); k != j.end()) {
      std::string name = String(*k, ptr + "/kind");
      o.kind = PartKindFromName(name);
      if (!o.kind) {
        std::string all;
        for (auto& info : Kinds()) all += (all.empty() ? "" : ", ") + std::string(info.name);
        Fail(ptr + "/kind", "unknown part kind '" + name + "' (expected one of " + all + ")");
      }
      o.Value = Info(*o.kind).defaultValue;
    }
    static const std::set<std::string> common = {"kind", "name", "active", "pos", "euler", "rotation", "scale", "children"};
    static const std::set<std::string> partBase = {"ResName", "layer"};
    bool named = false;
    for (auto& [k, v] : j.items()) {
      std::string p = ptr + "/" + Escape(k);
      bool own = o.kind && std::count(Info(*o.kind).ownKeys.begin(), Info(*o.kind).ownKeys.end(), k) > 0;
      if (!common.count(k) && !(o.kind && partBase.count(k)) && !own) {
        if (o.kind) Fail(p, "unknown key for a " + std::string(Info(*o.kind).name) + " part");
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
        o.rotation = engine::Quaternion{Number(v[0], p + "/0"), Number(v[1], p + "/1"), Number(v[2], p + "/2"),
                                        Number(v[3], p + "/3")};
      } else if (k == "scale") {
        o.scale = Vec(v, p);
      } else if (k == "children") {
        if (!v.is_array()) Fail(p, "expected a list of objects");
        for (size_t i = 0; i < v.size(); ++i) o.children.push_back(Object(v[i], p + "/" + std::to_string(i)));
      } else if (k == "ResName") {
        o.ResName = String(v, p);
      } else if (k == "layer") {
        o.layerEnum = Enum<LayerEnum>(v, p, {{"Default", 0}, {"Obstacle", 1}, {"Skeleton", 2}, {"Plane", 3}});
      } else if (k == "GeneralGoods") {
        o.GeneralGoods = Enum<GeneralGoodsEnum>(v, p, {{"Other", 0}, {"Money", 1}, {"Nipple", 2}, {"Slide", 3}});
      } else if (k == "type") {
        o.type = Enum<PartDoorType>(
            v, p, {{"None", 0}, {"Desk", 1}, {"Sand", 2}, {"BallRoom", 3}, {"GameRoom", 4}, {"Judge", 5}});
      } else if (k == "Type") {
        o.Type = Enum<BallEnum>(v, p, {{"Kulu", 1}, {"Liandao", 2}, {"Shizijia", 3}, {"Shengjing", 4}, {"Dasuan", 5}});
      } else if (k == "Value") {
        o.Value = Int(v, p);
      } else if (k == "Site") {
        o.Site = Int(v, p);
      } else if (k == "Speed") {
        o.Speed = Number(v, p);
      } else if (k == "TriggerPos") {
        o.TriggerPos = Vec(v, p);
      }
    }
    if (j.contains("euler") && j.contains("rotation")) Fail(ptr, "give either \"euler\" or \"rotation\", not both");
    if (o.kind) {
      if (o.ResName.empty()) Fail(ptr + "/ResName", "a part needs the name of its template under LevelPrefab/");
      if (!named) o.name = o.ResName;
    }
    return o;
  }

  std::string m_file;
};

}  // namespace

const char* PartKindName(PartKind k) { return Info(k).name; }
const char* PartClassName(PartKind k) { return Info(k).cls; }

std::optional<PartKind> PartKindFromName(std::string_view name) {
  for (auto& i : Kinds())
    if (name == i.name) return i.kind;
  return std::nullopt;
}

std::optional<EditingContainer> EditingScene::ParseContainer(std::string_view text, std::string_view file,
                                                             std::string* error) {
  if (auto deep = engine::JsonTooDeep(text)) {
    if (error) *error = std::string(file) + ": " + *deep;
    return std::nullopt;
  }
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || text.find('\0') != std::string_view::npos) {
    if (error) *error = std::string(file) + ": not valid JSON";
    return std::nullopt;
  }
  try {
    return Reader(std::string(file)).Container(j);
  } catch (const ParseError& e) {
    if (error) *error = e.message;
  } catch (const json::exception& e) {
    if (error) *error = std::string(file) + ": " + e.what();
  }
  return std::nullopt;
}

std::optional<EditingScene> EditingScene::LoadDir(const fs::path& dir, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    if (error) *error = dir.string() + ": not a folder of editing scenes";
    return std::nullopt;
  }
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  if (ec) {
    if (error) *error = dir.string() + ": " + ec.message();
    return std::nullopt;
  }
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
