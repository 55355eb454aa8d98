/*
 * Turns level text into groups of part records and back, with one list per part kind in each
 * group. Parse checks the text in stages before it returns a result, and the Map methods name the
 * JSON fields. The PartKinds table sets the order in which a group's lists are mapped and visited.
 */
#include "src/game/LevelConfig.h"

#include "engine/core/JsonDepth.h"
#include "src/game/PartKinds.h"

void Vector3Config::Map(engine::JsonMapper<Vector3Config>& m) {
  using V = Vector3Config;
  // The coordinates belong to the engine's base type, so a plain &engine::Vector3::x is a pointer
  // to a member of that type; the cast turns it into one of Vector3Config, which this mapper works
  // on.
  m("x", static_cast<float V::*>(&engine::Vector3::x))("y", static_cast<float V::*>(&engine::Vector3::y))(
      "z", static_cast<float V::*>(&engine::Vector3::z));
}

void QuaternionConfig::Map(engine::JsonMapper<QuaternionConfig>& m) {
  using Q = QuaternionConfig;
  m("x", static_cast<float Q::*>(&engine::Quaternion::x))("y", static_cast<float Q::*>(&engine::Quaternion::y))(
      "z", static_cast<float Q::*>(&engine::Quaternion::z))("w", static_cast<float Q::*>(&engine::Quaternion::w));
}

std::span<const EnumName> EnumNames(LayerEnum) {
  // The argument only picks the overload. The table is static, so the returned span stays valid
  // after the call.
  static constexpr EnumName names[] = {{"Default", 0}, {"Obstacle", 1}, {"Skeleton", 2}, {"Plane", 3}};
  return names;
}
std::span<const EnumName> EnumNames(GeneralGoodsEnum) {
  static constexpr EnumName names[] = {{"Other", 0}, {"Money", 1}, {"Nipple", 2}, {"Slide", 3}};
  return names;
}
std::span<const EnumName> EnumNames(PartDoorType) {
  static constexpr EnumName names[] = {{"None", 0},     {"Desk", 1},     {"Sand", 2},
                                       {"BallRoom", 3}, {"GameRoom", 4}, {"Judge", 5}};
  return names;
}
std::span<const EnumName> EnumNames(BallEnum) {
  // Numbering starts at 1, so the 0 that a fresh PartBallConfig holds has no name here.
  static constexpr EnumName names[] = {{"Kulu", 1}, {"Liandao", 2}, {"Shizijia", 3}, {"Shengjing", 4}, {"Dasuan", 5}};
  return names;
}

LevelGroupConfig::LevelGroupConfig(const LevelGroupConfig& other) { *this = other; }

LevelGroupConfig& LevelGroupConfig::operator=(const LevelGroupConfig& other) {
  // On self-assignment, clearing m_lists would destroy the very lists that are about to be cloned.
  if (this == &other) return *this;
  GroupName = other.GroupName;
  Length = other.Length;
  m_lists.clear();
  for (const auto& l : other.m_lists) m_lists.push_back(l->Clone());
  return *this;
}

// Kinds are compared by address, so a lookup needs the same PartKindInfo object that made the
// list, not an equal copy.
const PartRecordList* LevelGroupConfig::FindList(const PartKindInfo& kind) const {
  for (const auto& l : m_lists)
    if (&l->kind() == &kind) return l.get();
  return nullptr;
}

PartRecordList& LevelGroupConfig::List(const PartKindInfo& kind) {
  for (const auto& l : m_lists)
    if (&l->kind() == &kind) return *l;
  // The caller gets the heap object, not the vector's slot, so the reference survives when further
  // lists are added.
  return *m_lists.emplace_back(kind.NewList());
}

void LevelGroupConfig::ForEachPart(const std::function<void(const PartConfigBase&, const PartKindInfo&)>& f) const {
  // Goes by the table because m_lists holds its lists in the order they were first asked for.
  for (const PartKindInfo* kind : PartKinds::All())
    if (const PartRecordList* list = FindList(*kind))
      for (size_t i = 0; i < list->size(); ++i) f(list->at(i), *kind);
}

void LevelGroupConfig::Map(engine::JsonMapper<LevelGroupConfig>& m) {
  m("GroupName", &LevelGroupConfig::GroupName)("Length", &LevelGroupConfig::Length);
  // Every kind's list, in the table's order, which is the file's.
  for (const PartKindInfo* kind : PartKinds::All()) kind->MapList(m);
}

void LevelGroupConfigList::Map(engine::JsonMapper<LevelGroupConfigList>& m) { m("lst", &LevelGroupConfigList::lst); }

const LevelGroupConfig* LevelGroupConfigList::GetConfig(std::string_view groupName) const {
  for (const LevelGroupConfig& g : lst)
    if (g.GroupName == groupName) return &g;
  return nullptr;
}

std::optional<LevelGroupConfigList> LevelGroupConfigList::Parse(std::string_view text, std::string_view file,
                                                                std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<LevelGroupConfigList> {
    if (error) *error = std::string(file) + ": " + what;
    return std::nullopt;
  };
  // Depth is tested first, so text nested too deeply never reaches the mapper. The validity test
  // then separates broken JSON from valid JSON of the wrong shape, such as a root of [].
  if (auto deep = engine::JsonTooDeep(text)) return fail(*deep);
  if (!engine::JsonMap::IsValid(text)) return fail("not valid JSON");
  auto list = engine::JsonMap::Read<LevelGroupConfigList>(text);
  if (!list)
    return fail(
        "not a level file (the root must be an object with a list \"lst\" of groups, "
        "and every field must have its kind: numbers, strings, lists, {\"x\",\"y\",\"z\"} vectors)");
  return list;
}

// Pretty-printed: designers read and diff the level file.
std::string LevelGroupConfigList::ToJson() const { return engine::JsonMap::WritePretty(*this); }
