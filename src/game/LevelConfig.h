#pragma once
// The level file: named groups of part records, read by the level manager and written by the
// level exporter. Every record lists its fields once, in file order.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/net/JsonMap.h"

enum class LayerEnum { Default = 0, Obstacle = 1, Skeleton = 2, Plane = 3 };
enum class GeneralGoodsEnum { Other = 0, Money = 1, Nipple = 2, Slide = 3 };
enum class PartDoorType { None = 0, Desk = 1, Sand = 2, BallRoom = 3, GameRoom = 4, Judge = 5 };
enum class BallEnum { Kulu = 1, Liandao = 2, Shizijia = 3, Shengjing = 4, Dasuan = 5 };

// A vector or rotation that maps to {"x","y","z"} / {"x","y","z","w"}; usable wherever the
// engine's type is.
struct Vector3Config : engine::Vector3 {
  constexpr Vector3Config() = default;
  constexpr Vector3Config(engine::Vector3 v) : engine::Vector3(v) {}
  constexpr Vector3Config(float x_, float y_, float z_) : engine::Vector3(x_, y_, z_) {}
  static void Map(engine::JsonMapper<Vector3Config>& m);
};
struct QuaternionConfig : engine::Quaternion {
  constexpr QuaternionConfig() = default;
  constexpr QuaternionConfig(engine::Quaternion q) : engine::Quaternion(q) {}
  static void Map(engine::JsonMapper<QuaternionConfig>& m);
};

// Anything placed like a part: local transform, template name and layer.
template <class P>
concept PlacedPart = requires(const P& p) {
  { p.localPosition() } -> std::convertible_to<engine::Vector3>;
  { p.localRotation() } -> std::convertible_to<engine::Quaternion>;
  { p.localScale() } -> std::convertible_to<engine::Vector3>;
  { p.ResName } -> std::convertible_to<std::string>;
  { p.layerEnum } -> std::convertible_to<LayerEnum>;
};

struct PartConfigBase {
  Vector3Config Pos;
  std::string ResName;
  QuaternionConfig Rotation;
  Vector3Config Scale = engine::Vector3::one();
  LayerEnum layerEnum = LayerEnum::Default;

  template <PlacedPart P>
  void SetPartBaseData(const P& partBase, engine::Vector3 offest) {
    Pos = partBase.localPosition() - offest;
    Rotation = partBase.localRotation();
    Scale = partBase.localScale();
    ResName = partBase.ResName;
    layerEnum = partBase.layerEnum;
  }

  // Maps the base fields; each record calls it before its own.
  template <class T>
  static void MapBase(engine::JsonMapper<T>& m);
};

struct PartRoadConfig : PartConfigBase {
  static void Map(engine::JsonMapper<PartRoadConfig>& m);
};
struct PartFixedObstacleConfig : PartConfigBase {
  static void Map(engine::JsonMapper<PartFixedObstacleConfig>& m);
};
struct PartGeneralGoodsConfig : PartConfigBase {
  GeneralGoodsEnum GeneralGoods = GeneralGoodsEnum::Other;
  int Value = 1;
  static void Map(engine::JsonMapper<PartGeneralGoodsConfig>& m);
};
struct PartNPCConfig : PartConfigBase {
  int Value = 1;
  static void Map(engine::JsonMapper<PartNPCConfig>& m);
};
struct PartTriggerBoxConfig : PartConfigBase {
  Vector3Config TriggerPos;
  static void Map(engine::JsonMapper<PartTriggerBoxConfig>& m);
};
struct PartGoldConfig : PartConfigBase {
  int Site = 1;
  static void Map(engine::JsonMapper<PartGoldConfig>& m);
};
// Cars and running people.
struct PartCarConfig : PartConfigBase {
  static void Map(engine::JsonMapper<PartCarConfig>& m);
};
struct PartPreStartConfig : PartConfigBase {
  bool IsStand = false;
  Vector3Config TriggerPos;
  Vector3Config TargetPos;
  static void Map(engine::JsonMapper<PartPreStartConfig>& m);
};
struct PartBallConfig : PartConfigBase {
  BallEnum Type = static_cast<BallEnum>(0);
  int Value = 0;
  float Speed = 0;
  static void Map(engine::JsonMapper<PartBallConfig>& m);
};
struct PartTileRoadConfig : PartConfigBase {
  static void Map(engine::JsonMapper<PartTileRoadConfig>& m);
};
struct PartStepConfig : PartConfigBase {
  static void Map(engine::JsonMapper<PartStepConfig>& m);
};
struct PartEndConfig : PartConfigBase {
  static void Map(engine::JsonMapper<PartEndConfig>& m);
};
struct PartDoorConfig : PartConfigBase {
  PartDoorType type = PartDoorType::None;
  int Value = 1;
  static void Map(engine::JsonMapper<PartDoorConfig>& m);
};
struct PartAreaConfig : PartConfigBase {
  int Value = 0;
  float Speed = 0;
  static void Map(engine::JsonMapper<PartAreaConfig>& m);
};
struct PartLotteryConfig : PartConfigBase {
  static void Map(engine::JsonMapper<PartLotteryConfig>& m);
};
struct PartVideoConfig : PartConfigBase {
  static void Map(engine::JsonMapper<PartVideoConfig>& m);
};

