#pragma once
// Editing scenes: the groups a level designer lays out, kept as JSON files under
// content/editing/. Each file is one container of groups; the level exporter turns them into
// the level file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "src/game/LevelConfig.h"

// The kinds of part, in the order the exporter fills the group's lists.
enum class PartKind {
  Road,
  FixedObstacle,
  GeneralGoods,
  Gold,
  TriggerBox,
  NPC,
  End,
  Door,
  Area,
  Lottery,
  Car,
  Ball,
  RunPeople,
  PreStart,
  TileRoad,
  Step,
  Video
};
inline constexpr PartKind kAllPartKinds[] = {
    PartKind::Road,     PartKind::FixedObstacle, PartKind::GeneralGoods, PartKind::Gold,      PartKind::TriggerBox,
    PartKind::NPC,      PartKind::End,           PartKind::Door,         PartKind::Area,      PartKind::Lottery,
    PartKind::Car,      PartKind::Ball,          PartKind::RunPeople,    PartKind::PreStart,  PartKind::TileRoad,
    PartKind::Step,     PartKind::Video};

// "Gold" for PartKind::Gold: the name used in editing files.
const char* PartKindName(PartKind k);
// "PartGold": the part component class of the kind.
const char* PartClassName(PartKind k);
std::optional<PartKind> PartKindFromName(std::string_view name);

// The length a group takes along the run; a group without one is 0 long.
struct LevelGroupLength {
  float Length = 0;
};

// One object below a group: a part when `kind` is set, else an object that only holds others
// (its transform still moves them). Part fields carry the defaults of the parts themselves.
struct EditingObject {
  std::string name = "GameObject";
  bool active = true;
  std::optional<PartKind> kind;
  engine::Vector3 position;
  engine::Quaternion rotation;
  engine::Vector3 scale = engine::Vector3::one();
  std::string ResName;
  LayerEnum layerEnum = LayerEnum::Obstacle;
  GeneralGoodsEnum GeneralGoods = GeneralGoodsEnum::Other;
  int Value = 0;  // set from the kind's default when read
  int Site = 1;
  PartDoorType type = PartDoorType::Desk;
  BallEnum Type = static_cast<BallEnum>(0);
  float Speed = 0;
  engine::Vector3 TriggerPos;  // local position of a trigger box's child "trigger"
  std::vector<EditingObject> children;

  engine::Vector3 localPosition() const { return position; }
  engine::Quaternion localRotation() const { return rotation; }
  engine::Vector3 localScale() const { return scale; }
};

struct EditingGroup {
  std::string name;
  bool active = true;
  std::optional<LevelGroupLength> length;
  std::vector<EditingObject> children;
};

struct EditingContainer {
  std::string name;
  std::string file;
  std::vector<EditingGroup> groups;
};

struct EditingScene {
  std::vector<EditingContainer> containers;

  // One container from the text of an editing file; errors name the file and the JSON path.
  static std::optional<EditingContainer> ParseContainer(std::string_view text, std::string_view file, std::string* error);
  // Every *.json file of `dir`, in file-name order, one container each.
  static std::optional<EditingScene> LoadDir(const std::filesystem::path& dir, std::string* error);
};
