#include "src/core/User.h"

#include <algorithm>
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
// The upgrade levels stop at 50 (the HUD's "Max"); money and level have no upper limit. The
// first skin is always unlocked, and a worn skin that is not unlocked gives way to it.
static std::string Repair(GameData& d) {
  std::string changed;
  auto note = [&](const std::string& what) { changed += (changed.empty() ? "" : ", ") + what; };
  auto atLeast = [&](int& v, int low, int high, const char* name) {
    int fixed = v < low ? low : v > high ? high : v;
    if (fixed == v) return;
    note(std::string(name) + " " + std::to_string(v) + " -> " + std::to_string(fixed));
    v = fixed;
  };
  atLeast(d.level, 1, std::numeric_limits<int>::max(), "level");
  atLeast(d.money, 0, std::numeric_limits<int>::max(), "money");
  atLeast(d.AddSpeed, 0, kMaxUpgrade, "AddSpeed");
  atLeast(d.AddReward, 0, kMaxUpgrade, "AddReward");
  if (std::find(d.skins.begin(), d.skins.end(), 1) == d.skins.end()) {
    d.skins.insert(d.skins.begin(), 1);
    note("skins without 1 -> 1 added");
  }
  if (std::find(d.skins.begin(), d.skins.end(), d.skin) == d.skins.end()) {
    note("skin " + std::to_string(d.skin) + " (not unlocked) -> 1");
    d.skin = 1;
  }
  return changed;
}

void User::load() {
  std::string key = Key();
  engine::StoredKind kind = engine::StoredSettings::KindOf(key);
  std::string text = kind == engine::StoredKind::String ? engine::StoredSettings::GetString(key) : std::string();
  if (kind == engine::StoredKind::None || (kind == engine::StoredKind::String && text.empty())) {
    _data = GameData{};
    return;
  }
  // Field by field, so that one damaged value costs only itself.
  GameData d;
  std::vector<std::string> bad;
  bool object = kind == engine::StoredKind::String && engine::JsonMap::Visit(text, [&](const engine::JsonNode& root) {
                  return engine::JsonMap::ReadLenient(root, d, bad);
                });
  if (object) {
    _data = std::move(d);
    std::string repaired;
    for (const std::string& field : bad)
      repaired += (repaired.empty() ? "" : ", ") + field + " of the wrong type -> its default";
    if (std::string fixed = Repair(_data); !fixed.empty()) repaired += (repaired.empty() ? "" : ", ") + fixed;
    if (repaired.empty()) return;
    // What was there stays readable by a person; the record the game plays on is saved.
    if (!bad.empty()) engine::StoredSettings::SetString(BackupKey(), text);
    engine::Log::Error("saved data under " + key + " held values the game cannot use (" + repaired +
                       "); the repaired record is saved" +
                       (bad.empty() ? std::string() : " (the old text is kept under " + BackupKey() + ")"));
    save();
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
