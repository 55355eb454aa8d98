#pragma once
// The start-up of the game process, written once: the program and every test or benchmark that
// boots the real game go through GameBoot, so the order of the steps lives here only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/PlayerLoop.h"
#include "src/services/TestAdNetwork.h"

namespace engine {
class World;
}

// What one run of the game is made of. Each command-line flag sets one field, so a new flag is
// one field here and the line that reads it.
struct GameConfig {
  // The boot.
  std::vector<std::filesystem::path> resources;  // content roots searched before resources/
  std::filesystem::path dataDir;                 // saved data; empty: DefaultDataDir()
  std::optional<uint64_t> seed;                  // the engine's one random generator
  bool offline = false;                          // the network check reports no network
  bool grantRewards = false;                     // development: rewarded offers pay without a video
  TestAdSettings ads;                            // how the test ad network fills and answers
  bool adAnswerScripted = false;                 // RunGame: a window's ads wait for the player unless set
  bool nft = true;                               // the NFT layer; false (--no-nft): the runner alone

  // The run.
  bool headless = false;              // no window, even when a display is present
  engine::PlayerOptions player;       // start scene, clock, limits, script, dumps, screenshot
  std::string eventsFile;             // one JSON line per bus event ("-": standard output)
  std::string logFile;                // the log also to this file ("-": standard output)
  bool bot = false;                   // the bot plays like a person
  int firstLevel = 0, lastLevel = 0;  // the bot plays these level ids once each; 0: not asked

  bool playLevels() const { return firstLevel > 0; }
};

// $XDG_DATA_HOME/chaserun, else ~/.local/share/chaserun.
std::filesystem::path DefaultDataDir();

// The game's process state, made in this order: random seed, resource roots, stored settings,
// the SDK layers, the network switch, the ad network, then the world. The destructor ends the
// world and closes the stored settings.
class GameBoot {
 public:
  explicit GameBoot(const GameConfig& config);
  ~GameBoot();
  GameBoot(const GameBoot&) = delete;
  GameBoot& operator=(const GameBoot&) = delete;

  // Loads the start scene now; false when it cannot be read.
  bool LoadStartScene();
  engine::World& world() const { return *m_world; }
  TestAdNetwork& ads() const { return *m_ads; }

 private:
  std::string m_startScene;
  std::unique_ptr<engine::World> m_world;
  TestAdNetwork* m_ads = nullptr;
};

// The whole process: the log and event files, a scratch data folder for balance runs, the
// platform (a window when a display is present), the boot, then the player loop or the bot's
// levels. Returns the exit code.
int RunGame(GameConfig config);