struct LevelGroupConfig {
  std::string GroupName;
  float Length = 0;
  std::vector<PartRoadConfig> PartRoadLst;
  std::vector<PartFixedObstacleConfig> PartFixedObstacleLst;
  std::vector<PartGeneralGoodsConfig> PartGeneralGoodsLst;
  std::vector<PartNPCConfig> PartNPCLst;
  std::vector<PartTriggerBoxConfig> PartTriggerBoxLst;
  std::vector<PartGoldConfig> PartGoldLst;
  std::vector<PartCarConfig> PartCarLst;
  std::vector<PartCarConfig> PartRunPeopleLst;
  std::vector<PartPreStartConfig> PartPreStartLst;
  std::vector<PartBallConfig> PartBallLst;
  std::vector<PartTileRoadConfig> PartTileRoadLst;
  std::vector<PartStepConfig> PartStepLst;
  std::vector<PartEndConfig> PartEndLst;
  std::vector<PartDoorConfig> PartDoorLst;
  std::vector<PartAreaConfig> PartAreaLst;
  std::vector<PartLotteryConfig> PartLotteryLst;
  std::vector<PartVideoConfig> PartVideoLst;

  // Visits every part record of the group (road pieces included) in field order.
  template <class F>
  void ForEachPart(F&& f) const;

  static void Map(engine::JsonMapper<LevelGroupConfig>& m);
};

struct LevelGroupConfigList {
  std::vector<LevelGroupConfig> lst;

  // The first group of that exact name, or none.
  const LevelGroupConfig* GetConfig(std::string_view groupName) const;

  // Reads a level file; on failure returns none and sets `error` to a message naming `file`.
  static std::optional<LevelGroupConfigList> Parse(std::string_view text, std::string_view file, std::string* error);
  // The level file's text.
  std::string ToJson() const;

  static void Map(engine::JsonMapper<LevelGroupConfigList>& m);
};

// ---- inline templates ------------------------------------------------------------------

template <class T>
void PartConfigBase::MapBase(engine::JsonMapper<T>& m) {
  // The mapper takes pointers to members of T; base fields are reached through T.
  m("Pos", static_cast<Vector3Config T::*>(&PartConfigBase::Pos))(
      "ResName", static_cast<std::string T::*>(&PartConfigBase::ResName))(
      "Rotation", static_cast<QuaternionConfig T::*>(&PartConfigBase::Rotation))(
      "Scale", static_cast<Vector3Config T::*>(&PartConfigBase::Scale))(
      "layerEnum", static_cast<LayerEnum T::*>(&PartConfigBase::layerEnum));
}

template <class F>
void LevelGroupConfig::ForEachPart(F&& f) const {
  auto each = [&](const auto& list, const char* listName) {
    for (const auto& p : list) f(static_cast<const PartConfigBase&>(p), listName);
  };
  each(PartRoadLst, "PartRoadLst");
  each(PartFixedObstacleLst, "PartFixedObstacleLst");
  each(PartGeneralGoodsLst, "PartGeneralGoodsLst");
  each(PartNPCLst, "PartNPCLst");
  each(PartTriggerBoxLst, "PartTriggerBoxLst");
  each(PartGoldLst, "PartGoldLst");
  each(PartCarLst, "PartCarLst");
  each(PartRunPeopleLst, "PartRunPeopleLst");
  each(PartPreStartLst, "PartPreStartLst");
  each(PartBallLst, "PartBallLst");
  each(PartTileRoadLst, "PartTileRoadLst");
  each(PartStepLst, "PartStepLst");
  each(PartEndLst, "PartEndLst");
  each(PartDoorLst, "PartDoorLst");
  each(PartAreaLst, "PartAreaLst");
  each(PartLotteryLst, "PartLotteryLst");
  each(PartVideoLst, "PartVideoLst");
}
