// level-test: sets the saved level and money, or wipes the stored settings.
#include <filesystem>
#include <iostream>

#include "engine/core/GameObject.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "src/core/User.h"
#include "src/game/GameBoot.h"
#include "src/game/tools/CommandLine.h"
#include "src/game/tools/TestLevelMono.h"

// Edits the stored settings of a data folder without starting the game. It opens the store, lets a
// TestLevelMono in a temporary world do the work, and closes the store again. The wipe runs before
// the level and money are saved, so one call can do both and end with the new values.
int main(int argc, char** argv) {
  CommandLine cl("level-test", "usage: level-test --level N --money M [--remove-game-data] [--data-dir D]");
  CLI::App& app = cl.app;
  int level = 0, money = 0;
  bool remove = false;
  std::string dataDir = DefaultDataDir().string();
  auto* levelOpt = app.add_option("--level", level, "level number to jump to (0 or less changes nothing)");
  auto* moneyOpt = app.add_option("--money", money, "money to set")->check(CLI::NonNegativeNumber);
  auto* removeOpt = app.add_flag("--remove-game-data", remove, "delete every stored setting first");
  app.add_option("--data-dir", dataDir, "folder of the saved data");
  // Rules that span several options: --level without --money is refused, and so is a call that
  // asks for no change.
  auto check = [&] {
    if (levelOpt->count() != moneyOpt->count()) throw CLI::ValidationError("--level and --money go together");
    if (!levelOpt->count() && !removeOpt->count()) throw CLI::ValidationError("nothing to do");
  };
  if (auto code = cl.Parse(argc, argv, check)) return *code;
  if (!engine::StoredSettings::Open(dataDir)) {
    std::cerr << "level-test: cannot open the stored settings in " << dataDir << "\n";
    return 1;
  }
  int rc = 0;
  {
    // The enclosing block ends the world and its component before the store is closed below.
    engine::World world;
    auto* tester = engine::GameObject::Create("TestLevelMono")->AddComponent<TestLevelMono>();
    if (remove) {
      tester->RemoveGameData();
      std::cout << "level-test: removed every stored setting in " << dataDir << "\n";
      // Loads the user again, so that data already in memory does not outlive the wipe.
      User::Instance()->load();
    }
    if (levelOpt->count() && level <= 0) {
      std::cout << "level-test: level id " << level << " is 0 or less; nothing was changed\n";
    } else if (levelOpt->count()) {
      tester->levelID = level;
      tester->money = money;
      tester->LoadLevel();
      // The report reads the user's data rather than the options, so it shows what LoadLevel left
      // there.
      GameData& d = User::Instance()->Data();
      std::cout << "level-test: saved level " << d.level << " and money " << d.money << " in " << dataDir << "\n";
    }
  }
  engine::StoredSettings::Close();
  return rc;
}
