/*
 * Checks the game's content without playing it and gathers what is wrong as pairs of file and
 * message. Run and RunLayout both go through Within, which clears earlier results and points
 * resource loading at m_root while the checks run. The order in RunAll matters: the level table
 * fills m_levels and the level file fills m_groups, which the group, template and road checks then
 * read. When either fails to load it stays empty, and the checks that depend on it have nothing to
 * go through. Templates come from one cache shared by the checks.
 */
#include "src/game/tools/ContentCheck.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "engine/audio/AudioClip.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/TypeInfo.h"
#include "src/core/TableDataMgr.h"
#include "src/game/PartKinds.h"

namespace fs = std::filesystem;

namespace {

const std::string kLevelFile = "LevelConfig/LevelGroup";
const std::string kLevelTable = "Cfg/LevelTable";
const std::string kMapping = "Cfg/MappingTable";

// Numbers for messages. std::to_string gives six decimals, so trimming zeros cannot reach the
// whole part: 12.500000 becomes 12.5, and 40.000000 loses its zeros and then the bare point,
// leaving 40.
std::string Fmt(float v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

bool IsHexColour(const std::string& s) {
  // The unsigned char matters: isxdigit is undefined for the negative values a plain char can
  // hold. A leading # fails the length test.
  return s.size() == 6 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Direct children of `node` whose names satisfy `match`.
template <class F>
std::vector<int> Children(const engine::Template& t, int node, F match) {
  std::vector<int> out;
  const auto& n = t.nodes();
  // Nodes name their parent by index, so the whole list is scanned. Matches come out in node
  // order, which decides what FindPath takes as the first.
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i].parent == node && match(n[i].name)) out.push_back(static_cast<int>(i));
  return out;
}

// The node at "a/b" below the root (first match at each step), or -1.
int FindPath(const engine::Template& t, const std::string& path) {
  // Node 0 is the root. For "a/b" this takes the child "a" and then looks for "b" under it alone:
  // it does not go back to a second "a" when the first has no "b". Because of the <= below, "a/"
  // still has an empty last step, which only a child with an empty name would match.
  int node = 0;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto c = Children(t, node, [&](const std::string& name) { return name == part; });
    if (c.empty()) return -1;
    node = c.front();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return node;
}

// Position of a node in the template's space, the root's own placement included.
engine::Vector3 WorldPosition(const engine::Template& t, int node) {
  engine::Matrix4x4 m;
  // Climbs from the node to the root, whose parent is negative, putting each parent's matrix on
  // the left. A parent's rotation and scale thus act on its children's offsets; multiplied the
  // other way round they would not.
  for (int i = node; i >= 0; i = t.nodes()[static_cast<size_t>(i)].parent) {
    const auto& n = t.nodes()[static_cast<size_t>(i)];
    m = engine::Matrix4x4::TRS(n.position, n.rotation, n.scale) * m;
  }
  return m.MultiplyPoint3x4(engine::Vector3::zero());
}

bool HasComponent(const engine::Template& t, int node, const std::string& typeName) {
  // A name the registry does not know counts as absent, so a misspelt component in the kinds table
  // shows up as a problem of the template. A component of a derived class is accepted through IsA.
  const engine::TypeInfo* want = engine::TypeRegistry::Find(typeName);
  if (!want) return false;
  for (const auto& c : t.nodes()[static_cast<size_t>(node)].components)
    if (c.type && c.type->IsA(*want)) return true;
  return false;
}

}  // namespace

// The size of this list is also the highest Site that CheckPartTemplates accepts for a gold part.
const std::vector<std::string>& ContentCheck::GoldSites() {
  static const std::vector<std::string> s = {"site_1", "site_2", "site_3"};
  return s;
}

// Bare names: CheckFixedResources puts "Sound/" in front of them.
const std::vector<std::string>& ContentCheck::Sounds() {
  static const std::vector<std::string> s = {"get1",  "get2",     "scream",  "ernie_1", "ernie_2", "ernie_3",
                                             "hit",   "laughter", "victory", "fail",    "coin",    "absorb",
                                             "crawl", "samsh",    "bridge",  "bgm1",    "bgm2"};
  return s;
}

