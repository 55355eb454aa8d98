/*
 * Builds resource paths by putting a fixed folder before the name, so GetSoundPath("click") gives
 * "Sound/click". The name is neither checked nor given an extension, and an empty one leaves just
 * the folder and its slash.
 */
#pragma once
#include <string>
#include <string_view>

// The fixed resource folders.
struct AssetPathUtil {
  static std::string GetLevelConfigPath(std::string_view name) { return "LevelConfig/" + std::string(name); }
  static std::string GetLevelPrefabPath(std::string_view name) { return "LevelPrefab/" + std::string(name); }
  static std::string GetPlayerPath(std::string_view name) { return "Player/" + std::string(name); }
  static std::string GetEffectPath(std::string_view name) { return "Effect/" + std::string(name); }
  static std::string GetSoundPath(std::string_view name) { return "Sound/" + std::string(name); }
  static std::string GetTextruePath(std::string_view name) { return "Textrues/" + std::string(name); }
  static std::string GetUIPrefabPath(std::string_view name) { return "UI/" + std::string(name); }
};
