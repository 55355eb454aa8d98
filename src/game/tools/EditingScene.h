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
#include "src/game/PartKinds.h"

// The length a group takes along the run; a group without one is 0 long.
struct LevelGroupLength {
  float Length = 0;
};

// One object below a group: a part when `kind` is set, else an object that only holds others
// (its transform still moves them). A part's fields start at the part's own defaults.
struct EditingObject {
  std::string name = "GameObject";
  bool active = true;
  const PartKindInfo* kind = nullptr;
  engine::Vector3 position;
  engine::Quaternion rotation;
  engine::Vector3 scale = engine::Vector3::one();
  std::string ResName;
  LayerEnum layerEnum = LayerEnum::Obstacle;
  PartRecord own;  // the values of the kind's own record fields (a trigger box's TriggerPos is
                   // the local position of its child "trigger")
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