// Full resource paths, unlike Sounds(). They are loaded even when no level refers to them; an
// animal that an NPC's Value also names is loaded once, thanks to the cache in LoadTemplate.
const std::vector<std::string>& ContentCheck::Templates() {
  static const std::vector<std::string> t = {"UI/MainUI",
                                             "UI/SuckUI",
                                             "UI/ShopUI",
                                             "UI/FlyGoldItem",
                                             "UtilityUI/LoadingUI",
                                             "UtilityUI/NoNetWarningUI",
                                             "Effect/effect_getgree",
                                             "Effect/effect_getred",
                                             "Effect/effect_smoke",
                                             "Effect/effect_grab",
                                             "Effect/effect_absorb",
                                             "Effect/effect_victory",
                                             "Effect/effect_change",
                                             "Effect/effect_revive",
                                             "Effect/effect_money",
                                             "Effect/effect_bomb",
                                             "Player/player_1",
                                             "Player/girl",
                                             "Player/girl_buwawa",
                                             "Player/animal_1",
                                             "Player/animal_2",
                                             "Player/animal_3",
                                             "SoundRes"};
  return t;
}

void ContentCheck::Problem(std::string file, std::string what) {
  m_problems.push_back({std::move(file), std::move(what)});
}

// Gives the file's path below m_root, with forward slashes on any platform, for use in messages. A
// resource that does not resolve keeps its resource path, and a file with no path relative to the
// root keeps its full one. The error_code form reports a failure there instead of throwing.
std::string ContentCheck::FileOf(const std::string& resourcePath, const std::vector<std::string>& endings) const {
  auto f = engine::Resources::Resolve(resourcePath, endings);
  if (!f) return resourcePath;
  std::error_code ec;
  fs::path rel = fs::relative(*f, m_root, ec);
  return ec || rel.empty() ? f->string() : rel.generic_string();
}

const std::vector<ContentProblem>& ContentCheck::Within(void (ContentCheck::*checks)()) {
  // The resource roots are shared by the whole program, so they are put back after the checks.
  // With m_root as the only root, a file in another root cannot stand in for one that is missing
  // here.
  auto oldRoots = engine::Resources::roots();
  engine::Resources::SetRoots({m_root});
  // The caches are emptied along with the problems, so that a second run sees files changed since
  // the first. The result refers to m_problems itself, so the next run overwrites it.
  m_problems.clear();
  m_layout.clear();
  m_levels.clear();
  m_groups.reset();
  m_templates.clear();
  m_checkedParts.clear();
  (this->*checks)();
  engine::Resources::SetRoots(oldRoots);
  return m_problems;
}

const std::vector<ContentProblem>& ContentCheck::Run() { return Within(&ContentCheck::RunAll); }

void ContentCheck::RunAll() {
  CheckLevelTable();
  CheckLevelFile();
  CheckLevelGroups();
  // Goes before CheckRoads, which asks for the same road templates: the first request decides the
  // message for a missing one, and here it names the level.
  CheckPartTemplates();
  CheckRoads();
  CheckFixedResources();
  CheckSkins();
  CheckScreens();
  CheckLayouts();
}

const std::vector<ContentProblem>& ContentCheck::RunLayout() { return Within(&ContentCheck::LoadAndLayOut); }

void ContentCheck::LoadAndLayOut() {
  LoadAllTemplates();
  CheckLayouts();
}

