#include "src/core/User.h"

#include <limits>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/StoredSettings.h"
#include "src/core/Project.h"

ENGINE_REGISTER_COMPONENT(User, engine::Component) {}

void User::Awake() {
  if (!InitSingleton()) return;
  load();
}

std::string User::Key() { return Project::Instance().Setting.GameName + "_SAVE_DATA"; }
std::string User::BackupKey() { return Key() + "_UNREADABLE"; }

// Saved values the game cannot use are set to the nearest usable one; says which were changed.
// The upgrade levels stop at 50 (the HUD's "Max"); money and level have no upper limit.
static std::string Repair(GameData& d) {
  std::string changed;
  auto atLeast = [&](int& v, int low, int high, const char* name) {
    int fixed = v < low ? low : v > high ? high : v;
    if (fixed == v) return;
    changed += std::string(changed.empty() ? "" : ", ") + name + " " + std::to_string(v) + " -> " + std::to_string(fixed);
    v = fixed;
  };
  atLeast(d.level, 1, std::numeric_limits<int>::max(), "level");
  atLeast(d.money, 0, std::numeric_limits<int>::max(), "money");
  atLeast(d.AddSpeed, 0, kMaxUpgrade, "AddSpeed");
  atLeast(d.AddReward, 0, kMaxUpgrade, "AddReward");
  return changed;
}

void User::load() {
  std::string key = Key();
  std::string fallback = engine::JsonMap::Write(GameData{});
  engine::StoredKind kind = engine::StoredSettings::KindOf(key);
  std::string text = kind == engine::StoredKind::String ? engine::StoredSettings::GetString(key) : fallback;
  if (text.empty()) text = fallback;
  std::optional<GameData> d;
  if (kind == engine::StoredKind::None || kind == engine::StoredKind::String) d = engine::JsonMap::Read<GameData>(text);
  if (d) {
    _data = *d;
    std::string repaired = Repair(_data);
    if (!repaired.empty()) {
      engine::Log::Error("saved data under " + key + " held values the game cannot use (" + repaired +
                         "); the repaired record is saved");
      save();
    }
    return;
  }
  // Unreadable saved data (bad text, or a row of another kind): play on with the defaults, and
  // keep what was there for a person to recover.
  if (kind != engine::StoredKind::String) text = engine::StoredSettings::RawText(key);
  engine::StoredSettings::SetString(BackupKey(), text);
  engine::StoredSettings::Save();
  engine::Log::Error("saved data under " + key +
                     " is unreadable; starting from the defaults (the old text is kept under " + BackupKey() + ")");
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
