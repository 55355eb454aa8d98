#pragma once
#include <filesystem>
#include <string>

#include "src/game/LevelConfig.h"
#include "src/game/tools/EditingScene.h"

// Turns the groups of an editing scene into the level file. Containers without groups are
// skipped; inactive groups, and inactive objects with everything below them, are left out.
class ExportLevelGroupMono {
 public:
  ExportLevelGroupMono(EditingScene scene, std::filesystem::path jsonPath)
      : m_scene(std::move(scene)), m_jsonPath(std::move(jsonPath)) {}

  // The level file the editing scene makes.
  LevelGroupConfigList Build() const;
  // Builds and writes the level file to JsonPath(); the old file stays whole when writing fails.
  bool Export(std::string* error) const;
  const std::filesystem::path& JsonPath() const { return m_jsonPath; }
  // The project's level file.
  static std::filesystem::path DefaultJsonPath();

  // Appends the record of every active part of `kind` in the group to the kind's list.
  static void Fill(const PartKindInfo& kind, LevelGroupConfig& config, const EditingGroup& group);

  // One operation a kind, for the kinds of the game.
  void Road(LevelGroupConfig& config, const EditingGroup& group) const;
  void FixedObstacle(LevelGroupConfig& config, const EditingGroup& group) const;
  void GeneralGoods(LevelGroupConfig& config, const EditingGroup& group) const;
  void Gold(LevelGroupConfig& config, const EditingGroup& group) const;
  void TriggerBox(LevelGroupConfig& config, const EditingGroup& group) const;
  void NPC(LevelGroupConfig& config, const EditingGroup& group) const;
  void End(LevelGroupConfig& config, const EditingGroup& group) const;
  void Door(LevelGroupConfig& config, const EditingGroup& group) const;
  void Area(LevelGroupConfig& config, const EditingGroup& group) const;
  void Lottery(LevelGroupConfig& config, const EditingGroup& group) const;
  void Car(LevelGroupConfig& config, const EditingGroup& group) const;
  void Ball(LevelGroupConfig& config, const EditingGroup& group) const;
  void RunPeople(LevelGroupConfig& config, const EditingGroup& group) const;
  void PreStart(LevelGroupConfig& config, const EditingGroup& group) const;
  void TileRoad(LevelGroupConfig& config, const EditingGroup& group) const;
  void Step(LevelGroupConfig& config, const EditingGroup& group) const;
  void Video(LevelGroupConfig& config, const EditingGroup& group) const;

 private:
  EditingScene m_scene;
  std::filesystem::path m_jsonPath;
};