void ContentCheck::CheckLevelTable() {
  // Trouble in the mapping does not end the check: the level table is read by its own path further
  // down, so its rows are still looked at.
  auto mapping = engine::Resources::LoadText(kMapping);
  if (!mapping) {
    Problem(kMapping, "missing: the mapping file naming every table");
  } else {
    auto names = engine::JsonMap::Read<TableList<std::string>>(mapping->text);
    std::string file = FileOf(kMapping, engine::ResourceExtensions(engine::ResourceKind::Text));
    if (!names)
      Problem(
          file,
          engine::JsonTooDeep(mapping->text).value_or("not a table mapping (an object with a list \"tables\" of names)"));
    else
      for (const char* t : {"LevelTable", "ParamTable"})
        if (std::find(names->tables.begin(), names->tables.end(), t) == names->tables.end())
          Problem(file, std::string("does not name the table ") + t);
  }

  auto text = engine::Resources::LoadText(kLevelTable);
  if (!text) {
    Problem(kLevelTable, "missing: the level table");
    return;
  }
  std::string file = FileOf(kLevelTable, engine::ResourceExtensions(engine::ResourceKind::Text));
  auto rows = engine::JsonMap::Read<TableList<LevelTable>>(text->text);
  if (!rows) {
    // The most telling cause is tried first: nesting that is too deep, then valid JSON of the
    // wrong shape, then text that is not JSON.
    Problem(file, engine::JsonTooDeep(text->text)
                      .value_or(engine::JsonMap::IsValid(text->text) ? "not a level table (rows of the wrong shape)"
                                                                     : "not valid JSON"));
    return;
  }
  // Kept even when rows turn out to have problems, so that the later checks still cover them.
  m_levels = rows->tables;
  if (m_levels.empty()) Problem(file, "has no levels");
  // An ordered set, so its last element is the highest id: with levels 1, 2 and 4 the loop at the
  // end stops before 4 and reports 3.
  std::set<int> ids;
  for (const LevelTable& row : m_levels) {
    std::string level = "level " + std::to_string(row.ID);
    if (row.ID < 1) Problem(file, level + ": ids start at 1");
    if (!ids.insert(row.ID).second) Problem(file, level + ": duplicate level id");
    if (row.RoadRes.empty()) Problem(file, level + ": RoadRes is empty");
    for (auto [name, value] : {std::pair<const char*, const std::string*>{"SkyColor", &row.SkyColor},
                               {"FogColor", &row.FogColor},
                               {"FogColorCamera", &row.FogColorCamera}})
      if (!IsHexColour(*value)) Problem(file, level + ": " + name + " \"" + *value + "\" is not six hex digits");
  }
  // The game cycles up to the highest id; a gap is a level that builds nothing.
  if (!ids.empty())
    for (int id = 1; id < *ids.rbegin(); ++id)
      if (!ids.count(id)) Problem(file, "level " + std::to_string(id) + " is missing below the highest id");
}

void ContentCheck::CheckLevelFile() {
  auto text = engine::Resources::LoadText(kLevelFile);
  if (!text) {
    Problem(kLevelFile, "missing: the level file");
    return;
  }
  std::string file = FileOf(kLevelFile, engine::ResourceExtensions(engine::ResourceKind::Text));
  std::string error;
  m_groups = LevelGroupConfigList::Parse(text->text, file, &error);
  if (!m_groups) {
    // The parser's message may already start with the file's name. Problem stores the file
    // separately, so the prefix is cut off to keep it from appearing twice.
    std::string prefix = file + ": ";
    Problem(file, error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error);
    return;
  }
  std::set<std::string> names;
  for (const LevelGroupConfig& g : m_groups->lst) {
    // An empty name stays out of the set, so two nameless groups are each reported as nameless and
    // not as duplicates.
    if (g.GroupName.empty())
      Problem(file, "a group has no name");
    else if (!names.insert(g.GroupName).second)
      Problem(file, "group '" + g.GroupName + "' appears more than once");
    if (g.Length < 0) Problem(file, "group '" + g.GroupName + "' has a negative Length");
  }
}

void ContentCheck::CheckLevelGroups() {
  // Without a level file each group name would be reported as unknown, burying the one real
  // problem that CheckLevelFile has recorded.
  if (!m_groups) return;
  std::string file = FileOf(kLevelTable, engine::ResourceExtensions(engine::ResourceKind::Text));
  // A level has group slots 1 to 20, each with a list of names to pick from; the same range is
  // used in CheckRoads and has to change with it.
  for (const LevelTable& row : m_levels)
    for (int i = 1; i <= 20; ++i)
      for (const std::string& name : row.Group(i))
        if (!m_groups->GetConfig(name))
          Problem(file, "level " + std::to_string(row.ID) + " Group" + std::to_string(i) + ": group '" + name +
                            "' is not in " + kLevelFile);
}

std::shared_ptr<const engine::Template> ContentCheck::LoadTemplate(const std::string& path, const std::string& usedBy) {
  for (auto& [p, t] : m_templates)
    if (p == path) return t;
  std::shared_ptr<const engine::Template> t;
  auto f = engine::Resources::Resolve(path, engine::ResourceKind::Template);
  if (!f) {
    Problem(path, "no such template (" + usedBy + ")");
  } else {
    std::string error;
    t = engine::Template::LoadFile(*f, path, false, &error);
    if (!t) Problem(FileOf(path, engine::ResourceExtensions(engine::ResourceKind::Template)), error);
  }
  // Failures are remembered too, as null: a missing template used by ten groups gives one problem,
  // which names the first user. Callers therefore test for null on later requests as well, and
  // need not report it themselves.
  m_templates.emplace_back(path, t);
  return t;
}

