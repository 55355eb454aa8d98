#include "src/core/User.h"

#include "engine/core/Log.h"
#include "engine/core/StoredSettings.h"
#include "src/game/Project.h"

ENGINE_REGISTER_COMPONENT(User, engine::Component) {}

void User::Awake() {
  if (!InitSingleton()) return;
  load();
}

std::string User::Key() { return Project::Instance().Setting.GameName + "_SAVE_DATA"; }
std::string User::BackupKey() { return Key() + "_UNREADABLE"; }

void User::load() {
  std::string key = Key();
  std::string fallback = engine::JsonMap::Write(GameData{});
  std::string text = engine::StoredSettings::GetString(key, fallback);
  if (text.empty()) text = fallback;
  if (auto d = engine::JsonMap::Read<GameData>(text)) {
    _data = *d;
    return;
  }
  // Unreadable saved data: play on with the defaults, keep the text for a person to recover.
  engine::StoredSettings::SetString(BackupKey(), text);
  engine::StoredSettings::Save();
  engine::Log::Error("saved data under " + key + " is unreadable; starting from the defaults (the old text is kept under " +
                     BackupKey() + ")");
  _data = GameData{};
}

void User::save() {
  engine::StoredSettings::SetString(Key(), engine::JsonMap::Write(_data));
  engine::StoredSettings::Save();
}

void User::Clear() {
  engine::StoredSettings::SetString(Key(), engine::JsonMap::Write(GameData{}));
  engine::StoredSettings::Save();
}
