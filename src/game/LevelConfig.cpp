#include "src/game/LevelConfig.h"

#include "engine/core/JsonDepth.h"

void Vector3Config::Map(engine::JsonMapper<Vector3Config>& m) {
  using V = Vector3Config;
  m("x", static_cast<float V::*>(&engine::Vector3::x))("y", static_cast<float V::*>(&engine::Vector3::y))(
      "z", static_cast<float V::*>(&engine::Vector3::z));
}

void QuaternionConfig::Map(engine::JsonMapper<QuaternionConfig>& m) {
  using Q = QuaternionConfig;
  m("x", static_cast<float Q::*>(&engine::Quaternion::x))("y", static_cast<float Q::*>(&engine::Quaternion::y))(
      "z", static_cast<float Q::*>(&engine::Quaternion::z))("w", static_cast<float Q::*>(&engine::Quaternion::w));
}

void PartRoadConfig::Map(engine::JsonMapper<PartRoadConfig>& m) { MapBase(m); }
void PartFixedObstacleConfig::Map(engine::JsonMapper<PartFixedObstacleConfig>& m) { MapBase(m); }

void PartGeneralGoodsConfig::Map(engine::JsonMapper<PartGeneralGoodsConfig>& m) {
  MapBase(m);
  m("GeneralGoods", &PartGeneralGoodsConfig::GeneralGoods)("Value", &PartGeneralGoodsConfig::Value);
}

void PartNPCConfig::Map(engine::JsonMapper<PartNPCConfig>& m) {
  MapBase(m);
  m("Value", &PartNPCConfig::Value);
}

void PartTriggerBoxConfig::Map(engine::JsonMapper<PartTriggerBoxConfig>& m) {
  MapBase(m);
  m("TriggerPos", &PartTriggerBoxConfig::TriggerPos);
}

void PartGoldConfig::Map(engine::JsonMapper<PartGoldConfig>& m) {
  MapBase(m);
  m("Site", &PartGoldConfig::Site);
}

void PartCarConfig::Map(engine::JsonMapper<PartCarConfig>& m) { MapBase(m); }

void PartPreStartConfig::Map(engine::JsonMapper<PartPreStartConfig>& m) {
  MapBase(m);
  m("IsStand", &PartPreStartConfig::IsStand)("TriggerPos", &PartPreStartConfig::TriggerPos)(
      "TargetPos", &PartPreStartConfig::TargetPos);
}

void PartBallConfig::Map(engine::JsonMapper<PartBallConfig>& m) {
  MapBase(m);
  m("Type", &PartBallConfig::Type)("Value", &PartBallConfig::Value)("Speed", &PartBallConfig::Speed);
}

void PartTileRoadConfig::Map(engine::JsonMapper<PartTileRoadConfig>& m) { MapBase(m); }
void PartStepConfig::Map(engine::JsonMapper<PartStepConfig>& m) { MapBase(m); }
void PartEndConfig::Map(engine::JsonMapper<PartEndConfig>& m) { MapBase(m); }

void PartDoorConfig::Map(engine::JsonMapper<PartDoorConfig>& m) {
  MapBase(m);
  m("type", &PartDoorConfig::type)("Value", &PartDoorConfig::Value);
}

void PartAreaConfig::Map(engine::JsonMapper<PartAreaConfig>& m) {
  MapBase(m);
  m("Value", &PartAreaConfig::Value)("Speed", &PartAreaConfig::Speed);
}

void PartLotteryConfig::Map(engine::JsonMapper<PartLotteryConfig>& m) { MapBase(m); }
void PartVideoConfig::Map(engine::JsonMapper<PartVideoConfig>& m) { MapBase(m); }

void LevelGroupConfig::Map(engine::JsonMapper<LevelGroupConfig>& m) {
  using G = LevelGroupConfig;
  m("GroupName", &G::GroupName)("Length", &G::Length)("PartRoadLst", &G::PartRoadLst)(
      "PartFixedObstacleLst", &G::PartFixedObstacleLst)("PartGeneralGoodsLst", &G::PartGeneralGoodsLst)(
      "PartNPCLst", &G::PartNPCLst)("PartTriggerBoxLst", &G::PartTriggerBoxLst)("PartGoldLst", &G::PartGoldLst)(
      "PartCarLst", &G::PartCarLst)("PartRunPeopleLst", &G::PartRunPeopleLst)("PartPreStartLst", &G::PartPreStartLst)(
      "PartBallLst", &G::PartBallLst)("PartTileRoadLst", &G::PartTileRoadLst)("PartStepLst", &G::PartStepLst)(
      "PartEndLst", &G::PartEndLst)("PartDoorLst", &G::PartDoorLst)("PartAreaLst", &G::PartAreaLst)(
      "PartLotteryLst", &G::PartLotteryLst)("PartVideoLst", &G::PartVideoLst);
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
  if (auto deep = engine::JsonTooDeep(text)) return fail(*deep);
  if (!engine::JsonMap::IsValid(text)) return fail("not valid JSON");
  auto list = engine::JsonMap::Read<LevelGroupConfigList>(text);
  if (!list)
    return fail("not a level file (the root must be an object with a list \"lst\" of groups, "
                "and every field must have its kind: numbers, strings, lists, {\"x\",\"y\",\"z\"} vectors)");
  return list;
}

std::string LevelGroupConfigList::ToJson() const { return engine::JsonMap::Write(*this); }