void ContentCheck::CheckPart(const PartKindInfo& kind, const std::string& resName, const std::string& usedBy) {
  std::string path = "LevelPrefab/" + resName;
  // The kind belongs to the key because two kinds may use one template and look for different
  // children in it. Further uses by the same kind are skipped, so a fault is listed once, with the
  // first user.
  std::string key = path + "#" + kind.name();
  if (std::find(m_checkedParts.begin(), m_checkedParts.end(), key) != m_checkedParts.end()) return;
  m_checkedParts.push_back(key);
  auto t = LoadTemplate(path, usedBy);
  if (!t) return;
  std::string file = FileOf(path, engine::ResourceExtensions(engine::ResourceKind::Template));
  const std::string cls = kind.className();
  if (!HasComponent(*t, 0, cls)) Problem(file, "the root has no " + cls + " component (" + usedBy + ")");
  for (const std::string& child : kind.desc().children)
    if (FindPath(*t, child) < 0) Problem(file, "no child \"" + child + "\", which " + cls + " looks up");
  for (const std::string& comp : kind.desc().rootComponents)
    if (!HasComponent(*t, 0, comp)) Problem(file, "the root has no " + comp + ", which " + cls + " needs");
}

void ContentCheck::CheckPartTemplates() {
  for (const LevelTable& row : m_levels) {
    std::string level = "level " + std::to_string(row.ID);
    if (!row.RoadRes.empty()) CheckPart(PartKinds::Road, row.RoadRes, "RoadRes of " + level);
    if (!row.DecorateRes.empty()) LoadTemplate("LevelPrefab/" + row.DecorateRes, "DecorateRes of " + level);
  }
  CheckPart(PartKinds::PreStart, "prestart", "the start stretch of every level");
  CheckPart(PartKinds::End, "end_1", "the end stretch of every level");
  // The start and end stretches come before this return because they do not depend on the level
  // file.
  if (!m_groups) return;
  std::string levelFile = FileOf(kLevelFile, engine::ResourceExtensions(engine::ResourceKind::Text));
  for (const LevelGroupConfig& g : m_groups->lst) {
    std::string usedBy = "group '" + g.GroupName + "'";
    g.ForEachPart([&](const PartConfigBase& p, const PartKindInfo& kind) {
      // The road list is not instantiated by the game, so it is not checked.
      if (!kind.built()) return;
      // Leaves only this call of the lambda; ForEachPart goes on with the next part.
      if (p.ResName.empty()) {
        Problem(levelFile, usedBy + ": a " + kind.name() + " part has no ResName");
        return;
      }
      CheckPart(kind, p.ResName, usedBy);
    });
    // Sites count from 1, so with three names in GoldSites a Site of 0 or 4 is reported and 1 to 3
    // pass.
    for (const PartGoldConfig& gold : g.Parts(PartKinds::Gold))
      if (gold.Site < 1 || gold.Site > static_cast<int>(GoldSites().size()))
        Problem(levelFile, usedBy + ": gold " + gold.ResName + " has Site " + std::to_string(gold.Site) +
                               ", which shows no variant");
    // A standing animal turns the player into "Player/animal_<Value>".
    for (const PartNPCConfig& npc : g.Parts(PartKinds::NPC))
      LoadTemplate("Player/animal_" + std::to_string(npc.Value), usedBy + ": the skin of NPC " + npc.ResName);
  }
}

ContentCheck::RoadSpan ContentCheck::ReadRoad(const std::string& roadRes) {
  // The span becomes ok only once the road has loaded and its end point is found. A road without
  // waypoints is still ok, with a count of 0, so that CheckRoads can report that case itself.
  RoadSpan span;
  auto t = LoadTemplate("LevelPrefab/" + roadRes, "road");
  if (!t) return span;
  int end = FindPath(*t, "endPoint");
  if (end < 0) return span;  // reported with the part's children
  span.endZ = WorldPosition(*t, end).z;
  // Matches part of a name, so children such as "Ghost_road_2" and "Point (3)" count as well.
  auto contains = [](const char* what) {
    return [what](const std::string& name) { return name.find(what) != std::string::npos; };
  };
  // The first waypoint's z is taken as it is: a maximum started from 0 would be wrong for a road
  // whose waypoints all lie at negative z.
  bool first = true;
  for (int ghost : Children(*t, 0, contains("Ghost_road")))
    for (int point : Children(*t, ghost, contains("Point"))) {
      float z = WorldPosition(*t, point).z;
      span.lastWaypointZ = first ? z : std::max(span.lastWaypointZ, z);
      first = false;
      ++span.waypoints;
    }
  span.ok = true;
  return span;
}

