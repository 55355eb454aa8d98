#pragma once
#include <string>
#include <vector>

#include "engine/net/JsonMap.h"
#include "src/core/MonoSingleton.h"

// The highest level of each upgrade button.
inline constexpr int kMaxUpgrade = 50;

// The player's saved progress and switches; field order is the stored key order.
struct GameData {
  bool OpenSound = true;
  bool OpenShake = true;
  int AddSpeed = 0;
  int AddReward = 0;
  int money = 0;
  int level = 1;
  // The skins of the shop the player has unlocked (1, the first, always), and the one worn.
  std::vector<int> skins{1};
  int skin = 1;
  static void Map(engine::JsonMapper<GameData>& m) {
    m("OpenSound", &GameData::OpenSound)("OpenShake", &GameData::OpenShake)("AddSpeed", &GameData::AddSpeed)(
        "AddReward", &GameData::AddReward)("money", &GameData::money)("level", &GameData::level)(
        "skins", &GameData::skins)("skin", &GameData::skin);
  }
};

// Keeps GameData in memory; writes it as JSON under GameName + "_SAVE_DATA" on save().
class User : public MonoSingleton<User> {
  ENGINE_COMPONENT(User)
 public:
  void Awake() override;
  GameData& Data() { return _data; }
  // Reads the stored record field by field; a field of the wrong type keeps its default, and
  // values the game cannot use (a level below 1, negative money, a worn skin not unlocked) are
  // repaired; either is logged and saved at once, the old text kept under BackupKey().
  void load();
  void save();
  void Clear();
  static std::string Key();
  // Stored text that could not be read is kept under this key, not thrown away.
  static std::string BackupKey();

 private:
  GameData _data;
};