void ContentCheck::CheckRoads() {
  // The run stops where the end stretch's floor sensor sits, some way past its origin.
  float triggerZ = 0;
  if (auto end = LoadTemplate("LevelPrefab/end_1", "the end stretch of every level")) {
    int trig = FindPath(*end, "trigger");
    // Measured from the end stretch's own origin, since the stretch is taken to stand at the
    // road's end point. Without the template or its trigger the offset stays 0 and the end point
    // itself is the limit.
    if (trig >= 0) triggerZ = WorldPosition(*end, trig).z - WorldPosition(*end, 0).z;
  }
  std::string tableFile = FileOf(kLevelTable, engine::ResourceExtensions(engine::ResourceKind::Text));
  std::vector<std::string> done;
  for (const LevelTable& row : m_levels) {
    if (row.RoadRes.empty()) continue;
    RoadSpan span = ReadRoad(row.RoadRes);
    if (!span.ok) continue;
    std::string path = "LevelPrefab/" + row.RoadRes;
    std::string file = FileOf(path, engine::ResourceExtensions(engine::ResourceKind::Template));
    // The road's own problems are reported once however many levels share it, while the length of
    // the groups further down is checked for each level, as each has its own slots.
    if (std::find(done.begin(), done.end(), path) == done.end()) {
      done.push_back(path);
      // The last waypoint must lie beyond the stop, not on it: with the end point at z 200 and a
      // trigger offset of 6, a last waypoint at z 206 is reported and one at 207 passes.
      if (span.waypoints == 0)
        Problem(file, "no waypoints: no \"Point\" child under a \"Ghost_road\" child of the root");
      else if (span.lastWaypointZ <= span.endZ + triggerZ)
        Problem(file, "no waypoint past the end: the last is at z " + Fmt(span.lastWaypointZ) +
                          ", the end stretch stops the run at z " + Fmt(span.endZ + triggerZ));
    }
    // Groups are laid end to end from z 0; the longest pick must still end before the road does.
    if (m_groups) {
      float longest = 0;
      for (int i = 1; i <= 20; ++i) {
        // Each slot adds its longest candidate: slots of {30, 50} and {20} give 50 + 20 = 70,
        // which a road ending at z 70 still holds. Names not in the level file add nothing here,
        // as CheckLevelGroups has reported them.
        float slot = 0;
        for (const std::string& name : row.Group(i))
          if (const LevelGroupConfig* g = m_groups->GetConfig(name)) slot = std::max(slot, g->Length);
        longest += slot;
      }
      if (longest > span.endZ)
        Problem(tableFile, "level " + std::to_string(row.ID) + ": its groups can reach z " + Fmt(longest) +
                               ", past the end point of " + row.RoadRes + " at z " + Fmt(span.endZ));
    }
  }
}

void ContentCheck::CheckFixedResources() {
  // Each sound is read as the game reads it, so that a recipe over the caps or a broken .wav
  // shows here rather than at start-up.
  for (const std::string& s : Sounds()) {
    auto file = engine::Resources::Resolve("Sound/" + s, engine::ResourceKind::Sound);
    if (!file) {
      Problem("Sound/" + s, "no such sound (.wav or .sfx.json)");
      continue;
    }
    std::string bytes, error;
    const std::string name = FileOf("Sound/" + s, engine::ResourceExtensions(engine::ResourceKind::Sound));
    // The ending of the resolved file decides which reader is used: a recipe or a .wav.
    const bool recipe = name.ends_with(".sfx.json");
    // The || stops at a failed read, so the clip is parsed only from bytes that were read, and
    // error holds the message of the step that failed. The message may begin with the file's name,
    // which Problem gets separately, so name and ": " (hence the + 2) are cut off.
    if (!engine::Resources::ReadFile(*file, bytes, &error) ||
        !(recipe ? engine::AudioClip::FromRecipe(bytes, s, name, &error)
                 : engine::AudioClip::FromWav(bytes, s, name, &error)))
      Problem(name, error.starts_with(name + ": ") ? error.substr(name.size() + 2) : error);
  }
  // The result is not needed: LoadTemplate records a problem itself when a template is missing or
  // does not load.
  for (const std::string& t : Templates()) LoadTemplate(t, "loaded by the game");
}
